/*
 * Tests whether one member of a zip file is complete. ZipMemberEndsWith loads the file into
 * memory, FindMember walks the central directory to the entry, and the entry's local header leads
 * to the data, which is inflated piece by piece. Short reads, wrong signatures and unknown methods
 * all end in false, without telling them apart.
 */
#include "tools/log/workbook_check.h"

#include <unistd.h>
#include <zlib.h>

#include <span>
#include <iterator>
#include <vector>

#include "platform/core/byte_reader.h"
#include "platform/core/fd_io.h"
#include "platform/core/regular_file.h"

namespace {

constexpr uint32_t kZipEnd = 0x06054b50;
constexpr uint32_t kZipEntry = 0x02014b50;
constexpr uint32_t kZipLocal = 0x04034b50;

// An entry as the central directory describes it. The sizes come from there because a local header
// may hold zeros when they follow the data instead.
struct Member {
    uint16_t method = 0;
    uint32_t packedSize = 0;
    uint32_t size = 0;
    uint32_t localOffset = 0;
};

bool FindMember(core::ByteReader& zip, const std::string& name, Member& found) {
    constexpr size_t kEndBytes = 22;
    if (zip.Size() < kEndBytes) return false;
    // The end record has no comment in the workbooks libxlsxwriter writes.
    uint32_t signature = 0;
    uint16_t entries = 0;
    uint32_t directory = 0;
    // The 6 skipped bytes are two disk numbers and the entry count of this disk; the 4 after the
    // total count are the directory's size.
    if (!zip.Seek(zip.Size() - kEndBytes) || !zip.ReadU32(signature) || signature != kZipEnd || !zip.Skip(6) ||
        !zip.ReadU16(entries) || !zip.Skip(4) || !zip.ReadU32(directory) || !zip.Seek(directory))
        return false;
    for (uint16_t i = 0; i < entries; ++i) {
        Member member;
        uint16_t nameLength = 0, extraLength = 0, commentLength = 0;
        std::span<const uint8_t> entryName;
        // Every field is read or skipped in record order, including name, extra field and comment,
        // so that the next round starts exactly on the next entry.
        if (!zip.ReadU32(signature) || signature != kZipEntry || !zip.Skip(6) || !zip.ReadU16(member.method) ||
            !zip.Skip(8) || !zip.ReadU32(member.packedSize) || !zip.ReadU32(member.size) ||
            !zip.ReadU16(nameLength) || !zip.ReadU16(extraLength) || !zip.ReadU16(commentLength) || !zip.Skip(8) ||
            !zip.ReadU32(member.localOffset) || !zip.ReadSpan(nameLength, entryName) ||
            !zip.Skip(size_t(extraLength) + commentLength))
            return false;
        if (std::string(entryName.begin(), entryName.end()) == name) {
            found = member;
            return true;
        }
    }
    return false;
}

}  // namespace

bool ZipMemberEndsWith(const std::string& path, const std::string& member, const std::string& closingTag) {
    std::string read;
    const int fd = core::OpenRegularFile(path.c_str());
    if (fd < 0) return false;
    const bool whole = core::ReadToEnd(fd, read);
    close(fd);
    if (!whole) return false;
    const std::vector<uint8_t> bytes(read.begin(), read.end());
    core::ByteReader zip(bytes.data(), bytes.size());
    Member found;
    uint32_t signature = 0;
    uint16_t nameLength = 0, extraLength = 0;
    std::span<const uint8_t> packed;
    // The name and extra lengths are read again here, as the local extra field may differ in
    // length from the directory's. The data starts right after both.
    if (!FindMember(zip, member, found) || !zip.Seek(found.localOffset) || !zip.ReadU32(signature) ||
        signature != kZipLocal || !zip.Skip(22) || !zip.ReadU16(nameLength) || !zip.ReadU16(extraLength) ||
        !zip.Skip(size_t(nameLength) + extraLength) || !zip.ReadSpan(found.packedSize, packed))
        return false;

    std::string tail;
    uint64_t total = 0;
    const auto take = [&](const char* data, size_t count) {
        total += count;
        tail.append(data, count);
        // Only the last 4096 bytes are kept, which is enough for the closing tag and keeps memory
        // small for a large sheet.
        if (tail.size() > 4096) tail.erase(0, tail.size() - 4096);
    };
    if (found.method == 0) {
        take(reinterpret_cast<const char*>(packed.data()), packed.size());
    } else if (found.method == 8) {
        z_stream stream{};
        // Negative window bits select raw deflate, because zip members carry no zlib header.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
        stream.next_in = const_cast<Bytef*>(packed.data());
        stream.avail_in = uInt(packed.size());
        std::vector<char> out(1 << 16);
        int result = Z_OK;
        // Data that stops early makes inflate report Z_BUF_ERROR once it can get no further, so
        // the loop ends and the member is refused.
        while (result == Z_OK) {
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = uInt(out.size());
            result = inflate(&stream, Z_NO_FLUSH);
            take(out.data(), out.size() - stream.avail_out);
        }
        inflateEnd(&stream);
        if (result != Z_STREAM_END) return false;
    } else {
        return false;
    }
    // With a tail of 100 bytes ending in one line break, end is 98; the 12 characters of
    // "</worksheet>" are then compared from position 87. A tail of white space alone gives npos
    // and fails.
    const size_t end = tail.find_last_not_of(" \r\n\t");
    return total == found.size && end != std::string::npos && end + 1 >= closingTag.size() &&
           tail.compare(end + 1 - closingTag.size(), closingTag.size(), closingTag) == 0;
}
