// avsrc_h264's searches over folders of .h264 recordings.
#include <gtest/gtest.h>

#include "tests/plugins/h264/h264_test_support.h"

namespace {

using namespace h264test;

// Called once for each group found. It stores a copy, so the test does not depend on the group
// outliving the call. `user` must point to a vector of ZIDERO_FILE_GROUP.
void Collect(const ZIDERO_FILE_GROUP* group, void* user) {
    static_cast<std::vector<ZIDERO_FILE_GROUP>*>(user)->push_back(*group);
}

TEST(H264Search, FilesOfOneTimeGroupAndTheMatchTakesAtMostFour) {
    const std::string folder = FreshFolder("search");
    h264fixtures::H264Plan plan;
    plan.pictures = 20;
    for (const char channel : {'1', '2', '3', '4', '5'})
        h264fixtures::WriteH264Record(folder + h264fixtures::H264Name(channel, "101530", channel == '5' ? 'a' : '0'),
                                      plan);
    // More than an hour's difference in the name, so this file must form a second group though its
    // channel is already in the first.
    h264fixtures::WriteH264Record(folder + h264fixtures::H264Name('1', "111500"), plan);
    std::vector<ZIDERO_FILE_GROUP> groups;
    EXPECT_EQ(Module().ZIDERO_SearchFile(folder.c_str(), &groups, Collect), 0);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].count, 5u);
    // Channels count from 0 here, so '5' in the name is 4.
    EXPECT_EQ(groups[0].channel[4], 4);
    // Just channel 5's file is written with 'a'; one such file flags the whole group.
    EXPECT_EQ(groups[0].alarmFlag, 1u);
    EXPECT_EQ(groups[0].durationMs, 20u * 40u);
    EXPECT_EQ(groups[1].count, 1u);

    struct Case {
        std::string path;
        int result;
        uint32_t count;
    };
    const Case cases[] = {
        {folder + h264fixtures::H264Name('3', "101530"), 0, 4},
        {folder + h264fixtures::H264Name('1', "111502"), 0, 1},  // within 4 seconds
        {folder + h264fixtures::H264Name('1', "120000"), 1, 0},
        {folder + "nothing.h264", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<ZIDERO_FILE_GROUP> match;
        EXPECT_EQ(Module().ZIDERO_SearchMatchFile(c.path.c_str(), &match, Collect), c.result);
        // A refused path must not reach the callback at all.
        ASSERT_EQ(match.size(), c.result == 0 ? 1u : 0u);
        if (!match.empty()) {
            EXPECT_EQ(match[0].count, c.count);
        }
    }
}

}  // namespace
