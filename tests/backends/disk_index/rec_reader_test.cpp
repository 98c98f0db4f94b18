// The data-file reader on files from the data-file builder, read from
// memory: opening and recovering unfinalised files, positioning by time and
// by key frames, chunk steps and frame reads, and damaged files that must
// end every walk inside the chunks written.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/random_access_source.h"
#include "backends/disk_index/rec_reader.h"
#include "tests/fixtures/disk_recordings/data_file_builder.h"

namespace {

using testsupport::DataFileBuilder;
using testsupport::DataFileLayout;
using testsupport::PatchLe32;

// Whole seconds of the clock from a fixed base, in microseconds.
constexpr uint64_t kBaseUs = 1'700'000'000ull * 1'000'000;
// Adding 0.5 rounds to the nearest microsecond; a product such as i * 0.04 may fall just below a
// whole number and would otherwise be cut one too low. Seconds must not be negative.
constexpr uint64_t Us(double seconds) { return kBaseUs + static_cast<uint64_t>(seconds * 1e6 + 0.5); }

// Takes the bytes by value and moves them into the source, so a caller's vector may go away or be
// changed while the reader is in use.
bool OpenBytes(CRecReader& reader, std::vector<uint8_t> bytes) {
    return reader.OpenSource(core::RandomAccessSource::FromBytes(std::move(bytes)));
}

// Six groups of ten pictures at 25 fps, an audio frame after every picture
// and an information record after every fifth.
DataFileBuilder SixGroups(bool finalised = true) {
    DataFileBuilder file;
    file.finalised = finalised;
    file.audioFormatTag = 0x45;
    file.audioBitRate = 32000;
    for (int i = 0; i < 60; ++i) {
        const uint64_t t = Us(i * 0.04);
        file.Video(t, std::vector<uint8_t>(i % 10 == 0 ? 300 : 60, static_cast<uint8_t>(i)),
                   i % 10 == 0);
        file.Audio(t + 1000, std::vector<uint8_t>(40, 0xAA));
        // A group is ten pictures, ten audio frames and two of these records, 22 chunks, which
        // makes 132 in the file. The offsets of 1 and 2 ms keep the times rising within the 40 ms
        // between pictures.
        if (i % 5 == 0) file.Information(t + 2000, std::vector<uint8_t>(20, 0x11));
    }
    return file;
}

TEST(RecReaderTest, OpensOnlyAFinalisedIndexOfOneTo1024Entries) {
    struct Case {
        const char* name;
        std::function<void(DataFileBuilder&)> change;
        bool opens;
    } const cases[] = {
        {"sound", [](DataFileBuilder&) {}, true},
        {"index count 0", [](DataFileBuilder& f) { f.indexCount = 0; }, false},
        {"index count 1025", [](DataFileBuilder& f) { f.indexCount = 1025; }, false},
        {"index count 1 of 6", [](DataFileBuilder& f) { f.indexCount = 1; }, true},
        {"unfinalised without a start time",
         [](DataFileBuilder& f) {
             f.finalised = false;
             // Clearing the flag alone would leave a file that can be recovered; without a start
             // time in the header as well, opening must fail.
             f.headerStartUs = 0;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, because the change is made to the builder itself.
        DataFileBuilder file = SixGroups();
        c.change(file);
        CRecReader reader;
        EXPECT_EQ(OpenBytes(reader, file.Bytes()), c.opens);
        EXPECT_EQ(reader.IsOpen(), c.opens);
        if (c.opens) {
            // Opening leaves the reader on the first key frame, so a frame can be read without a
            // seek.
            EXPECT_EQ(reader.CurrentChunk().fourcc, kFourccKeyVideo);
        }
    }
}

TEST(RecReaderTest, RecoversAnUnfinalisedFileFromTheLastReadableEntry) {
    const DataFileBuilder sound = SixGroups(false);
    const DataFileLayout layout = sound.Layout();
    // An index into chunkOffsets, not an offset.
    const size_t keyFive = layout.keyChunks[5];
    // The last chunk before group five's key frame is an audio frame; the
    // video frame before it is picture 49.
    struct Case {
        const char* name;
        int entriesBeyondData;
        // A cut 10 bytes into the header of group five's key chunk loses that group: 5 entries,
        // pictures 0 to 49, and the data ending where that chunk began. A cut in the last payload
        // still counts the chunk, so dataEnd then lies 5 bytes past the real end.
        size_t cutAt;
        uint32_t indexCount, videoFrames;
        uint64_t endUs;
        uint32_t dataEnd;
    } const cases[] = {
        {"whole, two entries behind the data", 2, layout.dataEnd, 6, 60, Us(59 * 0.04),
         layout.dataEnd},
        {"cut inside group five's key chunk header", 0, layout.chunkOffsets[keyFive] + 10, 5, 50,
         Us(49 * 0.04), layout.chunkOffsets[keyFive]},
        {"cut inside the last payload", 3, layout.dataEnd - 5, 6, 60, Us(59 * 0.04),
         layout.dataEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataFileBuilder file = SixGroups(false);
        file.entriesBeyondData = c.entriesBeyondData;
        std::vector<uint8_t> bytes = file.Bytes();
        bytes.resize(c.cutAt);
        CRecReader reader;
        ASSERT_TRUE(OpenBytes(reader, bytes));
        EXPECT_FALSE(reader.Finalised());
        EXPECT_EQ(reader.Header().indexCount, c.indexCount);
        EXPECT_EQ(reader.Header().videoFrames, c.videoFrames);
        EXPECT_EQ(reader.Header().fileEndUs, c.endUs);
        EXPECT_EQ(reader.Header().dataEnd, c.dataEnd);
        EXPECT_EQ(reader.Header().audioBlockFlag, 0x0FFFFFFFu);
        EXPECT_EQ(reader.Header().thirdBlockFlag, 0x0FFFFFFFu);
        EXPECT_TRUE(reader.BlockValid(1));
        EXPECT_TRUE(reader.BlockValid(3));
    }
    DataFileBuilder silent = SixGroups(false);
    // The builder still holds its audio frames; with the format tag 0, recovery reports blocks 2
    // and 3 as not valid.
    silent.audioFormatTag = 0;
    CRecReader reader;
    ASSERT_TRUE(OpenBytes(reader, silent.Bytes()));
    EXPECT_FALSE(reader.BlockValid(2));
    EXPECT_FALSE(reader.BlockValid(3));
}

TEST(RecReaderTest, PositionsByTimeOnTheNearerKeyFrame) {
    struct Case {
        const char* name;
        std::vector<double> keys;  // seconds
        uint64_t timeUs;
        // Result 3 means before the file and 2 after it, and the reader still lands on the first
        // or last key. At 11.2 the keys are 1.2 and 0.8 seconds away, so the later one wins. At
        // 12.10 the key at 11.95 is nearer, but 12.90 shares the whole second and is taken.
        int result, position;
    } const cases[] = {
        {"exactly the first key", {10.0, 12.0}, Us(10.0), 0, 0},
        {"1 us before the file", {10.0, 12.0}, Us(10.0) - 1, 3, 0},
        {"after the file's end", {10.0, 12.0}, Us(12.5) + 1, 2, 1},
        {"nearer the later key", {10.0, 12.0}, Us(11.2), 0, 1},
        {"equal distance keeps the earlier", {10.0, 12.0}, Us(11.0), 0, 0},
        {"same whole second as the later", {11.95, 12.90}, Us(12.10), 0, 1},
        {"nearer the earlier", {10.0, 12.0, 14.0}, Us(12.3), 0, 1},
        {"six minutes into a ten-minute gap", {0.0, 600.0}, Us(360.0), 0, 1},
        {"at the last key", {10.0, 12.0, 14.0}, Us(14.0), 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataFileBuilder file;
        for (double key : c.keys) file.Video(Us(key), {1, 2, 3}, true);
        // Sets the file's end half a second after the last key, which is the limit the case after
        // the end goes past by 1 us.
        file.Video(Us(c.keys.back() + 0.5), {4}, false);
        CRecReader reader;
        ASSERT_TRUE(OpenBytes(reader, file.Bytes()));
        EXPECT_EQ(reader.SeekTime(c.timeUs), c.result);
        EXPECT_EQ(reader.IndexPosition(), c.position);
        EXPECT_EQ(reader.CurrentChunk().timestampUs, Us(c.keys[size_t(c.position)]));
    }
}

TEST(RecReaderTest, StepsByKeyFrames) {
    struct Case {
        const char* name;
        // Kinds 2 and 3 go to the first and last key, 4 and 5 go back and forward by n keys. A
        // step that is too long stops at the end with result 0, as 5 forward from position 3 gives
        // 5. Results 3 and 2 come when no step is possible, and 4 for an unknown kind, which
        // leaves the position alone.
        int from, kind, n;
        int result, position;
    } const cases[] = {
        {"forward 5 from the third-last", 3, 5, 5, 0, 5},
        {"back 3 from the second", 1, 4, 3, 0, 0},
        {"forward 1", 2, 5, 1, 0, 3},
        {"back 1", 4, 4, 1, 0, 3},
        {"back from the first", 0, 4, 1, 3, 0},
        {"forward from the last", 5, 5, 1, 2, 5},
        {"first", 3, 2, 0, 0, 0},
        {"last", 1, 3, 0, 0, 5},
        {"unknown kind", 2, 6, 1, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRecReader reader;
        ASSERT_TRUE(OpenBytes(reader, SixGroups().Bytes()));
        // Seeking to a key's exact time puts the reader on that key, whichever one the case starts
        // from.
        ASSERT_EQ(reader.SeekTime(reader.KeyIndex()[size_t(c.from)].timeUs), 0);
        EXPECT_EQ(reader.Seek(c.kind, c.n), c.result);
        EXPECT_EQ(reader.IndexPosition(), c.position);
        EXPECT_EQ(reader.CurrentOffset(), reader.KeyIndex()[size_t(c.position)].offset);
    }
}

TEST(RecReaderTest, ReadsChunksAndStepsVideoPastAudioAndInformation) {
    CRecReader reader;
    ASSERT_TRUE(OpenBytes(reader, SixGroups().Bytes()));
    std::vector<uint8_t> buffer(kDiskvalePayloadMax);
    // The reader copies into memory the caller owns, so payload must be set before a read and have
    // room for the largest payload.
    _frame_info_av frame{};
    frame.payload = buffer.data();
    // key, audio, information, then a non-key picture
    const struct {
        uint32_t type, key, size;
    } expected[] = {{1, 1, 300}, {2, 1, 40}, {3, 1, 20}, {1, 0, 60}, {2, 1, 40}};
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        // The first read uses the chunk that opening left the reader on, so no step comes before
        // it.
        if (i > 0) {
            ASSERT_EQ(reader.NextChunk(), 0);
        }
        ASSERT_EQ(reader.ReadFrameData(frame), 0);
        EXPECT_EQ(frame.frameType, expected[i].type);
        EXPECT_EQ(frame.keyFlag, expected[i].key);
        EXPECT_EQ(frame.size, expected[i].size);
    }
    // The last of the five is the audio frame 1000 us after picture 1.
    EXPECT_EQ(frame.timestampUs, Us(0.04) + 1000);

    ASSERT_EQ(reader.Seek(2, 0), 0);
    // Kinds 1 and 0 step by pictures, forward and back, and pass over audio and information
    // chunks. Unlike the steps by key frames, they report a failure when fewer than n pictures
    // remain.
    ASSERT_EQ(reader.Seek(1, 3), 0);  // three pictures on
    EXPECT_EQ(reader.CurrentChunk().timestampUs, Us(3 * 0.04));
    ASSERT_EQ(reader.Seek(0, 1), 0);
    EXPECT_EQ(reader.CurrentChunk().timestampUs, Us(2 * 0.04));
    EXPECT_EQ(reader.Seek(0, 5), 3);  // only two pictures lie before
    ASSERT_EQ(reader.Seek(3, 0), 0);
    EXPECT_EQ(reader.Seek(1, 10), 2);  // nine pictures follow the last key

    uint8_t video[kVideoBlockSize];
    ASSERT_EQ(reader.GetVideoBlock(video), 0);
    EXPECT_EQ(video[0], 176);
    EXPECT_EQ(video[4], 144);
    EXPECT_EQ(video[8], 25);
    uint32_t start = 0, end = 0;
    ASSERT_EQ(reader.GetTimeRange(start, end), 0);
    EXPECT_EQ(start, kBaseUs / 1'000'000);
    // Whole seconds are returned: the last picture is 2.36 seconds after the base, so the end is
    // the base plus 2.
    EXPECT_EQ(end, Us(59 * 0.04) / 1'000'000);
}

TEST(RecReaderTest, OversizedOrCutPayloadsLeaveTheBufferUntouched) {
    struct Case {
        const char* name;
        // 0x80000 is the largest length accepted, so that case fails only for reaching past the
        // data, with 6. Anything longer gives 7, and the length is judged first: 0xFFFFFFFF would
        // reach past the end too.
        uint32_t length;
        int result;
    } const cases[] = {
        {"0x80000 reaching past the end", 0x80000, 6},
        {"0x80001", 0x80001, 7},
        {"0xFFFFFFFF", 0xFFFFFFFFu, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataFileBuilder file = SixGroups();
        std::vector<uint8_t> bytes = file.Bytes();
        // The payload length stands 16 bytes into a chunk's header.
        PatchLe32(bytes, file.Layout().chunkOffsets[0] + 16, c.length);
        CRecReader reader;
        ASSERT_TRUE(OpenBytes(reader, bytes));
        // The buffer is filled with one value, so a partial copy would lower the count taken after
        // the read.
        std::vector<uint8_t> buffer(kDiskvalePayloadMax, 0x5C);
        _frame_info_av frame{};
        frame.payload = buffer.data();
        EXPECT_EQ(reader.ReadFrameData(frame), c.result);
        EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0x5C), kDiskvalePayloadMax);
    }
}

TEST(RecReaderTest, EveryCallOnAClosedReaderGivesOne) {
    CRecReader reader;
    // Opened first, so that Close has state to clear and the calls can't succeed on what the open
    // file left behind.
    ASSERT_TRUE(OpenBytes(reader, SixGroups().Bytes()));
    reader.Close();
    std::vector<uint8_t> buffer(kDiskvalePayloadMax);
    _frame_info_av frame{};
    frame.payload = buffer.data();
    uint8_t video[kVideoBlockSize];
    uint8_t audio[kAudioBlockSize];
    uint32_t start = 0, end = 0;
    // Kind 6 is unknown and would give 4 on an open reader; the closed state has to be checked
    // before the kind.
    for (int kind = 0; kind <= 6; ++kind) EXPECT_EQ(reader.Seek(kind, 1), 1) << kind;
    EXPECT_EQ(reader.NextChunk(), 1);
    EXPECT_EQ(reader.SeekTime(Us(0)), 1);
    EXPECT_EQ(reader.ReadFrameData(frame), 1);
    EXPECT_EQ(reader.GetVideoBlock(video), 1);
    EXPECT_EQ(reader.GetAudioBlock(audio), 1);
    EXPECT_EQ(reader.GetThirdBlock(audio), 1);
    EXPECT_EQ(reader.GetTimeRange(start, end), 1);
    EXPECT_FALSE(reader.BlockValid(1));
    EXPECT_FALSE(reader.Open("/nonexistent/00000001.dat"));
}

// Damage to a built file, by its layout.
using Damage = std::function<void(std::vector<uint8_t>&, const DataFileLayout&)>;

// Positions are given as functions of the layout, because the offsets are known only once the file
// is built. Each one must lie inside the file, or resize would lengthen it with zeros.
Damage CutAt(std::function<size_t(const DataFileLayout&)> at) {
    return [at](std::vector<uint8_t>& b, const DataFileLayout& l) { b.resize(at(l)); };
}

Damage SetWord(std::function<size_t(const DataFileLayout&)> at, uint32_t value) {
    return [at, value](std::vector<uint8_t>& b, const DataFileLayout& l) { PatchLe32(b, at(l), value); };
}

// For a value that is itself an offset in the file, such as a link made to point at another chunk.
Damage SetWordTo(std::function<size_t(const DataFileLayout&)> at,
                 std::function<uint32_t(const DataFileLayout&)> value) {
    return [at, value](std::vector<uint8_t>& b, const DataFileLayout& l) {
        PatchLe32(b, at(l), value(l));
    };
}

// Every walk of a damaged file ends within the chunks written, and every
// frame read gives a result code.
TEST(RecReaderTest, DamagedFilesFailCleanlyAndEveryWalkEnds) {
    // Gives the place of a field in chunk i. The cases use field 0 for the chunk's code, 4 for the
    // link back, 8 for the link forward and 16 for the payload length.
    auto chunk = [](size_t i, size_t field) {
        return [i, field](const DataFileLayout& l) { return l.chunkOffsets[i] + field; };
    };
    struct Case {
        const char* name;
        bool finalised;
        Damage damage;
        // Opening depends on the header, the blocks, the index and its first key entry. Damage to
        // a later entry or to a chunk's links leaves a file that opens and shows up only when it
        // is walked.
        bool opens;
    } const cases[] = {
        {"cut inside the header", true, CutAt([](auto&) { return 40; }), false},
        {"cut inside the audio block", true, CutAt([](auto& l) { return l.audioBlockOffset + 30; }), false},
        {"cut inside the index", true, CutAt([](auto& l) { return l.indexOffset + 30; }), false},
        {"cut inside a chunk header", true, CutAt([](auto& l) { return l.chunkOffsets[40] + 20; }), true},
        {"cut inside a payload", true, CutAt([](auto& l) { return l.chunkOffsets[40] + 40; }), true},
        {"unfinalised index area cut short", false,
         CutAt([](auto& l) { return l.indexOffset + 24 * 3 + 10; }), false},
        {"unfinalised cut inside a chunk header", false,
         CutAt([](auto& l) { return l.chunkOffsets[100] + 12; }), true},
        {"next pointing at itself", true, SetWordTo(chunk(5, 8), [](auto& l) { return l.chunkOffsets[5]; }), true},
        {"next pointing back", true, SetWordTo(chunk(30, 8), [](auto& l) { return l.chunkOffsets[2]; }), true},
        {"prev pointing forward", true, SetWordTo(chunk(30, 4), [](auto& l) { return l.chunkOffsets[60]; }), true},
        {"unfinalised chain cycle", false,
         SetWordTo(chunk(50, 8), [](auto& l) { return l.chunkOffsets[20]; }), true},
        {"index offset past the end", true, SetWord([](auto& l) { return l.indexOffset + 24 * 2 + 8; }, 0xFFFFFF00u), true},
        {"first index offset past the end", true, SetWord([](auto& l) { return l.indexOffset + 8; }, 0xFFFFFF00u), false},
        {"video block past the end", true, SetWord([](auto&) { return 36; }, 0xFFFFFFF0u), false},
        {"third block past the end", true, SetWord([](auto&) { return 44; }, 0x7FFFFFF0u), false},
        {"key entry on junk", true, SetWord(chunk(0, 0), 0x4B4E554A), false},
        {"later key entry on junk", true,
         [](std::vector<uint8_t>& b, const DataFileLayout& l) { PatchLe32(b, l.chunkOffsets[l.keyChunks[3]], 0x4B4E554A); },
         true},
        {"key index out of file order", true,
         [](std::vector<uint8_t>& b, const DataFileLayout& l) {
             // Index entries are 24 bytes with the chunk offset at 8. Entry 4 is sent back to key
             // 1 and entry 2 ahead to key 5, so the offsets no longer rise with the entries.
             PatchLe32(b, l.indexOffset + 4 * 24 + 8, l.chunkOffsets[l.keyChunks[1]]);
             PatchLe32(b, l.indexOffset + 2 * 24 + 8, l.chunkOffsets[l.keyChunks[5]]);
         },
         true},
        {"payload 0x80001", true, SetWord(chunk(7, 16), 0x80001), true},
        {"payload past the end", true, SetWord(chunk(9, 16), 0x7FFF0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataFileBuilder file = SixGroups(c.finalised);
        std::vector<uint8_t> bytes = file.Bytes();
        c.damage(bytes, file.Layout());
        const size_t written = file.chunks.size();
        CRecReader reader;
        ASSERT_EQ(OpenBytes(reader, bytes), c.opens);
        if (!c.opens) continue;

        std::vector<uint8_t> buffer(kDiskvalePayloadMax);
        _frame_info_av frame{};
        frame.payload = buffer.data();
        size_t calls = 0;
        // A sound file of 132 chunks takes 132 calls, the last of them failing to step. A chain
        // that runs in a circle is stopped after one call more, and the check below then fails
        // instead of the loop hanging.
        for (int result = 0; result == 0 && calls <= written; ++calls) {
            const int read = reader.ReadFrameData(frame);
            // The payload may be damaged, so a failed read is accepted, but only as one of the two
            // payload errors.
            EXPECT_TRUE(read == 0 || read == 6 || read == 7) << read;
            result = reader.NextChunk();
        }
        EXPECT_LE(calls, written);
        const size_t keys = reader.KeyIndex().size();
        for (const int kind : {0, 1, 4, 5}) {
            SCOPED_TRACE(kind);
            // Kinds 0 and 4 go back, so they start from the last key, the others from the first.
            // The result is not checked, since the bound on the steps has to hold from any
            // position.
            reader.Seek(kind == 0 || kind == 4 ? 3 : 2, 0);  // walk from the far end
            size_t steps = 0;
            // Steps by picture can't outnumber the chunks written, and steps by key can't
            // outnumber the entries the reader kept in its index.
            const size_t limit = kind < 2 ? written : keys;
            while (reader.Seek(kind, 1) == 0 && steps <= limit) ++steps;
            EXPECT_LE(steps, limit);
        }
    }
}

}  // namespace
