// Start-ordered insertion of found time slots.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/search/record_order.h"
#include "tests/support/test_time.h"

namespace {

// An entry starting at hh:mm:ss that names itself in its first path.
RecordFileEntry Entry(int hour, int minute, int second, const char* tag, int milliseconds = 0) {
    // All other fields are zero and the date is fixed, so entries differ only in their time of day
    // and their tag.
    RecordFileEntry entry{};
    entry.group.start = testsupport::MakeSystemTime(2016, 3, 5, hour, minute, second, milliseconds);
    snprintf(entry.group.paths[0], sizeof entry.group.paths[0], "%s", tag);
    return entry;
}

// With tags of one letter, the joined text shows the order of the whole list at a glance.
std::string Tags(const std::vector<RecordFileEntry>& entries) {
    std::string tags;
    for (const RecordFileEntry& entry : entries) tags += entry.group.paths[0];
    return tags;
}

TEST(RecordOrderTest, InsertsInStartOrderKeepingArrivalOrderOfEqualStarts) {
    struct Case {
        const char* name;
        std::vector<RecordFileEntry> arrivals;
        const char* expected;
    };
    // In the third case x comes first, a goes before it, y behind x because they start together, z
    // at the end, and w behind y but ahead of z, which gives "axywz".
    const Case cases[] = {
        {"into an empty list", {Entry(10, 0, 0, "a")}, "a"},
        {"out of order", {Entry(12, 0, 0, "c"), Entry(10, 0, 0, "a"), Entry(11, 0, 0, "b")}, "abc"},
        {"equal starts after and before others",
         {Entry(11, 0, 0, "x"), Entry(10, 0, 0, "a"), Entry(11, 0, 0, "y"), Entry(12, 0, 0, "z"),
          Entry(11, 0, 0, "w")},
         "axywz"},
        // Starts compare to the second: milliseconds do not reorder.
        {"same second", {Entry(10, 0, 0, "p", 900), Entry(10, 0, 0, "q", 100)}, "pq"},
    };
    for (const Case& c : cases) {
        std::vector<RecordFileEntry> entries;
        // Entries go in one at a time, since each insertion relies on the list already being in
        // order.
        for (const RecordFileEntry& arrival : c.arrivals) InsertByStartTime(entries, arrival);
        EXPECT_EQ(Tags(entries), c.expected) << c.name;
    }
}

}  // namespace
