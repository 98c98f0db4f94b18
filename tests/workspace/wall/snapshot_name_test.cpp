// The proposed snapshot names: zero-padded fields, the cell counted from 1.
#include <gtest/gtest.h>

#include "tests/support/test_time.h"
#include "workspace/wall/snapshot_name.h"

namespace {

// Formats a time and a cell index into a file name: cell 0 gives _1 and cell 15 gives _16,
// unpadded, while year 999 becomes 0999. The 999 milliseconds of the first row are dropped, not
// rounded up.
TEST(SnapshotName, TimeAndCellFromOne) {
    const struct {
        SYSTEMTIME time;
        int cell;
        const char* name;
    } kCases[] = {
        {testsupport::MakeSystemTime(2026, 3, 2, 9, 4, 5, 999), 0, "2026-03-02 09-04-05_1.jpg"},
        {testsupport::MakeSystemTime(2026, 12, 31, 23, 59, 59), 15, "2026-12-31 23-59-59_16.jpg"},
        {testsupport::MakeSystemTime(999, 1, 1), 3, "0999-01-01 00-00-00_4.jpg"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(wall::SnapshotFileName(c.time, c.cell).toStdString(), c.name);
    }
}

}  // namespace
