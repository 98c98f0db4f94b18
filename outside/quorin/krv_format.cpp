/*
 * Converts headers, record heads and key indexes between structs and their little-endian bytes on
 * disk. Encoders write fields at fixed offsets into zeroed buffers; decoders read through a
 * bounds-checked reader, verify the result and fill the caller's output only on success. The
 * record head carries its own CRC, while the index's CRC sits in the header and is compared by
 * whoever loads the index.
 */
#include "outside/quorin/krv_format.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "platform/core/byte_reader.h"

namespace quorin {

namespace {

constexpr uint32_t kMagic = 0x56524B51u;  // "QKRV"
constexpr size_t kText20At = 20;
constexpr size_t kText60At = 60;
constexpr size_t kText80At = 80;
constexpr size_t kDeviceFlagsAt = 100;
constexpr size_t kInputNamesAt = 180;
constexpr size_t kInputNameStride = 60;
constexpr size_t kTextField = 20;
constexpr size_t kShortTextField = 10;
constexpr size_t kMaskAt = 640;
constexpr size_t kFinishedAt = 642;
constexpr size_t kIndexAt = 648;
constexpr size_t kChannelsAt = 704;
constexpr size_t kChannelStride = 32;
// The CRC itself fills bytes 28-31, the last four of the 32-byte head, and so is left out of its
// own sum.
constexpr size_t kHeadCrcCovers = 28;

template <typename Value>
void Put(uint8_t* at, Value value) {
    // Writes the lowest byte first by shifting, so the result does not depend on the machine's
    // byte order or on the alignment of `at`. A 16-bit 0x0102 is stored as 02 01.
    for (size_t i = 0; i < sizeof(Value); ++i) at[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
}

void PutText(uint8_t* at, size_t field, const std::string& text) {
    // Writes no terminator: the last byte of the field is left alone and must already be zero. In
    // a 20-byte field a 25-byte text keeps its first 19 bytes.
    memcpy(at, text.data(), std::min(text.size(), field - 1));
}

std::string TextAt(const uint8_t* at, size_t field) {
    // Searches one byte less than the field, matching PutText. Without a zero among them, the text
    // is the full field - 1 bytes.
    const auto* end = static_cast<const uint8_t*>(memchr(at, 0, field - 1));
    return std::string(reinterpret_cast<const char*>(at), end ? static_cast<size_t>(end - at) : field - 1);
}

}  // namespace

uint32_t Crc32(std::span<const uint8_t> bytes) {
    // Calling zlib with a null buffer returns the starting value, which is also the result for an
    // empty span.
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes lengths as uInt: feed large spans in pieces.
    while (!bytes.empty()) {
        const size_t piece = std::min<size_t>(bytes.size(), 1u << 30);
        crc = crc32(crc, bytes.data(), static_cast<uInt>(piece));
        bytes = bytes.subspan(piece);
    }
    return static_cast<uint32_t>(crc);
}

std::array<uint8_t, kHeaderSize> EncodeHeader(const KrvHeader& header) {
    // The zero fill matters: it supplies the text terminators and the content of all gaps between
    // fields.
    std::array<uint8_t, kHeaderSize> out{};
    uint8_t* b = out.data();
    Put<uint32_t>(b, kMagic);
    Put<uint16_t>(b + 4, kVersion);
    Put<uint32_t>(b + 8, kHeaderSize);
    PutText(b + kText20At, kTextField, header.text20);
    PutText(b + kText60At, kTextField, header.text60);
    PutText(b + kText80At, kShortTextField, header.text80);
    b[kDeviceFlagsAt] = header.deviceFlags;
    // The last name, i = 7, starts at 180 + 60 * 7 = 600 and ends at 620, before the mask at 640.
    for (int i = 0; i < kInputNames; ++i)
        PutText(b + kInputNamesAt + kInputNameStride * i, kTextField, header.inputNames[i]);
    Put<uint16_t>(b + kMaskAt, header.channelMask);
    b[kFinishedAt] = header.finished ? 1 : 0;
    Put<uint64_t>(b + kIndexAt, header.indexOffset);
    Put<uint32_t>(b + kIndexAt + 8, header.indexEntries);
    Put<uint32_t>(b + kIndexAt + 12, header.indexCrc);
    for (int c = 0; c < kChannels; ++c) {
        // Each 32-byte slot uses 24 bytes and leaves 8 zero. Channel 15 starts at 704 + 32 * 15 =
        // 1184.
        uint8_t* at = b + kChannelsAt + kChannelStride * c;
        const ChannelSummary& channel = header.channels[c];
        Put<uint64_t>(at, channel.firstVideoPts);
        Put<uint64_t>(at + 8, channel.lastVideoPts);
        Put<uint16_t>(at + 16, channel.width);
        Put<uint16_t>(at + 18, channel.height);
        Put<uint32_t>(at + 20, channel.frameRateMilli);
    }
    return out;
}

bool DecodeHeader(std::span<const uint8_t> bytes, KrvHeader& header) {
    // This check also covers the direct reads through `b` below, which bypass the bounds-checked
    // reader.
    if (bytes.size() < kHeaderSize) return false;
    core::ByteReader reader(bytes.first(kHeaderSize));
    uint32_t magic = 0, length = 0;
    uint16_t version = 0;
    if (!reader.ReadU32(magic) || !reader.ReadU16(version) || !reader.Seek(8) || !reader.ReadU32(length))
        return false;
    if (magic != kMagic || version != kVersion || length != kHeaderSize) return false;
    const uint8_t* b = bytes.data();
    // Decoded into a local, so `header` is unchanged when anything fails.
    KrvHeader out;
    out.text20 = TextAt(b + kText20At, kTextField);
    out.text60 = TextAt(b + kText60At, kTextField);
    out.text80 = TextAt(b + kText80At, kShortTextField);
    out.deviceFlags = b[kDeviceFlagsAt];
    for (int i = 0; i < kInputNames; ++i)
        out.inputNames[i] = TextAt(b + kInputNamesAt + kInputNameStride * i, kTextField);
    uint8_t finished = 0;
    bool read = reader.Seek(kMaskAt) && reader.ReadU16(out.channelMask) && reader.ReadU8(finished) &&
                reader.Seek(kIndexAt) && reader.ReadU64(out.indexOffset) && reader.ReadU32(out.indexEntries) &&
                reader.ReadU32(out.indexCrc);
    // `read` stops the loop at the first failed field and is judged once afterwards.
    for (int c = 0; read && c < kChannels; ++c) {
        ChannelSummary& channel = out.channels[c];
        read = reader.Seek(kChannelsAt + kChannelStride * c) && reader.ReadU64(channel.firstVideoPts) &&
               reader.ReadU64(channel.lastVideoPts) && reader.ReadU16(channel.width) &&
               reader.ReadU16(channel.height) && reader.ReadU32(channel.frameRateMilli);
    }
    if (!read) return false;
    // Only the exact value 1 counts as finished; other values leave the index unused.
    out.finished = finished == 1;
    header = std::move(out);
    return true;
}

std::array<uint8_t, kRecordHeadSize> EncodeRecordHead(const RecordHead& head) {
    std::array<uint8_t, kRecordHeadSize> out{};
    uint8_t* b = out.data();
    Put<uint32_t>(b, kSyncWord);
    b[4] = head.channel;
    b[5] = head.type;
    Put<uint16_t>(b + 6, head.flags);
    Put<uint32_t>(b + 8, head.payloadLength);
    Put<uint64_t>(b + 12, head.pts);
    Put<uint64_t>(b + 20, head.secondTime);
    // Must come last, since it sums the bytes written above.
    Put<uint32_t>(b + kHeadCrcCovers, Crc32({b, kHeadCrcCovers}));
    return out;
}

bool DecodeRecordHead(std::span<const uint8_t> bytes, RecordHead& head) {
    core::ByteReader reader(bytes);
    uint32_t sync = 0, crc = 0;
    RecordHead out;
    // The sync word is tested first, so bytes that are no record are turned away before a CRC is
    // computed.
    if (!reader.ReadU32(sync) || sync != kSyncWord) return false;
    if (!reader.ReadU8(out.channel) || !reader.ReadU8(out.type) || !reader.ReadU16(out.flags) ||
        !reader.ReadU32(out.payloadLength) || !reader.ReadU64(out.pts) || !reader.ReadU64(out.secondTime) ||
        !reader.ReadU32(crc))
        return false;
    // Taking 28 bytes is valid here because the reads above have consumed 32. Channel and type are
    // not range-checked, so callers must do that before using them as an index or a kind.
    if (crc != Crc32(bytes.first(kHeadCrcCovers)) || out.payloadLength > kMaxPayload) return false;
    head = out;
    return true;
}

std::vector<uint8_t> EncodeIndex(const std::vector<IndexEntry>& entries) {
    // Zero-filled, so bytes 17-19 of each entry need no write.
    std::vector<uint8_t> out(entries.size() * kIndexEntrySize, 0);
    for (size_t i = 0; i < entries.size(); ++i) {
        uint8_t* at = out.data() + i * kIndexEntrySize;
        Put<uint64_t>(at, entries[i].offset);
        Put<uint64_t>(at + 8, entries[i].pts);
        at[16] = entries[i].channel;
    }
    return out;
}

bool DecodeIndex(std::span<const uint8_t> bytes, std::vector<IndexEntry>& entries) {
    // 45 bytes are refused, being two entries and a remainder; no bytes at all decode to an empty
    // list.
    if (bytes.size() % kIndexEntrySize != 0) return false;
    core::ByteReader reader(bytes);
    std::vector<IndexEntry> out(bytes.size() / kIndexEntrySize);
    for (IndexEntry& entry : out) {
        // The channel limit lets callers index a 16-element array with the entry directly.
        if (!reader.ReadU64(entry.offset) || !reader.ReadU64(entry.pts) || !reader.ReadU8(entry.channel) ||
            !reader.Skip(3) || entry.channel >= kChannels)
            return false;
    }
    entries = std::move(out);
    return true;
}

}  // namespace quorin
