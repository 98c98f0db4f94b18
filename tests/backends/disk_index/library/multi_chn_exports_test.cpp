// Multi-channel reading through libDiskvale.so on disk sets of numbered
// H.264: merged order, parameter blocks, key-frame steps across data files,
// edges, damaged and missing files, and sixteen readers on one manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "backends/disk_index/diskvale.h"
#include "media_source/ext_info.h"
#include "media_source/recorder_info_block.h"
#include "tests/fixtures/disk_recordings/recorder_disk_set.h"
#include "tests/fixtures/media_streams/h264_picture_decoder.h"
#include "tests/support/test_home.h"

namespace {

using testsupport::DataFileBuilder;
using testsupport::RecorderDiskBuilder;

constexpr uint32_t kBase = 1'700'000'000;  // seconds of the clock
constexpr int kPicturesPerFile = 50;       // two seconds at 25 fps, key frames every ten
constexpr uint32_t kFileSeconds = 2;

struct FileOptions {
    uint64_t offsetUs = 0;  // shifts every chunk time of the channel
    bool thirdBlock = true;
};

// File `file` of a channel: pictures 50 * file .. 50 * file + 49, an audio
// frame 10 ms after each and an information record every second.
DataFileBuilder ChannelFile(unsigned file, const FileOptions& options = {}) {
    DataFileBuilder data;
    data.audioFormatTag = 0x45;
    data.audioBitRate = 32000;
    data.thirdBlock = options.thirdBlock;
    // The seconds are widened before the multiplication, since 1.7 billion seconds in microseconds
    // do not fit in 32 bits.
    const uint64_t startUs = uint64_t{kBase + file * kFileSeconds} * 1'000'000 + options.offsetUs;
    data.NumberedVideo(startUs, static_cast<int>(file) * kPicturesPerFile, kPicturesPerFile);
    for (int i = 0; i < kPicturesPerFile; ++i)
        data.Audio(startUs + uint64_t(i) * 40'000 + 10'000, std::vector<uint8_t>(32, 0x5A));
    ExtInfoBlocks info;
    info.flags = 2;
    info.hasSensor = true;
    info.sensor.sensorX = 120;
    for (uint32_t s = 0; s < kFileSeconds; ++s)
        data.Information(startUs + s * 1'000'000 + 20'000, info);
    // The chunks were added kind by kind. Sorting puts them in recording order: a picture at 0 ms,
    // its audio at 10 ms, the information record at 20 ms, the next picture at 40 ms.
    std::stable_sort(data.chunks.begin(), data.chunks.end(),
                     [](const auto& a, const auto& b) { return a.timeUs < b.timeUs; });
    return data;
}

// A one-disk set; each channel c has `files` files, entries in time order.
std::string DiskSet(const std::string& name, const std::vector<FileOptions>& channels,
                    unsigned files,
                    const std::function<void(unsigned, unsigned, testsupport::DiskEntry&)>& change =
                        nullptr) {
    // The index times are whole seconds and ignore offsetUs; the shift shows only in the chunk
    // times of the data files.
    RecorderDiskBuilder disk;
    // The head announces at least four channels even when fewer have files.
    disk.channels = static_cast<uint16_t>(std::max<size_t>(4, channels.size()));
    // Files form the outer loop so that the entries come in time order, with the channels side by
    // side within each two seconds.
    for (unsigned f = 0; f < files; ++f)
        for (unsigned c = 0; c < channels.size(); ++c) {
            auto& entry = disk.File(c, kBase + f * kFileSeconds, kBase + (f + 1) * kFileSeconds);
            entry.data = ChannelFile(f, channels[c]);
            // Runs after the data is in place, so a test can damage it, or remove it and keep the
            // index entry.
            if (change) change(c, f, entry);
        }
    testsupport::RecorderDiskSet set(testsupport::HomeRoot() + "/" + name);
    set.AddTarvikDisk(0, disk);
    return set.Root();
}

// A manager and a reader over it, both released at the end.
struct Session {
    explicit Session(const std::string& root, long slots = 4) : root(root) {
        _PartitionLogInfo_st partition{{0, 0}, 0};
        manager = VideoIndexManagerInitial(&partition, 1, root.c_str());
        reader = MultiChnReadInital(slots, manager);
    }
    // The reader was made on the manager, so it goes first.
    ~Session() {
        MultiChnQuit(reader);
        VideoIndexManagerDestory(manager);
    }
    // The channels are listed in the order given, which lets a test choose what comes first. The
    // mask is a member because tests check it and pass it on to MultiChnSetCurTime, which rewrites
    // it.
    int Start(std::vector<unsigned long> channels, uint32_t start, uint32_t end) {
        CMyList<unsigned long> list;
        for (unsigned long c : channels) list.AddTail(c);
        return MultiChnStartRead(reader, start, end, list, mask, root.c_str());
    }
    std::string root;
    unsigned long manager = 0;
    unsigned long reader = 0;
    unsigned long long mask = 0;
    // One buffer serves the frames of a session, so each read overwrites the payload of the one
    // before.
    std::vector<uint8_t> buffer = std::vector<uint8_t>(kDiskvalePayloadMax);
    _frame_info_av Frame() {
        _frame_info_av frame{};
        frame.payload = buffer.data();
        return frame;
    }
};

struct Got {
    uint32_t type, channel, size, status;
    uint64_t timeUs;
    int number;  // decoded, key frames only; -1 otherwise
    bool operator==(const Got&) const = default;
};

// Decodes from the shared buffer, so it must be called before the next read. Only key frames are
// decoded, as they need no earlier picture.
Got Take(const _frame_info_av& frame) {
    const bool key = frame.frameType == 1 && frame.keyFlag != 0;
    return {frame.frameType, frame.channel, frame.size, frame.frameStatus, frame.timestampUs,
            key ? mediastreams::DecodeFrameNumber(frame.payload, frame.size) : -1};
}

// Reverses the timing of ChannelFile: a time 2.4 s after kBase gives 2,400,000 / 40,000 = picture
// 60. The shift of a channel must be taken off first, or it counts as part of the picture time.
int PictureAt(uint64_t timeUs, uint64_t offsetUs = 0) {
    return static_cast<int>((timeUs - offsetUs - uint64_t{kBase} * 1'000'000) / 40'000);
}

TEST(MultiChnExportsTest, ThreeChannelsMergeInTimeOrderWithTheirBlocksFirst) {
    // Channels 0 and 1 have identical times, which tests the order among equals, while channel 2
    // runs 20 ms later and falls between their pictures.
    Session s(DiskSet("merged", {{}, {}, {20'000, true}}, 2));
    // The range reaches well beyond the four recorded seconds on both sides, so the reader should
    // deliver everything on the disk.
    ASSERT_EQ(s.Start({0, 1, 2}, kBase - 50, kBase + 100), 0);
    EXPECT_EQ(s.mask, 0b111u);
    std::vector<Got> got;
    // The bound only stops a reader that never reports its end; 630 frames are expected.
    for (int calls = 0; calls < 2000; ++calls) {
        _frame_info_av frame = s.Frame();
        if (MultiChnGetNextFrame(s.reader, frame, true) != 0) break;
        got.push_back(Take(frame));
        if (frame.frameType == 3) {
            // The recorder's information block arrives whole.
            ZIDERO_EXT_INFO info{};
            ParseRecorderInfoBlock(frame.payload, frame.size, RecorderUnits::AsStored, info);
            ExtInfoBlocks blocks;
            ASSERT_TRUE(FindExtInfoBlocks(reinterpret_cast<const uint8_t*>(&info), sizeof info, blocks));
            EXPECT_TRUE(blocks.hasSensor);
            EXPECT_EQ(blocks.sensor.sensorX, 120);
        }
    }
    // Three parameter blocks, 50 pictures, 50 audio frames and 2 information records make 105 for
    // each file of a channel, and 630 for three channels with two files.
    const size_t perChannelFile = 3 + kPicturesPerFile * 2 + kFileSeconds;
    ASSERT_EQ(got.size(), 3 * 2 * perChannelFile);

    uint64_t lastTime = 0;
    uint32_t lastChannel = 0;
    // Counts the blocks of each channel. The remainder by three tells which block is due next, so
    // types 4, 5 and 6 must follow one another.
    std::vector<int> blocksSeen(3, 0);
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        const Got& g = got[i];
        if (g.type >= 4) {
            // The blocks of a file come before its frames, in order.
            EXPECT_EQ(g.size, g.type == 4 ? 80u : 68u);
            EXPECT_EQ(int(g.type) - 4, blocksSeen[g.channel]++ % 3);
            continue;
        }
        // A frame may come only after a complete set of three blocks; a remainder here would mean
        // that it cut into the set.
        EXPECT_EQ(blocksSeen[g.channel] % 3, 0);
        // Time never runs backwards in the merged stream, and at equal times the lower channel
        // comes first.
        EXPECT_TRUE(g.timeUs > lastTime || (g.timeUs == lastTime && g.channel >= lastChannel));
        lastTime = g.timeUs;
        lastChannel = g.channel;
        if (g.number >= 0) {
            EXPECT_EQ(g.number, PictureAt(g.timeUs, g.channel == 2 ? 20'000 : 0));
        }
    }
    EXPECT_EQ(blocksSeen, std::vector<int>({6, 6, 6}));  // again after each file change
    // Status 8 marks the last frame; the read after it returns 2.
    EXPECT_EQ(got.back().status, 8u);
    EXPECT_EQ(got.front().type, 4u);
    _frame_info_av frame = s.Frame();
    EXPECT_EQ(MultiChnGetNextFrame(s.reader, frame, true), 2);
}

TEST(MultiChnExportsTest, FrameTypesComeWithoutReading) {
    Session s(DiskSet("types", {{}}, 1));
    ASSERT_EQ(s.Start({0}, kBase, kBase + 10), 0);
    // Looking at the type twice must give the same answer, as only MultiChnGetNextFrame moves on.
    // The three blocks come first, then the first picture.
    for (uint32_t expected : {4u, 5u, 6u, 1u}) {
        _frame_info_av frame = s.Frame();
        ASSERT_EQ(MultiChnGetNextFrameType(s.reader, frame, true), 0);
        EXPECT_EQ(frame.frameType, expected);
        ASSERT_EQ(MultiChnGetNextFrameType(s.reader, frame, true), 0);  // nothing read
        EXPECT_EQ(frame.frameType, expected);
        ASSERT_EQ(MultiChnGetNextFrame(s.reader, frame, true), 0);
        EXPECT_EQ(frame.frameType, expected);
    }
    _frame_info_av frame = s.Frame();
    EXPECT_EQ(MultiChnGetNextFrameType(0, frame, true), 2);
}

TEST(MultiChnExportsTest, KeyFrameStepsCrossDataFilesBothWays) {
    const std::string root = DiskSet("keys", {{0, false}}, 3);
    // A step does not jump over the end of a file. Forward by 3, file one gives 0 and 30; 60 would
    // lie beyond it, so its last key frame 40 follows, and the next file begins at its first, 50.
    // Backward it is the mirror image: 90, 60, then 50 as the first key frame of that file, then
    // 40 from the file before.
    struct Case {
        const char* name;
        long step;
        bool forward;
        std::vector<int> numbers;  // the last comes with status 8
    } const cases[] = {
        {"forward 1", 1, true, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140}},
        {"forward 3", 3, true, {0, 30, 40, 50, 80, 90, 100, 130, 140}},
        // Five seconds in is key frame 130: 5.2 s shares the whole second.
        {"back 1", 1, false, {130, 120, 110, 100, 90, 80, 70, 60, 50, 40, 30, 20, 10, 0}},
        {"back 3", 3, false, {130, 100, 90, 60, 50, 40, 10, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s(root);
        ASSERT_EQ(s.Start({0}, kBase, kBase + 100), 0);
        // Sets direction and position after the start; going back begins five seconds in, inside
        // the third file.
        ASSERT_EQ(MultiChnSetCurTime(s.reader, c.forward, c.forward ? kBase : kBase + 5, s.mask),
                  0);
        std::vector<int> numbers;
        uint32_t lastStatus = 0;
        for (int calls = 0; calls < 100; ++calls) {
            _frame_info_av frame = s.Frame();
            if (MultiChnGetKeyFrame(s.reader, frame, c.step, c.forward) != 0) break;
            // Parameter blocks also come through this call and are not counted as steps.
            if (frame.frameType != 1) continue;
            EXPECT_EQ(frame.keyFlag, 1u);
            numbers.push_back(Take(frame).number);
            lastStatus = frame.frameStatus;
        }
        EXPECT_EQ(numbers, c.numbers);
        EXPECT_EQ(lastStatus, 8u);
    }
}

// Picking backward selects the channel with the latest time. Channel 1 runs 20 ms ahead and its
// own frames still move forward, so it stays the latest and supplies all 30 frames.
TEST(MultiChnExportsTest, BackwardPickingTakesTheLatestChannelWhichStillAdvances) {
    Session s(DiskSet("backward", {{}, {20'000, true}}, 1));
    ASSERT_EQ(s.Start({0, 1}, kBase, kBase + 10), 0);
    uint64_t lastTime = 0;
    for (int i = 0; i < 30; ++i) {
        _frame_info_av frame = s.Frame();
        ASSERT_EQ(MultiChnGetNextFrame(s.reader, frame, false), 0);
        EXPECT_EQ(frame.channel, 1u);
        // Types above 3 are parameter blocks, which are left out of the time comparison.
        if (frame.frameType <= 3) {
            EXPECT_GE(frame.timestampUs, lastTime);
            lastTime = frame.timestampUs;
        }
    }
}

TEST(MultiChnExportsTest, EdgesOfStartingAndSeeking) {
    const std::string root = DiskSet("edges", {{}, {}}, 2);
    {
        Session s(root, 1);
        // An odd value set beforehand shows which failures leave the mask alone: two channels for
        // one slot do, while a channel without recordings clears it.
        s.mask = 0xABC;
        EXPECT_EQ(s.Start({0, 1}, kBase, kBase + 10), 1);
        EXPECT_EQ(s.mask, 0xABCu);
        // An empty range, with start equal to end, has a result of its own, 3.
        EXPECT_EQ(s.Start({0}, kBase, kBase), 3);
        EXPECT_EQ(s.Start({7}, kBase, kBase + 10), 2);
        EXPECT_EQ(s.mask, 0u);
    }
    {
        // A range opening before the recordings starts at the first key frame.
        Session s(root);
        ASSERT_EQ(s.Start({1}, kBase - 500, kBase + 10), 0);
        _frame_info_av frame = s.Frame();
        // Skips the parameter blocks that come before the first picture.
        do {
            ASSERT_EQ(MultiChnGetNextFrame(s.reader, frame, true), 0);
        } while (frame.frameType != 1);
        EXPECT_EQ(frame.timestampUs, uint64_t{kBase} * 1'000'000);
        EXPECT_EQ(Take(frame).number, 0);
        EXPECT_EQ(frame.channel, 1u);
        EXPECT_EQ(frame.width, 176u);
        EXPECT_EQ(frame.height, 144u);

        EXPECT_EQ(MultiChnSetCurTime(s.reader, true, kBase + 3, s.mask), 0);
        EXPECT_EQ(s.mask, 0b10u);
        // A seek past the last recording clears the mask and returns 2, and reading then returns 2
        // as well.
        EXPECT_EQ(MultiChnSetCurTime(s.reader, true, kBase + 1000, s.mask), 2);
        EXPECT_EQ(s.mask, 0u);
        EXPECT_EQ(MultiChnGetNextFrame(s.reader, frame, true), 2);
        MultiChnStopRead(s.reader);
        EXPECT_EQ(s.Start({0, 1}, kBase, kBase + 10), 0);  // the slots serve another start
        EXPECT_EQ(s.mask, 0b11u);
    }
    // A zero handle gets the result 2 from the functions that return one; stopping and quitting
    // must simply return.
    _frame_info_av frame{};
    unsigned long long mask = 5;
    EXPECT_EQ(MultiChnSetCurTime(0, true, kBase, mask), 2);
    EXPECT_EQ(MultiChnGetKeyFrame(0, frame, 1, true), 2);
    EXPECT_EQ(MultiChnGetNextFrame(0, frame, true), 2);
    MultiChnStopRead(0);
    MultiChnQuit(0);
}

TEST(MultiChnExportsTest, DamagedAndMissingFilesArePassedOver) {
    // Channel 1's first file has a header range ending 200 s before its
    // index start; channel 2's first file is missing; channel 3's first key
    // chunk claims a payload over the limit, so its frames cannot be read.
    const FileOptions plain{0, false};
    const std::string root = DiskSet(
        "damaged", {plain, plain, plain, plain}, 2,
        [](unsigned c, unsigned f, testsupport::DiskEntry& entry) {
            // Only the first file of a channel is altered; the second stays sound, which shows
            // whether the reader gets past the damage.
            if (f != 0) return;
            if (c == 1) {
                entry.data->headerStartUs = uint64_t{kBase - 300} * 1'000'000;
                entry.data->headerEndUs = uint64_t{kBase - 200} * 1'000'000;
            }
            // The index still lists the file, so its absence is noticed only when the data is
            // opened.
            if (c == 2) entry.data.reset();
            // Chunk 0 is the key frame of picture 0, because ChannelFile sorts its chunks by time.
            if (c == 3) entry.data->lengthOverrides[0] = 0x80001;
        });
    {
        Session s(root);
        // The range covers the first file alone. One readable channel is enough for the start to
        // succeed, and the mask tells which channel was dropped.
        ASSERT_EQ(s.Start({0, 2}, kBase, kBase + 2), 0);
        EXPECT_EQ(s.mask, 0b1u);  // channel 2 has no other file in the range
        // Started again without a stop in between. The range now includes the second file, which
        // channel 1 falls back to, so its first picture is number 50.
        ASSERT_EQ(s.Start({1}, kBase, kBase + 4), 0);
        EXPECT_EQ(s.mask, 0b10u);
        _frame_info_av frame = s.Frame();
        do {
            ASSERT_EQ(MultiChnGetNextFrame(s.reader, frame, true), 0);
        } while (frame.frameType != 1);
        EXPECT_EQ(Take(frame).number, kPicturesPerFile);  // the next file's first picture
    }
    // Channel 3 delivers no key frame, not even from its sound second file. Listed first, it must
    // not keep channel 0 from being read to its end.
    struct Case {
        const char* name;
        std::vector<unsigned long> channels;
        std::vector<int> numbers;
    } const cases[] = {
        {"the unreadable channel alone", {3}, {}},
        {"first in slot 0, then a sound channel", {3, 0}, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s(root);
        // The start succeeds even for channel 3 alone, as the bad length comes to light only while
        // reading.
        ASSERT_EQ(s.Start(c.channels, kBase, kBase + 10), 0);
        std::vector<int> numbers;
        int calls = 0;
        for (_frame_info_av frame = s.Frame(); calls < 100; ++calls) {
            if (MultiChnGetKeyFrame(s.reader, frame, 1, true) != 0) break;
            if (frame.frameType == 1) {
                EXPECT_EQ(frame.channel, 0u);
                numbers.push_back(Take(frame).number);
            }
        }
        // Reading must end through the return value, not by running into the bound, which would
        // mean that the reader hangs on the bad chunk.
        EXPECT_LT(calls, 100);
        EXPECT_EQ(numbers, c.numbers);
    }
}

// Sixteen one-slot readers on one manager, each on its own thread, while
// another thread queries files and events: each reads what it reads alone.
TEST(MultiChnExportsTest, SixteenReadersShareOneManager) {
    std::vector<FileOptions> channels(16);
    // Channel c is shifted by c milliseconds, so a frame that strays from one channel to another
    // shows in its time.
    for (size_t c = 0; c < channels.size(); ++c) channels[c].offsetUs = c * 1000;
    const std::string root = DiskSet("sixteen", channels, 2);
    _PartitionLogInfo_st partition{{0, 0}, 0};
    const unsigned long manager = VideoIndexManagerInitial(&partition, 1, root.c_str());
    // Each call has its own reader, list and buffer, so threads running it share nothing but the
    // manager. In place of a decoded number it keeps the last payload byte, a cheap sign of
    // whether the content matches.
    auto readAll = [&](unsigned long channel) {
        const unsigned long reader = MultiChnReadInital(1, manager);
        CMyList<unsigned long> list;
        list.AddTail(channel);
        unsigned long long mask = 0;
        std::vector<Got> got;
        std::vector<uint8_t> buffer(kDiskvalePayloadMax);
        if (MultiChnStartRead(reader, kBase, kBase + 10, list, mask, root.c_str()) == 0) {
            _frame_info_av frame{};
            frame.payload = buffer.data();
            while (MultiChnGetNextFrame(reader, frame, true) == 0 && got.size() < 1000)
                got.push_back({frame.frameType, frame.channel, frame.size, frame.frameStatus,
                               frame.timestampUs, int(frame.size ? buffer[frame.size - 1] : 0)});
        }
        MultiChnQuit(reader);
        return got;
    };
    // Read one after another before any thread starts, as the reference for the parallel run.
    std::vector<std::vector<Got>> alone;
    for (unsigned long c = 0; c < 16; ++c) alone.push_back(readAll(c));
    // Sized in advance, so each thread assigns its own element and the outer vector never moves.
    std::vector<std::vector<Got>> together(16);
    std::atomic<bool> done{false};
    std::thread queries([&] {
        while (!done) {
            // Fresh lists on each pass, one for each of the sixteen channels asked for.
            CMyList<_file_info_st> files[16];
            VideoIndexManagerGetFileInfo(manager, 0xFFFF, kBase, kBase + 10, files, 16);
            CMyList<_event_index_info_st> events[16];
            VideoIndexManagerGetEventInfo(manager, ~0ull, ~0u, kBase, kBase + 10, events, 16);
        }
    });
    std::vector<std::thread> readers;
    // The channel is captured by value, since the loop variable changes while the threads run.
    for (unsigned long c = 0; c < 16; ++c)
        readers.emplace_back([&, c] { together[c] = readAll(c); });
    // The order matters: the queries go on until the last reader is done, stop only once the flag
    // is set, and must be joined before the manager is destroyed.
    for (auto& t : readers) t.join();
    done = true;
    queries.join();
    for (unsigned long c = 0; c < 16; ++c) {
        SCOPED_TRACE(c);
        // Two files of 105 frames make 210. Without this check, two equally empty results would
        // pass the comparison below.
        EXPECT_EQ(alone[c].size(), 2 * (3 + kPicturesPerFile * 2 + kFileSeconds));
        EXPECT_EQ(together[c], alone[c]);
    }
    VideoIndexManagerDestory(manager);
}

}  // namespace
