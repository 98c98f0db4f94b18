// Damaged .krv files: what still opens and which records still read.
#include <algorithm>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "outside/quorin/krv_format.h"
#include "outside/quorin/krv_reader.h"
#include "tests/outside/quorin/quorin_test_support.h"

namespace {

using namespace quorintest;

// Byte places in the file header. The test below also reads a 32-bit entry count at 648 + 8 = 656,
// so the offset field spans eight bytes and the CRC at 660 follows the count.
constexpr size_t kIndexOffsetAt = 648;
constexpr size_t kIndexCrcAt = 660;

// Writes the value low byte first, so 0x7FFFFFFF becomes FF FF FF 7F. It overwrites in place and
// does not grow the vector: at + 4 must lie within bytes.
void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Same order over eight bytes; an index entry's offset and its time are both this wide.
void PutU64(std::vector<uint8_t>& bytes, size_t at, uint64_t value) {
    for (int i = 0; i < 8; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The inverse of PutU32. Each byte is widened to uint32_t before the shift, because a plain
// uint8_t would become a signed int and a shift by 24 could reach its sign bit.
uint32_t GetU32(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= uint32_t{bytes[at + i]} << (8 * i);
    return value;
}

// Every case rewrites the same path with one spoiled copy of a good file, so the spoiled part is
// the one difference from a file that opens.
TEST(QuorinDamage, AFileThatIsNoKrvFileDoesNotOpen) {
    const std::string folder = FreshFolder("notkrv");
    const std::string path = folder + "a.krv";
    krvfixtures::BuildKrvRecording(path, krvfixtures::FourChannelPlan(10));
    const std::vector<uint8_t> good = ReadBytes(path);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> magic = good;
    // Flipping every bit changes the byte whatever it held before.
    magic[0] ^= 0xFF;
    std::vector<uint8_t> version = good;
    version[4] = 9;
    // 2047 bytes is one short of the 2048-byte header, the longest cut that still leaves the
    // header incomplete.
    const Case cases[] = {
        {"wrong magic", magic},
        {"unknown version", version},
        {"2047 bytes", {good.begin(), good.begin() + 2047}},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(path, c.bytes);
        // Starts as a non-null junk pointer, so the null check below proves that the failed open
        // itself cleared the handle.
        KrvReader* handle = reinterpret_cast<KrvReader*>(1);
        EXPECT_EQ(KRV_OpenFile(&handle, path.c_str(), 0), KRV_E_FORMAT);
        EXPECT_EQ(handle, nullptr);
    }
}

// Damage to the index costs no record, since the reader falls back to scanning. Damage to one
// record's head costs that record alone, and the index stays in use. The expected offsets come
// from RecordOffsets, not from the file.
TEST(QuorinDamage, DamageCostsOnlyTheRecordsItTouches) {
    const std::string folder = FreshFolder("damage");
    const std::string path = folder + "d.krv";
    const auto written = krvfixtures::BuildKrvRecording(path, krvfixtures::FourChannelPlan(20));
    const std::vector<uint8_t> good = ReadBytes(path);
    const std::vector<uint64_t> offsets = RecordOffsets(written);
    const std::vector<ReadRecord> all = FromWritten(written);
    const size_t middle = written.size() / 2;
    // The first byte after the last record's payload; the cuts further down are placed around it.
    const uint64_t dataEnd = offsets.back() + quorin::kRecordHeadSize + written.back().payload.size();

    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        std::vector<ReadRecord> expected;
        // Whether the reader should still rely on the index after this damage, as opposed to
        // finding the records by a scan.
        bool usesIndex;
    };
    std::vector<ReadRecord> withoutMiddle = all;
    withoutMiddle.erase(withoutMiddle.begin() + static_cast<long>(middle));
    // A type-7 record inserted before the middle one: its head is good.
    quorin::RecordHead unknown;
    unknown.channel = 1;
    unknown.type = 7;
    // Must equal the number of payload bytes appended below, because a scan finds the next record
    // by stepping over head and payload.
    unknown.payloadLength = 5;
    // Shares the time of the record it is put before, so the insertion brings no new time into the
    // file.
    unknown.pts = written[middle].pts;
    const auto unknownHead = quorin::EncodeRecordHead(unknown);
    // The two bad offsets lie on either side of the possible range: 0x7FFFFFFF is far past the
    // end, and 100 is inside the 2048-byte header. In a record head the sync word is at byte 0 and
    // the CRC at byte 28; one flipped bit is enough to break either.
    const Case cases[] = {
        {"index offset past the file",
         [](std::vector<uint8_t>& b) { PutU32(b, kIndexOffsetAt, 0x7FFFFFFF); }, all, false},
        {"index offset inside the header", [](std::vector<uint8_t>& b) { PutU32(b, kIndexOffsetAt, 100); }, all,
         false},
        {"index CRC wrong", [](std::vector<uint8_t>& b) { b[kIndexCrcAt] ^= 1; }, all, false},
        {"a record head's CRC wrong", [&](std::vector<uint8_t>& b) { b[offsets[middle] + 28] ^= 1; },
         withoutMiddle, true},
        {"a record head's sync word wrong", [&](std::vector<uint8_t>& b) { b[offsets[middle]] ^= 0x40; },
         withoutMiddle, true},
        {"a record of an unknown type",
         [&](std::vector<uint8_t>& b) {
             std::vector<uint8_t> record(unknownHead.begin(), unknownHead.end());
             record.insert(record.end(), 5, 0x33);
             // offsets[middle] is where one record ends and the next begins, so the new record
             // splits neither of them.
             b.insert(b.begin() + static_cast<long>(offsets[middle]), record.begin(), record.end());
         },
         all, false},  // the index moved with the bytes after it, so the file reads as unfinished
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy each time, so one case's damage does not carry over into the next.
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        WriteBytes(path, bytes);
        // The file is opened twice: directly, to ask whether the index was used, and then through
        // the exported calls, to compare the records.
        std::unique_ptr<KrvReader> reader;
        ASSERT_EQ(KrvReader::Open(path.c_str(), reader), 0);
        EXPECT_EQ(reader->UsedIndex(), c.usesIndex);
        KrvReader* handle = OpenOrFail(path);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(ReadAll(handle), c.expected);
        KRV_CloseFile(handle);
    }

    // Cuts: every complete record before the cut reads, nothing after.
    for (const uint64_t cut : {offsets[middle] + 10, offsets[middle] + 40, dataEnd - 1, dataEnd + 7}) {
        SCOPED_TRACE(cut);
        WriteBytes(path, {good.begin(), good.begin() + static_cast<long>(cut)});
        KrvReader* handle = OpenOrFail(path);
        ASSERT_NE(handle, nullptr);
        // Counts the records whose last byte lies before the cut. With the cut at offsets[middle]
        // + 10, the record before the middle one ends at offsets[middle] and counts, while the
        // middle one has only 10 bytes of its head, so complete is middle. A cut at dataEnd - 1
        // drops the last record for one missing byte, and dataEnd + 7 keeps them all.
        size_t complete = 0;
        while (complete < offsets.size() &&
               offsets[complete] + quorin::kRecordHeadSize + written[complete].payload.size() <= cut)
            ++complete;
        EXPECT_EQ(ReadAll(handle), std::vector<ReadRecord>(all.begin(), all.begin() + static_cast<long>(complete)));
        KRV_CloseFile(handle);
    }
}

// An index whose check word is right but whose first entry does not lead to
// its key frame: the reader scans the records instead, so every channel's
// seek lands on that channel's first key frame and the read after it gets it.
TEST(QuorinDamage, AnIndexEntryThatMissesItsKeyFrameIsNotTrusted) {
    const std::string path = FreshFolder("badindex") + "i.krv";
    const auto written = krvfixtures::BuildKrvRecording(path, krvfixtures::FourChannelPlan(20));
    const std::vector<uint8_t> good = ReadBytes(path);
    const std::vector<uint64_t> offsets = RecordOffsets(written);
    // Reads the low four bytes of the eight-byte offset, which is enough for files as small as
    // this one.
    const size_t index = GetU32(good, kIndexOffsetAt);
    const size_t entries = GetU32(good, kIndexOffsetAt + 8);
    // Finds which written record the first index entry points at. With no match this becomes
    // offsets.size(), and the assertion below stops the test before written is indexed with it.
    // That assertion also guarantees a following record, which one of the cases points to.
    const size_t firstKey = static_cast<size_t>(
        std::find(offsets.begin(), offsets.end(), GetU32(good, index)) - offsets.begin());
    ASSERT_LT(firstKey + 1, written.size());
    ASSERT_EQ(written[firstKey].type, KRV_TYPE_KEY_VIDEO);
    // Each case changes one field of the first entry: its offset at byte 0 or its time at byte 8.
    // The second case is the subtle one, as its offset leads to a real record with a good head,
    // just not to the key frame.
    const struct {
        const char* what;
        size_t at;  // within the first entry
        uint64_t value;
    } cases[] = {
        {"inside the last payload", 0, index - 4},
        {"on the record after the key frame", 0, offsets[firstKey + 1]},
        {"with another time", 8, written[firstKey].pts + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        PutU64(bytes, index + c.at, c.value);
        // Recomputed over every entry, so the check word matches again and the reader can only
        // notice the mistake by following the entry.
        PutU32(bytes, kIndexCrcAt, quorin::Crc32({bytes.data() + index, entries * quorin::kIndexEntrySize}));
        WriteBytes(path, bytes);
        std::unique_ptr<KrvReader> reader;
        ASSERT_EQ(KrvReader::Open(path.c_str(), reader), 0);
        EXPECT_FALSE(reader->UsedIndex());
        KrvReader* handle = OpenOrFail(path);
        ASSERT_NE(handle, nullptr);
        for (int channel = 0; channel < 16; ++channel) {
            // The first key frame in file order is what a seek to time 0 must find, as that time
            // is before every frame.
            const auto key = std::find_if(written.begin(), written.end(), [&](const krvfixtures::WrittenRecord& r) {
                return r.channel == channel && r.type == KRV_TYPE_KEY_VIDEO;
            });
            // A channel number the recording does not use has no key frame to look for.
            if (key == written.end()) continue;
            SCOPED_TRACE(channel);
            ASSERT_EQ(KRV_Seek_FirstIFrame(handle, channel, 0), 0);
            std::vector<uint8_t> buffer(1 << 20);
            unsigned int size = static_cast<unsigned int>(buffer.size());
            int readChannel = -1, type = -1;
            uint64_t pts = 0;
            ASSERT_EQ(KRV_ReadFrame(handle, buffer.data(), &size, &readChannel, &type, &pts, nullptr), 0);
            EXPECT_EQ(readChannel, channel);
            EXPECT_EQ(type, KRV_TYPE_KEY_VIDEO);
            EXPECT_EQ(pts, key->pts);
        }
        KRV_CloseFile(handle);
    }
}

}  // namespace
