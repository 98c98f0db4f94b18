// A channel whose data file was never closed (its header gives end 0) counts
// as ending a minute before now, at an injected now.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/disk_index/rec_video_index_manager.h"
#include "backends/disk_index/single_chn_read.h"
#include "platform/core/clock.h"
#include "tests/fixtures/disk_recordings/recorder_disk_set.h"
#include "tests/support/test_home.h"
#include "tests/support/test_time.h"

namespace {

using testsupport::DataFileBuilder;

constexpr uint32_t kOpenBase = 1'700'000'000;  // 2023-11-14 22:13:20 UTC

TEST(SingleChnReadTest, AHeaderEndOfZeroMeansAMinuteBeforeNow) {
    testsupport::RecorderDiskBuilder disk;
    auto& entry = disk.File(0, kOpenBase, kOpenBase + 2);
    DataFileBuilder data;
    // The cast comes before the multiplication because 1'700'000'000 s is 1.7e15 microseconds, far
    // beyond 32 bits.
    data.NumberedVideo(uint64_t{kOpenBase} * 1'000'000, 0, 20);
    data.headerEndUs = 0;
    entry.data = data;
    testsupport::RecorderDiskSet set(testsupport::HomeRoot() + "/open-end");
    set.AddTarvikDisk(0, disk);
    CRecVideoIndexManager manager(set.Root().c_str());
    manager.LoadByLetter(1);

    // With the end taken as now - 60 s, 22:30:00 gives 22:29:00, after the start at 22:13:20, so
    // StartRead returns 1. For 22:14:00 the end is 22:13:00, 20 s before the start, so StartRead
    // returns 0 and no frame may follow.
    struct Case {
        const char* name;
        SYSTEMTIME now;
        int start;
        int frames;  // from the last key frame, which a time after the header's end gives
    } const cases[] = {
        {"now well after the file", testsupport::MakeSystemTime(2023, 11, 14, 22, 30, 0), 1, 10},
        {"now - 60 before the index start", testsupport::MakeSystemTime(2023, 11, 14, 22, 14, 0),
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::TestClock::SetWallTime(c.now);
        CSingleChnRead reader(reinterpret_cast<unsigned long>(&manager));
        EXPECT_EQ(reader.StartRead(kOpenBase, kOpenBase + 10, 0, set.Root().c_str()), c.start);
        std::vector<uint8_t> buffer(kDiskvalePayloadMax);
        _frame_info_av frame{};
        frame.payload = buffer.data();
        int frames = 0;
        // Frame types up to 3 step on with Seek, and a non-zero result from it ends the loop;
        // higher types are just read past. The limit of 100 stops a reader that keeps giving the
        // same picture.
        while (reader.GetFrame(frame) == 1 && frames < 100) {
            if (frame.frameType == 1) ++frames;
            if (frame.frameType <= 3 && reader.Seek(CRecReader::kNextVideo, 1) != 0) break;
        }
        EXPECT_EQ(frames, c.frames);
    }
    // The checks in the loop are EXPECTs, so a failed case still gets here and later tests do not
    // inherit its time.
    core::TestClock::Reset();
}

}  // namespace
