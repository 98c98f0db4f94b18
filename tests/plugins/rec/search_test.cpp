// The module's searches over folders of record files: grouping by the time of
// day in the names, the group headers, day folders, the folder check and the
// event search that finds nothing.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/plugins/rec/rec_test_support.h"
#include "tests/support/test_files.h"
#include "tests/support/test_time.h"

namespace rectest {
namespace {

using recfixture::RecordFileBuilder;
using recfixture::RecordFileSpec;
using recfixture::RecordName;

// One reported group, copied into values of its own so that a test can look at it after the search
// has returned.
struct Group {
    std::vector<std::string> names;
    std::vector<int> channels;
    std::string start;
    uint32_t durationMs = 0;
    uint32_t alarmFlag = 0;
    std::vector<std::string> ioNames;
};

void CollectGroup(const ZIDERO_FILE_GROUP* group, void* user) {
    Group copy;
    for (uint32_t i = 0; i < group->count; ++i) {
        const std::string path = group->paths[i];
        // Either separator ends the folder part. Without one, find_last_of gives npos, and adding
        // 1 wraps to 0, which keeps the whole text.
        copy.names.push_back(path.substr(path.find_last_of("/\\") + 1));
        copy.channels.push_back(group->channel[i]);
    }
    copy.start = testsupport::SystemTimeText(group->start);
    copy.durationMs = group->durationMs;
    copy.alarmFlag = group->alarmFlag;
    // At most 16 names are taken, whatever the count says.
    for (uint32_t i = 0; i < group->ioNames.count && i < 16; ++i) copy.ioNames.push_back(group->ioNames.names[i]);
    // The user pointer has to be the vector that Search passes in, as the cast checks nothing.
    static_cast<std::vector<Group>*>(user)->push_back(copy);
}

std::vector<Group> Search(const std::string& folder) {
    std::vector<Group> groups;
    // The groups are returned right after this call, so the search has to make its callbacks
    // before it comes back and not later.
    EXPECT_EQ(Module().ZIDERO_SearchFile(folder.c_str(), &groups, CollectGroup), 0);
    return groups;
}

// A short file: 10 pictures, 0.4 s, so its length reads 0 s.
const RecordFileBuilder& ShortFile() {
    // Built once and written out under many names. The files of the grouping cases differ in
    // nothing but their names, so the names alone decide the groups.
    static const RecordFileBuilder builder([] {
        RecordFileSpec spec;
        spec.pictures = 10;
        return spec;
    }());
    return builder;
}

// Reduces the groups to their channel lists, in the order reported, which is all that the grouping
// cases compare.
std::vector<std::vector<int>> ChannelsOf(const std::vector<Group>& groups) {
    std::vector<std::vector<int>> channels;
    for (const Group& group : groups) channels.push_back(group.channels);
    return channels;
}

TEST(SearchTest, FilesGroupByTheirTimeOfDay) {
    struct Case {
        const char* name;
        std::vector<std::string> files;
        std::vector<std::vector<int>> groups;
    };
    // The digit in a name counts from 1 and the reported channel from 0, so digits 1 and 2 give
    // {0, 1}. Names up to 6 s apart join and 7 s do not: 10:00:57, 10:00:58 and 10:01:03 span 6 s
    // across the minute. Within a group the channels come in rising order, though that case writes
    // its files as 2, 1, 3. The kind letter and a channel already taken each start a group of
    // their own.
    const Case cases[] = {
        {"four at one time and a fifth 4 s later",
         {RecordName('H', 10, 0, 0, 1), RecordName('H', 10, 0, 0, 2), RecordName('H', 10, 0, 0, 3),
          RecordName('H', 10, 0, 0, 4), RecordName('H', 10, 0, 4, 5)},
         {{0, 1, 2, 3}, {4}}},
        {"6 s apart join", {RecordName('H', 10, 0, 0, 1), RecordName('H', 10, 0, 6, 2)}, {{0, 1}}},
        {"7 s apart do not", {RecordName('H', 10, 0, 0, 1), RecordName('H', 10, 0, 7, 2)}, {{0}, {1}}},
        {"6 s either way across a minute",
         {RecordName('H', 10, 0, 58, 2), RecordName('H', 10, 1, 3, 1), RecordName('H', 10, 0, 57, 3)},
         {{0, 1, 2}}},
        {"H, M and F files of one time apart",
         {RecordName('H', 10, 0, 0, 1), RecordName('M', 10, 0, 0, 2),
          RecordName('F', 10, 0, 0, 3, 0, '0', ".asf")},
         {{0}, {1}, {2}}},
        {"a channel taken twice", {RecordName('H', 10, 0, 0, 1), RecordName('H', 10, 0, 1, 1)}, {{0}, {0}}},
        {"channel digit 0 alone is not reported", {RecordName('H', 10, 0, 0, 0)}, {}},
    };
    int index = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A folder for each case, as files left from another would join its groups.
        const std::string folder = FreshFolder("group" + std::to_string(index++));
        for (const std::string& name : test.files) Write(folder, name, ShortFile());
        EXPECT_EQ(ChannelsOf(Search(folder)), test.groups);
    }
}

TEST(SearchTest, GroupHeaderComesFromTheFirstFileWithALength) {
    const std::string folder = FreshFolder("header");
    // Leaves out the start text, so the file's own start is unknown and only its name gives a
    // time.
    RecordFileSpec noStart;
    noStart.terminal.startText.reset();
    // The first two files share 10:00:00 and form one group. The other two are far enough apart in
    // time to stand alone, which makes three groups in the order of their times.
    Write(folder, RecordName('H', 10, 0, 0, 1), ShortFile());
    Write(folder, RecordName('H', 10, 0, 0, 2, 1), RecordFileBuilder());
    Write(folder, RecordName('H', 11, 30, 15, 3, 1), RecordFileBuilder(noStart));
    Write(folder, RecordName('H', 12, 0, 0, 1), ShortFile());
    const std::vector<Group> groups = Search(folder);
    ASSERT_EQ(groups.size(), 3u);
    // The 0-s file passes the header to the 2-s one, an alarm file.
    EXPECT_EQ(groups[0].channels, (std::vector<int>{0, 1}));
    // The start is the one stored in the second file, 14:05:09, and not the 10:00:00 of its name.
    EXPECT_EQ(groups[0].start, testsupport::SystemTimeText(testsupport::MakeSystemTime(2016, 6, 23, 14, 5, 9)));
    EXPECT_EQ(groups[0].durationMs, 2000u);
    EXPECT_EQ(groups[0].alarmFlag, 1u);
    EXPECT_EQ(groups[0].ioNames.size(), 8u);
    EXPECT_EQ(groups[0].ioNames[7], "IO_8");
    // Without a start text the name's time of day stands in.
    EXPECT_EQ(groups[1].start, testsupport::SystemTimeText(testsupport::MakeSystemTime(0, 0, 0, 11, 30, 15)));
    // A lone 0-s file is its own header.
    EXPECT_EQ(groups[2].durationMs, 0u);
    // The name of this file carries no alarm mark, unlike that of the file which gave the first
    // group its header.
    EXPECT_EQ(groups[2].alarmFlag, 0u);
}

TEST(SearchTest, AGroupWithAFileThatDoesNotOpenIsDropped) {
    const std::string folder = FreshFolder("dropped");
    Write(folder, RecordName('H', 10, 0, 0, 1), ShortFile());
    // The name is a valid one for channel 1, so the file is grouped by name and only opening it
    // shows that it is no record file. Its whole group then goes, together with the good file of
    // channel 0, and just the group of 11:00:00 is reported.
    testsupport::WriteFile(folder + RecordName('H', 10, 0, 0, 2), std::string(5000, 'x'));
    Write(folder, RecordName('H', 11, 0, 0, 1), ShortFile());
    EXPECT_EQ(ChannelsOf(Search(folder)), (std::vector<std::vector<int>>{{0}}));
}

void CollectDay(const ZIDERO_DAY_INFO* day, void* user) {
    static_cast<std::vector<std::string>*>(user)->push_back(day->path);
}

TEST(SearchTest, DayFoldersAndTheFolderCheck) {
    const std::string root = FreshFolder("days");
    // Two proper days, a name that is no date, and one that has the form of a date but lies before
    // 1970. The last two must not be reported as days.
    for (const char* name : {"2016-06-23", "2016-06-24", "misc", "1969-01-01"})
        ASSERT_EQ(mkdir((root + name).c_str(), 0700), 0);
    std::vector<std::string> days;
    EXPECT_EQ(Module().ZIDERO_SearchDay(root.c_str(), &days, CollectDay), 0);
    // The paths are full ones with a trailing '/', in the order of their dates.
    EXPECT_EQ(days, (std::vector<std::string>{root + "2016-06-23/", root + "2016-06-24/"}));

    RecordFileSpec texts;
    texts.terminal.text0 = "SECOND-DAY";
    // Only the second day gets a file, so the check of the root has to go on past a day that has
    // none. The changed text shows which file the answer came from.
    Write(root + "2016-06-24/", RecordName('H', 8, 0, 0, 1), RecordFileBuilder(texts));
    // A day-named link back to the root: the walk never goes round.
    ASSERT_EQ(symlink(root.c_str(), (root + "2016-06-23/2016-06-25").c_str()), 0);
    ZIDERO_TERMINAL_INFO terminal{};
    ZIDERO_IO_NAME names{};
    EXPECT_EQ(Module().ZIDERO_CheckFolder(root.c_str(), nullptr, 0, 0, &terminal, &names), 0);
    EXPECT_STREQ(terminal.texts[0], "SECOND-DAY");
    EXPECT_STREQ(names.names[0], "IO_1");
    // From inside the day the link leads up once, to the file of the next day.
    EXPECT_EQ(Module().ZIDERO_CheckFolder((root + "2016-06-23/").c_str(), nullptr, 0, 0, &terminal, &names), 0);
    // This folder has neither files nor day folders, so the check has nothing to take texts from
    // and returns 1.
    EXPECT_EQ(Module().ZIDERO_CheckFolder((root + "misc/").c_str(), nullptr, 0, 0, &terminal, &names), 1);
}

TEST(SearchTest, EventSearchFindsNothing) {
    int calls = 0;
    // The lambda captures nothing, as the export takes a plain callback; the counter travels
    // through the user pointer instead.
    const auto count = [](const ZIDERO_EVENT_INFO*, void* user) { ++*static_cast<int*>(user); };
    EXPECT_EQ(Module().ZIDERO_SearchEvent(FreshFolder("events").c_str(), &calls, count), 0);
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace rectest
