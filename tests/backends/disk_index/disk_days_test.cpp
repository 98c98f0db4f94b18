/*
 * Checks how recorded files are sorted into local calendar days, above all around days of 23 and
 * 25 hours. Each test builds a small disk in the test home, loads it with Initial and then calls
 * BuildDateIndex, which has to come second because it works on the loaded entries. The day lists
 * are read back as pairs of day start and entry numbers and compared as a whole, so order and
 * duplicates count too. Local times depend on the zone in force, so the zone is set before they
 * are computed where the calendar matters.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "backends/disk_index/disk_time.h"
#include "backends/disk_index/rec_video_index.h"
#include "platform/core/local_time.h"
#include "tests/fixtures/disk_recordings/recorder_disk_builder.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/test_home.h"

namespace {

using testsupport::RecorderDiskBuilder;

// tm counts years from 1900 and months from 0, hence the two subtractions. The result belongs to
// the time zone set at the moment of the call.
uint32_t Local(int year, int month, int day, int hour = 0, int minute = 0) {
    tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    return static_cast<uint32_t>(core::MkTime64(fields));
}

// Each day of channel 0 as (day, entries).
std::vector<std::pair<uint32_t, std::vector<unsigned short>>> DaysOf(const CRecVideoIndex& index) {
    // Keeps the order of both lists, so comparing the result also checks that days and entries are
    // sorted.
    std::vector<std::pair<uint32_t, std::vector<unsigned short>>> days;
    for (auto* day = index.ChannelDays(0).Head(); day != nullptr; day = day->next) {
        std::vector<unsigned short> entries;
        for (auto* entry = day->data.files->Head(); entry != nullptr; entry = entry->next)
            entries.push_back(entry->data);
        days.emplace_back(day->data.dayTime, entries);
    }
    return days;
}

// One file and the start of each local day it must appear under. Empty `days` means that the file
// appears under none.
struct DayCase {
    const char* name;
    uint32_t start, end;
    std::vector<std::pair<uint32_t, uint32_t>> sections;
    std::vector<uint32_t> days;
};

// Around both summer-time changes of 2026 (29 March, 25 October).
std::vector<DayCase> DayCases() {
    // A file ending exactly at midnight does not reach the new day, and an end of 0 leaves the day
    // of the start. Over three days the sections decide: rows on 28 and 30 March skip the 29th. A
    // row that starts at 0 or runs backwards ends the list, so sections after it give no day.
    return {
        {"23:30 to 00:30", Local(2026, 3, 28, 23, 30), Local(2026, 3, 29, 0, 30), {},
         {Local(2026, 3, 28), Local(2026, 3, 29)}},
        {"23:30 to 00:30 after the short day", Local(2026, 3, 29, 23, 30),
         Local(2026, 3, 30, 0, 30), {}, {Local(2026, 3, 29), Local(2026, 3, 30)}},
        {"10:00 to midnight of the short day", Local(2026, 3, 29, 10), Local(2026, 3, 30), {},
         {Local(2026, 3, 29)}},
        {"10:00 to midnight of the long day", Local(2026, 10, 25, 10), Local(2026, 10, 26), {},
         {Local(2026, 10, 25)}},
        {"23:30 to 00:30 into the long day", Local(2026, 10, 24, 23, 30),
         Local(2026, 10, 25, 0, 30), {}, {Local(2026, 10, 24), Local(2026, 10, 25)}},
        {"23:30 to 00:30 after the long day", Local(2026, 10, 25, 23, 30),
         Local(2026, 10, 26, 0, 30), {}, {Local(2026, 10, 25), Local(2026, 10, 26)}},
        {"three days across the change by its sections", Local(2026, 3, 28, 10),
         Local(2026, 3, 31, 10),
         {{Local(2026, 3, 28, 10), Local(2026, 3, 28, 11)},
          {Local(2026, 3, 30, 9), Local(2026, 3, 30, 10)}},
         {Local(2026, 3, 28), Local(2026, 3, 30)}},
        {"three days whose row starts (0, x)", Local(2026, 3, 28, 10), Local(2026, 3, 31, 10),
         {{0, Local(2026, 3, 30)}, {Local(2026, 3, 30, 9), Local(2026, 3, 30, 10)}}, {}},
        {"a section running backwards ends the row", Local(2026, 3, 28, 10),
         Local(2026, 3, 31, 10),
         {{Local(2026, 3, 28, 10), Local(2026, 3, 28, 11)},
          {Local(2026, 3, 30, 10), Local(2026, 3, 30, 9)},
          {Local(2026, 3, 31, 9), Local(2026, 3, 31, 10)}},
         {Local(2026, 3, 28)}},
        {"still being written", Local(2026, 10, 25, 10), 0, {}, {Local(2026, 10, 25)}},
    };
}

TEST(DiskDaysTest, EachFileGivesItsLocalDaysOnceInBothZones) {
    // "CST-8" lies eight hours east of UTC and has no summer time, so the same dates there are
    // plain 24-hour days.
    for (const char* zone : {testsupport::kSummerTimeZone, "CST-8"}) {
        testsupport::ScopedTimeZone scoped(zone);
        int n = 0;
        // The cases are built anew in each round because their times must be computed in the zone
        // just set.
        for (const DayCase& c : DayCases()) {
            RecorderDiskBuilder disk;
            disk.channels = 1;
            disk.File(0, c.start, c.end).sections = c.sections;
            // The counter restarts for each zone, so the zone is part of the name to keep the
            // folders apart.
            const std::string root =
                testsupport::HomeRoot() + "/days-" + std::to_string(n++) + "-" + zone;
            disk.WriteTo(root + "/Tarvik00");
            CRecVideoIndex index;
            ASSERT_TRUE(index.Initial(0, root.c_str(), 1)) << c.name;
            index.BuildDateIndex();
            std::vector<std::pair<uint32_t, std::vector<unsigned short>>> expected;
            // The disk holds a single file, so its entry number is 0 on each expected day.
            for (uint32_t day : c.days) expected.push_back({day, {0}});
            EXPECT_EQ(DaysOf(index), expected) << c.name << " in " << zone;
            for (const auto& [day, entries] : DaysOf(index)) {
                EXPECT_EQ(LocalDayStart(day + 3600), day) << c.name;
                // The last second before the next start must still fall on this day. With summer
                // time, 29 March ends 82800 seconds after its start and 25 October 90000, so
                // adding a fixed 86400 would miss both.
                EXPECT_EQ(LocalDayStart(NextLocalDayStart(day) - 1), day) << c.name;
            }
        }
    }
}

TEST(DiskDaysTest, DaysHoldTheirEntriesAscendingAndClosingFreesThem) {
    testsupport::ScopedTimeZone scoped(testsupport::kSummerTimeZone);
    RecorderDiskBuilder disk;
    disk.channels = 2;
    disk.File(0, Local(2026, 5, 2, 10), Local(2026, 5, 2, 11));          // 0
    disk.File(0, Local(2026, 5, 1, 23), Local(2026, 5, 2, 1));           // 1
    disk.File(1, Local(2026, 5, 3, 10), Local(2026, 5, 3, 11));          // 2
    disk.File(0, Local(2026, 5, 1, 8), Local(2026, 5, 1, 9));            // 3
    disk.File(0, Local(2026, 5, 2, 10), Local(2026, 5, 2, 10, 30));      // 4
    const std::string root = testsupport::HomeRoot() + "/day-sets";
    disk.WriteTo(root + "/Tarvik00");
    CRecVideoIndex index;
    ASSERT_TRUE(index.Initial(0, root.c_str(), 2));
    index.BuildDateIndex();
    using Days = std::vector<std::pair<uint32_t, std::vector<unsigned short>>>;
    // File 1 runs past midnight and is listed on both days. Entries go by number, not by time: 3
    // starts at 8:00 and 1 at 23:00, yet 1 comes first. File 2 is on channel 1 and is missing
    // here.
    EXPECT_EQ(DaysOf(index), (Days{{Local(2026, 5, 1), {1, 3}}, {Local(2026, 5, 2), {0, 1, 4}}}));
    EXPECT_EQ(index.ChannelDays(1).GetCount(), 1);
    index.Close();  // LSan under the sanitizer build reports any day set left
    EXPECT_FALSE(index.HasDayLists());
    // The same object loads again after Close, which must leave nothing behind that hinders a
    // second build.
    ASSERT_TRUE(index.Initial(0, root.c_str(), 2));
    index.BuildDateIndex();
}  // destruction frees the second load's day sets

TEST(DiskDaysTest, ASpanOfManyYearsIsCut) {
    RecorderDiskBuilder disk;
    disk.channels = 1;
    // From 1000 to almost 2^32 seconds is more than 49,000 days. The section repeats the whole
    // span, so going by sections does not shorten it.
    disk.File(0, 1000, 0xFFFFFFF0u).sections = {{1000, 0xFFFFFFF0u}};
    const std::string root = testsupport::HomeRoot() + "/day-span";
    disk.WriteTo(root + "/Tarvik00");
    CRecVideoIndex index;
    ASSERT_TRUE(index.Initial(0, root.c_str(), 1));
    index.BuildDateIndex();
    // The count is exactly the limit: a longer span is cut there, and the days up to it are kept.
    EXPECT_EQ(index.ChannelDays(0).GetCount(), static_cast<int>(CRecVideoIndex::kMaxDaysPerSpan));
}

}  // namespace
