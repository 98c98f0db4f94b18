// Groups of the batch list turned into tasks: which rows count, the sound
// channel, ranges across midnight and output names.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tests/support/test_home.h"
#include "tools/convert/batch_snapshot.h"

namespace {

// Builds a recording of count channel files that starts on 5 March 2016 and lasts two minutes.
ZIDERO_FILE_GROUP Entry(int count, WORD hour, WORD minute, WORD second) {
    ZIDERO_FILE_GROUP entry{};
    for (int p = 0; p < count; ++p) {
        const std::string path = "/rec/b_ch" + std::to_string(p + 1) + ".264";
        std::strcpy(entry.paths[p], path.c_str());
        // Channel numbers start at 4 so that they differ from the positions; a mix-up of the two
        // would show in the task.
        entry.channel[p] = p + 4;
    }
    entry.count = static_cast<uint32_t>(count);
    entry.start.wYear = 2016;
    entry.start.wMonth = 3;
    entry.start.wDay = 5;
    entry.start.wHour = hour;
    entry.start.wMinute = minute;
    entry.start.wSecond = second;
    entry.durationMs = 120000;
    return entry;
}

// Makes the list rows of one group. Start and end stand in each row, but the sound and format
// cells are filled in the first one alone, so a group has to take them from position 0 even when
// that row is unchecked.
std::vector<BatchRow> GroupRows(int key, int count, const std::vector<int>& checked, const std::string& start,
                           const std::string& end, const std::string& sound = "CH 1", const std::string& format = "MP4") {
    std::vector<BatchRow> rows;
    for (int p = 0; p < count; ++p) {
        BatchRow row;
        // Group key and position share one number: key 7, position 3 gives 7003.
        row.itemData = key * 1000 + p;
        row.checked = std::find(checked.begin(), checked.end(), p) != checked.end();
        row.startText = start;
        row.endText = end;
        if (p == 0) {
            row.soundText = sound;
            row.formatText = format;
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(BatchSnapshot, OnlyCheckedRowsGiveTheirOwnPositionsPathsAndChannels) {
    std::set<std::string> given;
    // Positions 1 and 3 are checked, so the channels are 1 + 4 = 5 and 3 + 4 = 7. The cells are
    // clock times while the task counts from the recording's start: 10:00:30 less 10:00:00 is
    // 30000 ms.
    const auto group = BuildBatchGroup(7, Entry(4, 10, 0, 0), GroupRows(7, 4, {1, 3}, "10:00:30", "10:01:00"), "/out/",
                                       given);
    EXPECT_TRUE(group.hasCheckedRow);
    EXPECT_EQ(group.key, 7);
    EXPECT_EQ(group.task.paths, (std::vector<std::string>{"/rec/b_ch2.264", "/rec/b_ch4.264"}));
    EXPECT_EQ(group.task.channels, (std::vector<int32_t>{5, 7}));
    EXPECT_EQ(group.task.startMs, 30000);
    EXPECT_EQ(group.task.endMs, 60000);
    EXPECT_EQ(group.task.output, "/out/b_ch1.mp4") << "named after position 0's path";

    const auto none = BuildBatchGroup(8, Entry(2, 10, 0, 0), GroupRows(8, 2, {}, "10:00:00", "10:01:00"), "/out/", given);
    EXPECT_FALSE(none.hasCheckedRow);
}

// The sound cell holds a one-based number and the task a zero-based channel, so "CH 12" gives 11.
// A missing number and 0 both give channel 0, and the word before the number does not matter.
TEST(BatchSnapshot, SoundCellsRangesAndNames) {
    const std::vector<std::pair<std::string, int>> sounds = {
        {"CH 12", 11}, {"CH 1", 0}, {"CH 0", 0}, {"CH", 0}, {"", 0}, {"Kanal 3", 2}};
    for (const auto& [text, channel] : sounds) EXPECT_EQ(SoundChannelOf(text), channel) << text;

    std::set<std::string> given;
    // 00:01:00 less 23:59:00 is -86280 seconds; a day of 86400 added makes it 120.
    const auto midnight = BuildBatchGroup(0, Entry(1, 23, 59, 0), GroupRows(0, 1, {0}, "23:59:00", "00:01:00"), "/out/",
                                          given);
    EXPECT_EQ(midnight.task.startMs, 0);
    EXPECT_EQ(midnight.task.endMs, 120000) << "a range across midnight stays positive";

    // The midnight group already holds b_ch1.mp4 in the same set, yet this one gets the plain
    // name: the extension is part of what is compared.
    const auto twice = BuildBatchGroup(1, Entry(1, 10, 0, 0), GroupRows(1, 1, {0}, "10:00:00", "10:00:10", "CH 1", "AVI"),
                                       "/out/", given);
    const auto again = BuildBatchGroup(2, Entry(1, 10, 0, 0), GroupRows(2, 1, {0}, "10:00:00", "10:00:10", "CH 1", "AVI"),
                                       "/out/", given);
    EXPECT_EQ(twice.task.output, "/out/b_ch1.avi");
    EXPECT_EQ(again.task.output, "/out/b_ch1_1.avi") << "two groups of one base name never share an output";

    // The folder has 252 characters and "b_ch1.mp4" nine more, 261 together, which is over the 259
    // bytes an output path may have.
    const auto tooLong = BuildBatchGroup(3, Entry(1, 10, 0, 0), GroupRows(3, 1, {0}, "10:00:00", "10:00:10"),
                                         "/" + std::string(250, 'f') + "/", given);
    EXPECT_TRUE(tooLong.hasCheckedRow);
    EXPECT_EQ(tooLong.task.output, "") << "left empty, which fails the group";
}

// The cells count whole seconds: an end cell at the recording's shown end
// hands on its exact length, any other end the whole second.
TEST(BatchSnapshot, AnEndAtTheRecordingsEndIsItsExactLength) {
    struct EndCase {
        uint32_t durationMs;
        const char* end;
        int endMs;
    };
    // A recording of 9600 ms from 10:00:00 shows its end as 10:00:09, so that cell means 9600,
    // while 10:00:08 means 8000. At 600 ms the start and end cells are equal and the range is
    // still 600, not 0.
    const EndCase ends[] = {
        {9600, "10:00:09", 9600}, {9600, "10:00:08", 8000}, {600, "10:00:00", 600}, {120000, "10:02:00", 120000}};
    for (const EndCase& c : ends) {
        ZIDERO_FILE_GROUP entry = Entry(1, 10, 0, 0);
        entry.durationMs = c.durationMs;
        // A new set for each case, since the cases share one base name.
        std::set<std::string> given;
        const auto group = BuildBatchGroup(0, entry, GroupRows(0, 1, {0}, "10:00:00", c.end), "/out/", given);
        EXPECT_EQ(group.task.endMs, c.endMs) << c.durationMs << " " << c.end;
    }
}

}  // namespace
