// The single conversion's output names and progress positions: pure tables,
// then a real folder for the taken names.
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/core/folders.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"
#include "tools/convert/convert_output_path.h"
#include "tools/convert/convert_progress.h"

namespace {

// A fixed date with the given time. The int parameters keep the table rows free of casts to WORD.
SYSTEMTIME ConvertClockAt(int hour, int minute, int second) {
    SYSTEMTIME time{};
    time.wYear = 2016;
    time.wMonth = 3;
    time.wDay = 5;
    time.wHour = WORD(hour);
    time.wMinute = WORD(minute);
    time.wSecond = WORD(second);
    return time;
}

TEST(ConvertOutputPathTest, TheStartTimeIsWrittenIntoTheFileNameOnly) {
    struct Case {
        const char* path;
        SYSTEMTIME start;
        SYSTEMTIME from;
        // Seconds from the recording's start to the range's start. At 0 the name keeps its time,
        // even though the first row passes a different from time.
        int offset;
        const char* expected;
    };
    // The file name's time digits are replaced by those of from. clip.264 holds no such digits and
    // just changes its extension, and in "noseparator.name.264" the last dot alone starts the
    // extension. A backslash ends the folder part as a slash does.
    const Case cases[] = {
        {"/rec/H20160305-100000P1N110.264", ConvertClockAt(10, 0, 0), ConvertClockAt(10, 0, 2), 0, "/x/H20160305-100000P1N110.mp4"},
        {"/rec/H20160305-100000P1N110.264", ConvertClockAt(10, 0, 0), ConvertClockAt(10, 0, 2), 2, "/x/H20160305-100002P1N110.mp4"},
        // The folder holds the same digits: the file's are rewritten.
        {"/rec/100000/H20160305-100000P1N110.264", ConvertClockAt(10, 0, 0), ConvertClockAt(10, 0, 5), 5,
         "/x/H20160305-100005P1N110.mp4"},
        // A start of 20:16:03 also matches the date: the time is rewritten.
        {"/rec/H20160305-201603P1N110.264", ConvertClockAt(20, 16, 3), ConvertClockAt(20, 16, 9), 6,
         "/x/H20160305-201609P1N110.mp4"},
        {"/rec/clip.264", ConvertClockAt(10, 0, 0), ConvertClockAt(10, 0, 2), 2, "/x/clip.mp4"},
        {"C:\\rec\\H20160305-100000P1N110.264", ConvertClockAt(10, 0, 0), ConvertClockAt(10, 0, 1), 1,
         "/x/H20160305-100001P1N110.mp4"},
        {"noseparator.name.264", ConvertClockAt(10, 0, 0), ConvertClockAt(10, 0, 1), 1, "/x/noseparator.name.mp4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeConvertOutputPath(c.path, c.start, c.from, c.offset, "/x/", true).toStdString(), c.expected)
            << c.path;
    // The last argument chooses the container: true gives .mp4, false .avi.
    EXPECT_EQ(MakeConvertOutputPath("/rec/a.264", ConvertClockAt(1, 0, 0), ConvertClockAt(1, 0, 0), 0, "/x/", false).toStdString(),
              "/x/a.avi");
}

TEST(ConvertOutputPathTest, EveryExistingEntryIncludingADanglingLinkIsTaken) {
    const std::string folder = testsupport::HomeRoot() + "/taken/";
    // Clears what an earlier run may have left, since a leftover file would shift the numbers
    // expected below.
    testsupport::RemoveTree(folder);
    ASSERT_TRUE(core::MakeFolders(folder, 0700));
    const QString qfolder = QString::fromStdString(folder);
    auto next = [&] {
        return MakeConvertOutputPath("/rec/x.264", ConvertClockAt(1, 0, 0), ConvertClockAt(1, 0, 0), 0, qfolder, true).toStdString();
    };
    // The link's target does not exist, so a check that follows links would call the name free and
    // the conversion would write through the link.
    ASSERT_EQ(symlink("/nonexistent/target", (folder + "x.mp4").c_str()), 0);
    EXPECT_EQ(next(), folder + "x_1.mp4");
    // With x.mp4 and x_1.mp4 both taken, the count has to go on to 2.
    testsupport::WriteFile(folder + "x_1.mp4", "taken");
    EXPECT_EQ(next(), folder + "x_2.mp4");
    testsupport::RemoveTree(folder);
}

TEST(ConvertProgressTest, PositionsAreSharesOfTheRangeHeldToTheBar) {
    struct Case {
        // The value is in milliseconds, the offset and duration in seconds.
        int valueMs, startOffset, duration, expected;
    };
    // 4000 ms in a range of 4 s from second 2 is (4000 - 2000) / 4000, or 50. Values before the
    // range give 0, values past it 100, and an empty range gives 0 instead of a division by zero.
    const Case cases[] = {
        {2000, 2, 4, 0}, {4000, 2, 4, 50}, {1000, 2, 4, 0}, {6000, 2, 4, 100}, {9000, 2, 4, 100}, {5000, 5, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvertProgressPosition(c.valueMs, c.startOffset, c.duration), c.expected)
            << c.valueMs << " in " << c.startOffset << "+" << c.duration;
}

}  // namespace
