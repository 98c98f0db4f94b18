/*
 * Checks the ordering and searching on which the index relies, and the local-day arithmetic beside
 * it. The first tests work on one list or one disk: where a section is inserted, and where a
 * search by time begins. The manager test then gathers one channel from two disks into a single
 * list ordered by start. The last test sets a time zone and the test clock, so its results do not
 * depend on the machine.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/disk_index/disk_time.h"
#include "backends/disk_index/rec_video_index.h"
#include "backends/disk_index/rec_video_index_manager.h"
#include "platform/core/clock.h"
#include "tests/fixtures/disk_recordings/recorder_disk_builder.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/test_home.h"
#include "tests/support/test_time.h"

namespace {

using testsupport::RecorderDiskBuilder;

std::vector<uint32_t> SectionEnds(CMyList<_sectionInfo_st>& list) {
    std::vector<uint32_t> ends;
    for (auto* node = list.Head(); node != nullptr; node = node->next) ends.push_back(node->data.endTime);
    return ends;
}

// The position is the last node starting no later than the new one, so equal starts keep their
// order of insertion. Several cases turn on which node was inserted last: after {10, 40, 20} the
// list is 10, 20, 40 and 25 goes right behind that last insertion, while after {10, 20, 40, 30}
// the start 15 lies before it and belongs behind 10.
TEST(FindInsertPosByStartTest, ChoosesTheNodeToInsertAfter) {
    // Each list holds sections whose end tells them apart; the answer is the
    // end of the node returned, 0 for the head.
    const struct {
        const char* name;
        std::vector<uint32_t> starts;  // inserted in this order, ends 1, 2, ...
        uint32_t start;
        uint32_t after;
    } cases[] = {
        {"empty", {}, 50, 0},
        {"before the first", {10, 20}, 5, 0},
        {"equal to the first", {10, 20}, 10, 1},
        {"after the last", {10, 20}, 30, 2},
        {"equal to the last", {10, 20, 20}, 20, 3},
        {"after the last insertion", {10, 40, 20}, 25, 3},
        {"the last insertion starts later", {10, 20, 40, 30}, 15, 1},
        {"walk to the last not later", {10, 20, 30, 40, 5}, 35, 3},
        {"equal starts in the middle", {10, 20, 20, 40, 5}, 20, 3},
    };
    for (const auto& c : cases) {
        CMyList<_sectionInfo_st> list;
        uint32_t end = 0;
        // The list is built with the function under test, so a wrong answer during building also
        // shows in the order check below.
        for (uint32_t start : c.starts) {
            auto* position = CRecVideoIndex::FindInsertPosByStart(list, start);
            // Ends count from 1, which leaves 0 free to stand for a null position.
            const _sectionInfo_st section{start, ++end};
            if (position == nullptr) list.AddHead(section);
            else list.InsertAfter(position, section);
        }
        auto* position = CRecVideoIndex::FindInsertPosByStart(list, c.start);
        EXPECT_EQ(position == nullptr ? 0 : position->data.endTime, c.after) << c.name;
        // The list stays ordered by start.
        uint32_t previous = 0;
        for (auto* node = list.Head(); node != nullptr; node = node->next) {
            EXPECT_LE(previous, node->data.startTime) << c.name;
            previous = node->data.startTime;
        }
        // Compares the nodes reached by walking with the stored count, which would differ if an
        // insertion lost a link.
        EXPECT_EQ(static_cast<int>(SectionEnds(list).size()), list.GetCount()) << c.name;
    }
}

TEST(FindFileAtOrBeforeTest, StartsTheWalkWhereOverlapsCanBegin) {
    RecorderDiskBuilder disk;
    disk.channels = 2;
    for (uint32_t start : {1000u, 2000u, 2000u, 3000u}) disk.File(0, start, start + 500);
    const std::string root = testsupport::HomeRoot() + "/at-or-before";
    disk.WriteTo(root + "/Tarvik00");
    CRecVideoIndex index;
    ASSERT_TRUE(index.Initial(0, root.c_str(), 2));
    // A time before the first file gives the first file, not none. For the two files starting at
    // 2000, asking for 2000 gives the first of them, so that a walk forward meets both, while 2500
    // gives the second, the last to start earlier.
    const struct {
        uint32_t start;
        int entry;  // -1: none
    } cases[] = {{0, 0}, {1000, 0}, {1500, 0}, {2000, 1}, {2500, 2}, {3000, 3}, {9000, 3}};
    for (const auto& c : cases) {
        const auto* node = index.FindFileAtOrBefore(0, c.start);
        EXPECT_EQ(node == nullptr ? -1 : node->data.fileIndex, c.entry) << c.start;
    }
    // Channel 1 exists but has no files, and channel 2 lies beyond the two channels loaded; both
    // give null.
    EXPECT_EQ(index.FindFileAtOrBefore(1, 1000), nullptr);
    EXPECT_EQ(index.FindFileAtOrBefore(2, 1000), nullptr);
    CMyList<_file_info_st> files;
    // The file from 1000 ends at 1500, before the range, and the one from 3000 starts after it,
    // which leaves the two starting at 2000.
    EXPECT_EQ(index.CollectChannelFiles(0, 1900, 2100, files), 2);
    EXPECT_EQ(index.CollectChannelFiles(5, 0, 9000, files), 0);
}

TEST(ManagerCollectChannelFilesTest, GathersOneChannelOfEveryDiskByStart) {
    // The start on disk 1 falls between the two of disk 0, so appending disk after disk would give
    // the wrong order.
    RecorderDiskBuilder disk0, disk1;
    disk0.File(1, 1000, 1600);
    disk0.File(1, 5000, 5600);
    disk0.File(0, 1000, 1600);
    disk1.File(1, 3000, 3600);
    const std::string root = testsupport::HomeRoot() + "/collect";
    disk0.WriteTo(root + "/Tarvik00");
    disk1.WriteTo(root + "/Tarvik01");
    CRecVideoIndexManager manager(root.c_str());
    manager.LoadByLetter(2);
    ASSERT_EQ(manager.DiskCount(), 2);
    CMyList<_file_info_st> files;
    EXPECT_EQ(manager.CollectChannelFiles(1, 0, 10000, files), 3);
    std::vector<std::pair<uint32_t, uint16_t>> got;
    for (auto* node = files.Head(); node != nullptr; node = node->next)
        got.emplace_back(node->data.startTime, node->data.diskNumber);
    EXPECT_EQ(got, (std::vector<std::pair<uint32_t, uint16_t>>{{1000, 0}, {3000, 1}, {5000, 0}}));
    // Touching is not overlapping: one file ends at 1600 and another starts at 3000, and neither
    // counts.
    EXPECT_EQ(manager.CollectChannelFiles(1, 1600, 3000, files), 0);
}

TEST(DiskTimeTest, DayBoundsFollowTheZoneAndNowFollowsTheTestClock) {
    testsupport::ScopedTimeZone zone(testsupport::kSummerTimeZone);
    // 2026-03-29, the 23-hour day: 00:00 CET is 28 March 23:00 UTC.
    const int64_t midnight = 1'774'738'800;
    // The end of a day is its last second, not the start of the next: 23 hours less one second
    // here. One second before midnight belongs to the previous day, which has the full 24 hours.
    const struct {
        int64_t t, start, end;
    } cases[] = {
        {midnight, midnight, midnight + 23 * 3600 - 1},
        {midnight + 12 * 3600, midnight, midnight + 23 * 3600 - 1},
        {midnight + 23 * 3600 - 1, midnight, midnight + 23 * 3600 - 1},
        {midnight - 1, midnight - 86400, midnight - 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LocalDayStart(c.t), c.start) << c.t;
        EXPECT_EQ(LocalDayEnd(c.t), c.end) << c.t;
    }
    EXPECT_EQ(NextLocalDayStart(midnight), midnight + 23 * 3600);
    // The day after the change has 24 hours again, so its end lies 23 + 24 = 47 hours after the
    // first midnight.
    EXPECT_EQ(NextLocalDayStart(midnight + 23 * 3600), midnight + 47 * 3600);

    // The time given is UTC: 01:02:03 is 2 h 2 min 3 s after the local midnight at 23:00 UTC.
    core::TestClock::SetWallTime(testsupport::MakeSystemTime(2026, 3, 29, 1, 2, 3));
    EXPECT_EQ(NowUtcSeconds(), midnight + 2 * 3600 + 2 * 60 + 3);
    // The clock is shared by the process, so the set time must not stay behind for later tests.
    core::TestClock::Reset();
}

}  // namespace
