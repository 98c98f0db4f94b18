// The order in which checks ask the modules, as a pure function of stems.
#include <gtest/gtest.h>

#include "outside/zentho/host/module_priority.h"

namespace {

using Stems = std::vector<std::string>;

TEST(ModulePriorityTest, SpecificFamiliesFirstThenNameOrder) {
    const struct {
        Stems stems;
        Stems expected;
    } cases[] = {
        {{"avsrc_rec", "avsrc_test2", "avsrc_multi", "avsrc_test", "avsrc_disk", "avsrc_aaa"},
         {"avsrc_disk", "avsrc_multi", "avsrc_rec", "avsrc_aaa", "avsrc_test", "avsrc_test2"}},
        {{"avsrc_rec", "avsrc_multi", "avsrc_h264", "avsrc_krv", "avsrc_disk"},
         {"avsrc_disk", "avsrc_krv", "avsrc_h264", "avsrc_multi", "avsrc_rec"}},
        // Ranked stems are recognised in any letter case; others sort folded.
        {{"avsrc_Zed", "AVSRC_MULTI", "avsrc_alpha"}, {"AVSRC_MULTI", "avsrc_alpha", "avsrc_Zed"}},
        {{}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(zentho::PriorityOrder(c.stems), c.expected);
}

TEST(ModulePriorityTest, AskedBeforeIsAStrictOrder) {
    EXPECT_TRUE(zentho::AskedBefore("avsrc_multi", "avsrc_rec"));
    EXPECT_FALSE(zentho::AskedBefore("avsrc_rec", "avsrc_multi"));
    EXPECT_FALSE(zentho::AskedBefore("avsrc_test", "avsrc_test"));
    EXPECT_TRUE(zentho::AskedBefore("avsrc_rec", "avsrc_aaa"));
}

}  // namespace
