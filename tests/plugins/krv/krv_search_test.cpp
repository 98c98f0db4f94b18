// avsrc_krv's searches and checks over folders of .krv recordings.
#include <sys/stat.h>

#include <cstring>

#include <gtest/gtest.h>

#include "plugins/krv/file_search_krv.h"
#include "tests/plugins/krv/krv_test_support.h"

namespace {

using namespace krvtest;

// The part of a group that the cases compare: names[i] and channels[i] describe the same entry.
// The defaulted equality lets a whole list of groups be checked with one EXPECT_EQ, order
// included.
struct GroupShape {
    std::vector<std::string> names;
    std::vector<int> channels;
    bool operator==(const GroupShape&) const = default;
};

// Reduces each reported group to what a case can spell out beforehand. The folder part of a path
// ends in a random suffix, so only the text after the last slash is kept; a path without a slash
// is kept whole.
std::vector<GroupShape> Shapes(const std::vector<ZIDERO_FILE_GROUP>& groups) {
    std::vector<GroupShape> shapes;
    for (const ZIDERO_FILE_GROUP& group : groups) {
        GroupShape shape;
        for (uint32_t i = 0; i < group.count; ++i) {
            const char* slash = strrchr(group.paths[i], '/');
            shape.names.push_back(slash ? slash + 1 : group.paths[i]);
            shape.channels.push_back(group.channel[i]);
        }
        shapes.push_back(shape);
    }
    return shapes;
}

// The mask is read as hexadecimal, so "0F" is 15 and "10" is 16. Text that does not begin with a
// hex digit makes std::stoul throw.
unsigned MaskOf(const std::string& mask) { return static_cast<unsigned>(std::stoul(mask, nullptr, 16)); }

void Build(const std::string& folder, const std::string& clock, const std::string& mask, char alarm = 'N') {
    // Mask 00 would plan a file without channels, so such a file is built with channel 0 while its
    // name still says 00. A search that reports no group for it has therefore gone by the name,
    // not by the contents.
    krvfixtures::BuildKrvRecording(folder + KrvName(clock, mask, alarm), PlanForMask(MaskOf(mask) ? MaskOf(mask) : 1));
}

// A name such as H20240115-110000N00003.krv has 26 characters. Without the last ten, which hold
// the alarm letter, the three zeros, the mask and the extension, H20240115-110000 is left, so
// files of one second share a group whatever their masks are.
TEST(KrvSearch, FilesGroupByTheirNamesButTheLastTenCharacters) {
    const std::string a = KrvName("100000", "0F"), b = KrvName("110000", "03"), c = KrvName("110000", "0C", 'N'),
                      d = KrvName("120000", "03"), e = KrvName("120001", "0C"), f = KrvName("130000", "00");
    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::vector<GroupShape> groups;
    };
    const Case cases[] = {
        {"mask 0F: one group of four", {a}, {{{a, a, a, a}, {0, 1, 2, 3}}}},
        {"03 and 0C at one time: one group", {b, c}, {{{b, b, c, c}, {0, 1, 2, 3}}}},
        {"03 and 0C at two times: two groups", {d, e}, {{{d, d}, {0, 1}}, {{e, e}, {2, 3}}}},
        {"mask 00: none", {f}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::string folder = FreshFolder("groups");
        for (const std::string& name : k.files) {
            // These offsets follow KrvName's layout: "H20240115-" takes 0 to 9, the clock 10 to
            // 15, the alarm letter 16, the zeros 17 to 19 and the mask 20 and 21. A change to that
            // layout has to be made here too.
            const std::string clock = name.substr(10, 6), mask = name.substr(20, 2);
            Build(folder, clock, mask);
        }
        const auto groups = Groups(Module().ZIDERO_SearchFile, folder);
        EXPECT_EQ(Shapes(groups), k.groups);
        for (const ZIDERO_FILE_GROUP& group : groups) {
            EXPECT_EQ(group.start.wYear, 2024);
            // The first file's hour serves for all groups of a case, because the files of each
            // case lie within the same hour.
            EXPECT_EQ(group.start.wHour, std::stoi(k.files[0].substr(10, 2)));
            // PlanForMask gives each channel 30 pictures by default, and at 40 ms each that makes
            // 1200 ms.
            EXPECT_EQ(group.durationMs, 30u * 40u);
            EXPECT_EQ(group.alarmFlag, 0u);
            EXPECT_EQ(group.ioNames.count, 8u);
            EXPECT_STREQ(group.ioNames.names[7], "Input 8");
        }
    }
}

TEST(KrvSearch, AnAlarmFileMarksItsGroupAndTheMatchSearchFindsTheOneGroup) {
    const std::string folder = FreshFolder("match");
    Build(folder, "100000", "03", 'A');
    Build(folder, "100000", "0C", 'A');
    Build(folder, "110000", "01");
    const auto all = Groups(Module().ZIDERO_SearchFile, folder);
    // This has to be an ASSERT, since the next lines index both groups.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].alarmFlag, 1u);
    EXPECT_EQ(all[1].alarmFlag, 0u);

    struct Case {
        std::string path;
        int result;
        size_t groups;
        uint32_t count;
    };
    // Either file of the 100000 pair leads to the same group of four: mask 03 gives two channels
    // and 0C the other two. The last two paths were never built, one with a well-formed name and
    // one without, and both give result 1 and no group.
    const Case cases[] = {
        {folder + KrvName("100000", "0C", 'A'), 0, 1, 4},
        {folder + KrvName("100000", "03", 'A'), 0, 1, 4},
        {folder + KrvName("110000", "01"), 0, 1, 1},
        {folder + KrvName("120000", "01"), 1, 0, 0},
        {folder + "not-a-recording.krv", 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        int result = -1;
        const auto groups = Groups(Module().ZIDERO_SearchMatchFile, c.path, &result);
        EXPECT_EQ(result, c.result);
        ASSERT_EQ(groups.size(), c.groups);
        if (!groups.empty()) {
            EXPECT_EQ(groups[0].count, c.count);
        }
    }
}

TEST(KrvSearch, ChecksCopyTheDeviceTextsAndFlags) {
    const std::string root = FreshFolder("check");
    // The recording lies one level down, in a folder named after its date. CheckFolder is given
    // only the root and has to find it from there, while CheckFile is given the full path.
    const std::string day = root + "2024-01-15/";
    ASSERT_EQ(mkdir(day.c_str(), 0700), 0);
    Build(day, "100000", "06");
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "folder" : "file");
        // Both structures are made anew and zeroed in each pass, so texts left by the file check
        // cannot satisfy the folder check.
        ZIDERO_TERMINAL_INFO terminal{};
        ZIDERO_IO_NAME names{};
        const int result = folder ? Module().ZIDERO_CheckFolder(root.c_str(), nullptr, 0, 0, &terminal, &names)
                                  : Module().ZIDERO_CheckFile((day + KrvName("100000", "06")).c_str(), nullptr, 0,
                                                              0, &terminal, &names);
        EXPECT_EQ(result, 0);
        EXPECT_STREQ(terminal.texts[0], "");
        EXPECT_STREQ(terminal.texts[1], "KRV-DEVICE-20");
        EXPECT_STREQ(terminal.texts[2], "");
        EXPECT_STREQ(terminal.texts[3], "TERMINAL-60");
        EXPECT_STREQ(terminal.text5, "PLATE-80");
        EXPECT_EQ(terminal.deviceFlags, 0x5A);
        EXPECT_STREQ(names.names[0], "Input 1");
    }
    // Neither path exists: the first has no recording's name, the second differs from the built
    // file only in its mask, 01 instead of 06.
    ZIDERO_TERMINAL_INFO terminal{};
    ZIDERO_IO_NAME names{};
    EXPECT_EQ(Module().ZIDERO_CheckFile((day + "nothing.krv").c_str(), nullptr, 0, 0, &terminal, &names), 1);
    EXPECT_EQ(Module().ZIDERO_CheckFile((day + KrvName("100000", "01")).c_str(), nullptr, 0, 0, &terminal, &names),
              1);
}

// The search by the names' times takes at most four files a slot.
class NameTimeSearch : public CFileSearchKrv {
public:
    using CFileSearchKrv::SearchFileByNameTime;
};

TEST(KrvSearch, TheSearchByNameTimesTakesFourFilesASlot) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;  // clock, mask
        std::vector<size_t> groupSizes;
    };
    // In the second case 100005 is only two seconds after 100003 but five after 100000, and it
    // still gets a group of its own, so the gap to the previous file is not what decides. The
    // third case shows that a group's count is of channels: one file with mask 0F gives 4.
    const Case cases[] = {
        {"six channels at one time", {{"100000", "01"}, {"100000", "02"}, {"100000", "04"}, {"100000", "08"},
                                       {"100000", "10"}, {"100000", "20"}}, {4, 2}},
        {"three seconds apart join, five do not", {{"100000", "01"}, {"100003", "02"}, {"100005", "04"}}, {2, 1}},
        {"one file of four channels", {{"100000", "0F"}}, {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = FreshFolder("nametime");
        for (const auto& [clock, mask] : c.files) Build(folder, clock, mask);
        // This calls the search class directly and not through the module's exports; the derived
        // class is there to make the method callable from a test.
        NameTimeSearch search;
        std::vector<ZIDERO_FILE_GROUP> groups;
        // The lambda captures nothing, which is what lets it pass as a plain callback pointer. The
        // vector reaches it through the user argument instead.
        search.SearchFileByNameTime(
            folder.c_str(), &groups,
            [](const ZIDERO_FILE_GROUP* group, void* user) {
                static_cast<std::vector<ZIDERO_FILE_GROUP>*>(user)->push_back(*group);
            });
        std::vector<size_t> sizes;
        for (const auto& group : groups) sizes.push_back(group.count);
        EXPECT_EQ(sizes, c.groupSizes);
    }
}

}  // namespace
