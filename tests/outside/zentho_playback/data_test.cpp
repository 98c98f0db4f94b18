// The data callback: each well-formed information record of the master
// channel once, in time order, on an engine thread, with a pts that the
// group's file information turns into its wall-clock time; none for a span a
// seek skipped, and never a malformed record.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/clock.h"
#include "media_source/ext_info.h"
#include "tests/outside/zentho_playback/playback_fixture.h"

namespace playbacktest {
namespace {

struct Delivered {
    uint64_t pts = 0;
    int size = 0;
    ExtInfoBlocks blocks;
    bool blocksFound = false;
    std::thread::id thread;
};

// The two lists run in parallel: index i in both belongs to the same call, as both are appended
// under one lock.
struct DataLog {
    std::mutex lock;
    std::vector<Delivered> records;
    std::vector<int> handles;

    std::vector<Delivered> Records() {
        std::lock_guard<std::mutex> guard(lock);
        return records;
    }
};

void CollectData(int handle, const ZIDERO_EXT_INFO* info, int size, int ptsLow, int ptsHigh, void* context) {
    auto* log = static_cast<DataLog*>(context);
    Delivered delivered;
    // Both halves arrive as signed ints. Going through uint32_t keeps a low half with its top bit
    // set from spreading ones over the high half: high 1 and low -2147483648 give 6442450944.
    delivered.pts = (uint64_t{static_cast<uint32_t>(ptsHigh)} << 32) | static_cast<uint32_t>(ptsLow);
    delivered.size = size;
    delivered.blocksFound = FindExtInfoBlocks(reinterpret_cast<const uint8_t*>(info), static_cast<size_t>(size),
                                              delivered.blocks);
    delivered.thread = std::this_thread::get_id();
    std::lock_guard<std::mutex> guard(log->lock);
    log->records.push_back(delivered);
    log->handles.push_back(handle);
}

// FILETIME counts in units of 100 ns, so 10000 of them make a millisecond.
int64_t Milliseconds(const SYSTEMTIME& time) {
    FILETIME fileTime{};
    EXPECT_TRUE(SystemTimeToFileTime(&time, &fileTime));
    return static_cast<int64_t>(fileTime.ticks / 10000);
}

class DataTest : public PlaybackTest {
protected:
    int PlayWithData(const PlaybackGroup& group, DataLog& log) {
        const int handle = Open(group);
        // The callback is set before Play so that a record due at time 0 is not missed. The checks
        // are EXPECT because ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(AVPLAY_SetBFrameCallBack(handle, &log, CollectData), 0);
        EXPECT_EQ(AVPLAY_Play(handle), 0);
        Settle();
        return handle;
    }
};

TEST_F(DataTest, EveryRecordOnceInOrderOnTheWallClockBase) {
    const PlaybackGroup& group = Group();
    ASSERT_EQ(group.infoPosition, 2);
    DataLog log;
    const int handle = PlayWithData(group, log);
    // Runs one second past the end, so records close to the end have come due before the count is
    // compared.
    AdvanceInSteps(group.durationMs + 1000, 200);

    ZIDERO_FILE_INFO info{};
    ASSERT_EQ(AVPLAY_GetFileInfo(handle, &info), 0);
    EXPECT_EQ(static_cast<int64_t>(info.firstPts), group.fileInfoFirstPts);
    const std::vector<Delivered> records = log.Records();
    ASSERT_EQ(records.size(), group.info.size());
    // Index 2 is the channel that carries the records, as asserted at the start of the test.
    const int64_t fileStartMs = Milliseconds(group.files[2].start);
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "record " << i);
        const InfoRecord& expected = group.info[i];
        const Delivered& got = records[i];
        EXPECT_EQ(got.pts, expected.pts);
        EXPECT_EQ(got.size, static_cast<int>(expected.size));
        // The test's own thread must not be the one that runs the callback.
        EXPECT_NE(got.thread, std::this_thread::get_id());
        EXPECT_EQ(log.handles[i], handle);
        // The pts counts microseconds: one 2500000 above firstPts lies 2500 ms after the start
        // time in the file information. The signed casts keep a pts below firstPts from wrapping
        // round to a huge value.
        const int64_t wallMs =
            Milliseconds(info.start) + (static_cast<int64_t>(got.pts) - static_cast<int64_t>(info.firstPts)) / 1000;
        // The 1 ms of leeway covers fractions lost in the division.
        EXPECT_NEAR(wallMs, fileStartMs + expected.fileMs, 1);
        ASSERT_TRUE(got.blocksFound);
        EXPECT_EQ(std::memcmp(&got.blocks.gps, &expected.gps, sizeof expected.gps), 0);
        EXPECT_EQ(std::memcmp(&got.blocks.sensor, &expected.sensor, sizeof expected.sensor), 0);
        EXPECT_EQ(std::memcmp(&got.blocks.extra, &expected.extra, sizeof expected.extra), 0);
    }
}

// Comparing the count after every single step catches a record that comes early as well as one
// that comes late.
TEST_F(DataTest, RecordsArriveWhenTheirTimeIsPresented) {
    const PlaybackGroup& group = Group();
    DataLog log;
    PlayWithData(group, log);
    const int64_t offsetMs = group.files[2].offsetMs;
    for (int64_t ms = 0; ms <= 3000; ms += kFrameIntervalMs) {
        if (ms > 0) Advance(kFrameIntervalMs);
        // A record's time counts from the start of its own file, so the file's offset in the group
        // is added: offset 500 and record time 1000 fall due at 1500. A record due exactly now is
        // counted.
        size_t due = 0;
        for (const InfoRecord& record : group.info)
            if (offsetMs + record.fileMs <= ms) ++due;
        ASSERT_EQ(log.Records().size(), due) << "at " << ms << " ms";
    }
}

TEST_F(DataTest, NothingForTheSpanASeekSkipped) {
    const PlaybackGroup& group = Group();
    DataLog log;
    const int handle = PlayWithData(group, log);
    AdvanceInSteps(3000, 200);
    ASSERT_EQ(AVPLAY_SetPlayTime(handle, 10000), 0);
    Settle();
    AdvanceInSteps(2000, 200);
    const int64_t offsetMs = group.files[2].offsetMs;
    std::vector<uint64_t> expected;
    for (const InfoRecord& record : group.info) {
        const int64_t groupMs = offsetMs + record.fileMs;
        // Play ran from 0 to 3000 ms, then from 10000 to 12000 after the seek. The edges belong to
        // the played spans, so a record at 3000 or 10000 is expected and one at 3001 or 9999 is
        // not.
        if (groupMs <= 3000 || (groupMs >= 10000 && groupMs <= 12000)) expected.push_back(record.pts);
    }
    std::vector<uint64_t> got;
    for (const Delivered& record : log.Records()) got.push_back(record.pts);
    EXPECT_EQ(got, expected);
}

TEST_F(DataTest, MalformedRecordIsNeverDelivered) {
    GroupOptions options;
    options.malformedInfo = true;
    const PlaybackGroup& group = CachedGroup(options);
    DataLog log;
    PlayWithData(group, log);
    AdvanceInSteps(group.durationMs + 1000, 500);
    std::vector<uint64_t> expected;
    for (const InfoRecord& record : group.info)
        if (record.wellFormed) expected.push_back(record.pts);
    // Makes sure that the group holds exactly one malformed record; with none, the comparison
    // below would prove nothing.
    ASSERT_EQ(expected.size() + 1, group.info.size());
    std::vector<uint64_t> got;
    for (const Delivered& record : log.Records()) {
        got.push_back(record.pts);
        EXPECT_TRUE(record.blocksFound);
    }
    // Comparing whole lists shows that the malformed record is left out and that those after it
    // still arrive, in order.
    EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace playbacktest
