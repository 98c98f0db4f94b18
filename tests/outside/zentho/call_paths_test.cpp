// Paths of the C interface fit their 260-byte field or are refused.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "outside/zentho/call_paths.h"

namespace {

// The separator counts towards the limit: 258 bytes plus one make 259, which leaves the last of
// the 260 for the terminator, while 259 bytes without a separator are refused. A closing slash or
// backslash is kept as it is.
TEST(CallPathsTest, FolderGetsOneSeparatorAndMustFit) {
    const std::string long258(258, 'a');
    const struct {
        std::optional<std::string> folder;
        std::optional<std::string> expected;
    } cases[] = {
        {"/rec/day", "/rec/day/"},
        {"/rec/day/", "/rec/day/"},
        {"C:\\rec\\day\\", "C:\\rec\\day\\"},
        {long258, long258 + "/"},
        {long258 + "/", long258 + "/"},
        {long258 + "a", std::nullopt},        // 259 bytes, no room for the separator
        {long258 + "a/", std::nullopt},       // 260 bytes
        {std::string(300, 'a'), std::nullopt},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // An unset folder is passed as a null pointer, so null runs through the same table.
        const char* folder = c.folder ? c.folder->c_str() : nullptr;
        EXPECT_EQ(zentho::FolderWithSeparator(folder), c.expected) << (folder ? folder : "(null)");
    }
}

TEST(CallPathsTest, PathsUpTo259BytesFit) {
    EXPECT_TRUE(zentho::PathFits(std::string(259, 'a').c_str()));
    EXPECT_FALSE(zentho::PathFits(std::string(260, 'a').c_str()));
    // Empty passes here, though FolderWithSeparator refuses it.
    EXPECT_TRUE(zentho::PathFits(""));
    EXPECT_FALSE(zentho::PathFits(nullptr));
}

}  // namespace
