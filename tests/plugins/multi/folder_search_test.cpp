// Day, file, match and check searches through the module over a recorder
// folder tree built at test time: day and other folders, four channels of
// several slots, a slot differing only in its alarm flag, unfinished files,
// and a file whose name follows no rule.
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/plugins/multi/multi_test_support.h"
#include "tests/support/test_time.h"

namespace multitest {
namespace {

using multifixture::RecorderAsfBuilder;
using multifixture::RecorderHeaderSpec;
using testsupport::MakeSystemTime;
using testsupport::SystemTimeText;

// "H20160305-HHMMSSP1<flag><channel>10.264", channel 1-based.
std::string SlotName(const char* time, char flag, int channel) {
    // The channel becomes one character after '0', so it must be 1 to 9: flag N and channel 3 at
    // 100000 give H20160305-100000P1N310.264. The date stays 5 March 2016 whatever folder the file
    // is put in.
    return std::string("H20160305-") + time + "P1" + flag + static_cast<char>('0' + channel) + "10.264";
}

// One reported group held in strings and vectors of its own, so a test can compare it after the
// search call has returned.
struct Group {
    std::vector<std::string> names;  // file names, without the folder
    std::vector<int> channels;
    std::string start;
    uint32_t durationMs = 0;
    uint32_t alarmFlag = 0;
    std::vector<std::string> ioNames;
};

// Search callback. The user pointer must be a std::vector<Group>, and groups are appended in the
// order the module reports them, which the tests rely on when they index the result.
void CollectGroup(const ZIDERO_FILE_GROUP* group, void* user) {
    Group copy;
    for (uint32_t i = 0; i < group->count; ++i) {
        const std::string path = group->paths[i];
        // Without a '/' rfind gives npos, and npos + 1 wraps to 0, so the whole path would be kept
        // as the name.
        copy.names.push_back(path.substr(path.rfind('/') + 1));
        copy.channels.push_back(group->channel[i]);
    }
    copy.start = SystemTimeText(group->start);
    copy.durationMs = group->durationMs;
    copy.alarmFlag = group->alarmFlag;
    // Stops at 16 entries whatever count the module reports.
    for (uint32_t i = 0; i < group->ioNames.count && i < 16; ++i) copy.ioNames.push_back(group->ioNames.names[i]);
    static_cast<std::vector<Group>*>(user)->push_back(copy);
}

// Puts the H.264 start code 00 00 00 01 before a run of the seed byte. The size must be at least
// 4, since the first four bytes are written without a check.
std::vector<uint8_t> Filler(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size, seed);
    bytes[0] = bytes[1] = bytes[2] = 0;
    bytes[3] = 1;
    return bytes;
}

// Frames of 20,000 bytes: `count` of them make an unfinished file of about
// count x 20 KB, less the last block that was never written.
RecorderAsfBuilder Unfinished(int count) {
    RecorderAsfBuilder builder;
    RecorderHeaderSpec header;
    // With no start in the header, the start expected of the 10:04:00 group can come only from the
    // file name.
    header.start.reset();
    builder.Header(header);
    // Pictures are 40 ms apart and each tenth one, from the first on, is a key frame.
    for (int i = 0; i < count; ++i) builder.Video(40 * i, Filler(20000, static_cast<uint8_t>(i)), i % 10 == 0);
    return builder.Unfinished();
}

// The tree is built once for the suite and the tests only read it. A test that needs files of its
// own makes another folder, so the counts and orders expected of root_ and day_ hold in whatever
// order the tests run.
class FolderSearchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root_ = FreshFolder("search_root");
        day_ = root_ + "2016-03-05/";
        // Only the first two are expected from the day search. The others are an unpadded date, a
        // well-formed date in 2051 and a name that is no date.
        for (const char* folder : {"2016-03-05", "2016-03-06", "2016-3-7", "2051-01-01", "misc"})
            ASSERT_EQ(mkdir((root_ + folder).c_str(), 0700), 0);

        // 10:00:00 normal on four channels, the fourth longer and with other input names.
        for (int channel = 1; channel <= 4; ++channel) {
            // The fourth channel differs in length and input names, which lets the file search
            // test see which file of a group supplies each value: the duration comes from the
            // longest file, the names from the last.
            RecorderHeaderSpec header = Header("10:00:00", channel);
            header.inputNames = channel == 4 ? std::vector<std::string>{"FOURTH"} : std::vector<std::string>{"FIRST"};
            Write(day_ + SlotName("100000", 'N', channel), Recording(channel == 4 ? 50 : 25, header));
        }
        // The same slot with the alarm flag, on two channels.
        for (int channel = 1; channel <= 2; ++channel)
            Write(day_ + SlotName("100000", 'A', channel), Recording(25, Header("10:00:00", channel)));
        // 10:01:00 alarm and 10:02:00 normal; the second without a start time in its header.
        for (int channel = 1; channel <= 4; ++channel) {
            Write(day_ + SlotName("100100", 'A', channel), Recording(25, Header("10:01:00", channel)));
            RecorderHeaderSpec header;
            // Leaves the name as the only source for the start, so the group must still report
            // 10:02:00.
            header.start.reset();
            Write(day_ + SlotName("100200", 'N', channel), Recording(25, header));
        }
        // Unfinished: 10:03:00 small files only; 10:04:00 one large and one small.
        Write(day_ + SlotName("100300", 'N', 1), Unfinished(22));
        Write(day_ + SlotName("100300", 'N', 2), Unfinished(22));
        // 40 frames carry 800,000 bytes of pictures and 22 carry 440,000, on either side of the
        // 512,000 byte limit that the file search test asserts.
        Write(day_ + SlotName("100400", 'N', 1), Unfinished(40));
        Write(day_ + SlotName("100400", 'N', 2), Unfinished(22));
        // Listed by the pattern, but no recording name.
        WriteBytes(day_ + "readme-1.264", std::vector<uint8_t>(10, 'x'));
        // This folder and misc both hold a well-formed recording name, so the day search can tell
        // them apart only by the folder's own name.
        Write(root_ + "2016-03-06/" + SlotName("090000", 'N', 1), Recording(25));
        Write(root_ + "misc/" + SlotName("090000", 'N', 1), Recording(25));
    }

    // The date is fixed and the time is read from text such as 10:01:00. The first device text
    // names the channel, CAM4 for channel 4, so the check tests can tell whose header they were
    // given.
    static RecorderHeaderSpec Header(const char* time, int channel) {
        RecorderHeaderSpec header;
        int hour = 0, minute = 0, second = 0;
        sscanf(time, "%d:%d:%d", &hour, &minute, &second);
        header.start = MakeSystemTime(2016, 3, 5, hour, minute, second);
        header.deviceTexts[0] = "CAM" + std::to_string(channel);
        return header;
    }

    static void Write(const std::string& path, const RecorderAsfBuilder& builder) {
        std::string error;
        // A failed assertion leaves only this function, so the setup goes on to write the
        // remaining files.
        ASSERT_TRUE(builder.Write(path, &error)) << path << ": " << error;
    }

    static std::string root_;
    static std::string day_;
};

std::string FolderSearchTest::root_;
std::string FolderSearchTest::day_;

TEST_F(FolderSearchTest, DaysAreTheDayFoldersOfTheRoot) {
    std::vector<std::string> days;
    // The lambda captures nothing, so it converts to the plain function pointer the export takes;
    // the vector travels through the user pointer instead.
    const auto collect = [](const ZIDERO_DAY_INFO* day, void* user) {
        char text[300];
        // Numbers are printed without padding, so folder 2016-03-05 appears as 2016-3-5 in front
        // of its path, which ends in '/'.
        snprintf(text, sizeof text, "%d-%d-%d %s", day->year, day->month, day->day, day->path);
        static_cast<std::vector<std::string>*>(user)->push_back(text);
    };
    EXPECT_EQ(Module().ZIDERO_SearchDay(root_.c_str(), &days, collect), 0);
    EXPECT_EQ(days,
              (std::vector<std::string>{"2016-3-5 " + root_ + "2016-03-05/", "2016-3-6 " + root_ + "2016-03-06/"}));
}

TEST_F(FolderSearchTest, FileSearchGroupsTheChannelsOfEachSlotInListingOrder) {
    std::vector<Group> groups;
    EXPECT_EQ(Module().ZIDERO_SearchFile(day_.c_str(), &groups, CollectGroup), 0);
    // Ten o'clock gives two groups, one for each flag, and 10:01, 10:02 and 10:04 give one each.
    // The small unfinished files of 10:03 and readme-1.264 give none.
    ASSERT_EQ(groups.size(), 5u);

    const auto names = [](const char* time, char flag, std::vector<int> channels) {
        std::vector<std::string> out;
        for (const int channel : channels) out.push_back(SlotName(time, flag, channel));
        return out;
    };
    // 'A' sorts before 'N', so the alarm files of a slot come ahead of its normal ones. Channels 1
    // and 2 in the names are reported as 0 and 1.
    EXPECT_EQ(groups[0].names, names("100000", 'A', {1, 2}));
    EXPECT_EQ(groups[0].channels, (std::vector<int>{0, 1}));
    EXPECT_EQ(groups[0].alarmFlag, 1u);
    // 25 pictures are reported as 2000 ms; the 50 pictures of the fourth normal file make the next
    // group 3000 ms.
    EXPECT_EQ(groups[0].durationMs, 2000u);

    EXPECT_EQ(groups[1].names, names("100000", 'N', {1, 2, 3, 4}));
    EXPECT_EQ(groups[1].channels, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(groups[1].alarmFlag, 0u);
    EXPECT_EQ(groups[1].start, SystemTimeText(MakeSystemTime(2016, 3, 5, 10, 0, 0)));
    EXPECT_EQ(groups[1].durationMs, 3000u);  // the longest file
    // The header was given a single name, yet eight entries are reported, with the given one
    // first.
    EXPECT_EQ(groups[1].ioNames.size(), 8u);  // the last file's
    EXPECT_EQ(groups[1].ioNames[0], "FOURTH");

    EXPECT_EQ(groups[2].names, names("100100", 'A', {1, 2, 3, 4}));
    EXPECT_EQ(groups[2].alarmFlag, 1u);
    EXPECT_EQ(groups[2].start, SystemTimeText(MakeSystemTime(2016, 3, 5, 10, 1, 0)));

    // No start in the header: the name's time.
    EXPECT_EQ(groups[3].names, names("100200", 'N', {1, 2, 3, 4}));
    EXPECT_EQ(groups[3].start, SystemTimeText(MakeSystemTime(2016, 3, 5, 10, 2, 0)));
    // These headers were built without input names.
    EXPECT_TRUE(groups[3].ioNames.empty());

    // 10:03:00 holds only unfinished files of at most 512,000 bytes: no group.
    ASSERT_LE(FileSize(day_ + SlotName("100300", 'N', 1)), 512000u);
    // Guards the fixture: if the builder's output changed size, the two slots could fall on the
    // same side of the limit and the group check below would prove nothing.
    ASSERT_GT(FileSize(day_ + SlotName("100400", 'N', 1)), 512000u);
    // The limit works per file: the small unfinished file of channel 2 is left out while its large
    // partner still forms a group.
    EXPECT_EQ(groups[4].names, names("100400", 'N', {1}));
    EXPECT_EQ(groups[4].channels, (std::vector<int>{0}));
    // An unfinished file is listed with no duration, and its start is taken from the name.
    EXPECT_EQ(groups[4].durationMs, 0u);
    EXPECT_EQ(groups[4].start, SystemTimeText(MakeSystemTime(2016, 3, 5, 10, 4, 0)));
}

TEST_F(FolderSearchTest, MatchSearchFindsTheSlotsOfTheSameTimeWithEitherFlag) {
    std::vector<Group> groups;
    // Any file of the slot can serve as the key. This one is a normal file of channel 3, yet the
    // alarm group comes back too, although it has no channel 3.
    const std::string path = day_ + SlotName("100000", 'N', 3);
    EXPECT_EQ(Module().ZIDERO_SearchMatchFile(path.c_str(), &groups, CollectGroup), 0);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].names.size(), 2u);
    EXPECT_EQ(groups[0].alarmFlag, 1u);
    EXPECT_EQ(groups[1].names.size(), 4u);
    EXPECT_EQ(groups[1].alarmFlag, 0u);

    EXPECT_EQ(Module().ZIDERO_SearchMatchFile((day_ + "readme-1.264").c_str(), &groups, CollectGroup), 1);
    // A well-formed name fails as well when the folder holds no file of that time.
    EXPECT_EQ(Module().ZIDERO_SearchMatchFile((day_ + SlotName("235959", 'N', 1)).c_str(), &groups, CollectGroup),
              1);
    // CollectGroup only appends, so an unchanged size shows that neither failed search reported a
    // group.
    EXPECT_EQ(groups.size(), 2u);
}

TEST_F(FolderSearchTest, ALongNameIsASlotOfItsOwn) {
    const std::string folder = FreshFolder("long_names");
    // The name has 50 characters: 16 for date, time and underscores, 30 of filler and 4 for the
    // extension. It carries neither channel nor flag, so channel 0 and no alarm are expected.
    const std::string path = folder + "20160305_101500_" + std::string(30, 'x') + ".264";
    Write(path, Recording(25));
    std::vector<Group> groups;
    EXPECT_EQ(Module().ZIDERO_SearchMatchFile(path.c_str(), &groups, CollectGroup), 0);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].channels, (std::vector<int>{0}));
    EXPECT_EQ(groups[0].alarmFlag, 0u);
}

TEST_F(FolderSearchTest, ChecksGiveTheDeviceTextsOfTheFirstFileThatOpens) {
    ZIDERO_TERMINAL_INFO terminal{};
    ZIDERO_IO_NAME names{};
    const std::string path = day_ + SlotName("100000", 'N', 4);
    EXPECT_EQ(Module().ZIDERO_CheckFile(path.c_str(), nullptr, 0, 1, &terminal, &names), 0);
    EXPECT_STREQ(terminal.texts[0], "CAM4");
    EXPECT_STREQ(names.names[0], "FOURTH");
    // Result 1 stands for a file that cannot be opened as a recording, as against 2 for a key that
    // is missing or wrong.
    EXPECT_EQ(Module().ZIDERO_CheckFile((day_ + "readme-1.264").c_str(), nullptr, 0, 1, &terminal, &names), 1);

    // The root holds no recording itself: its first day folder's first file.
    memset(&terminal, 0, sizeof terminal);
    EXPECT_EQ(Module().ZIDERO_CheckFolder(root_.c_str(), nullptr, 0, 1, &terminal, &names), 0);
    EXPECT_STREQ(terminal.texts[0], "CAM1");

    // A protected file without its key.
    const std::string folder = FreshFolder("protected");
    RecorderHeaderSpec header;
    header.key = "k3y";
    Write(folder + SlotName("120000", 'N', 1), Recording(10, header));
    const std::string protectedPath = folder + SlotName("120000", 'N', 1);
    EXPECT_EQ(Module().ZIDERO_CheckFile(protectedPath.c_str(), nullptr, 0, 1, &terminal, &names), 2);
    // With the key check switched off the same file passes without any key.
    EXPECT_EQ(Module().ZIDERO_CheckFile(protectedPath.c_str(), nullptr, 0, 0, &terminal, &names), 0);
    EXPECT_EQ(Module().ZIDERO_CheckFolder(folder.c_str(), nullptr, 0, 1, &terminal, &names), 2);
}

}  // namespace
}  // namespace multitest
