// The built-in account's initial password lives in the delivered settings
// file only: no source, test or other file of the tree holds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/core/profile.h"

namespace {

namespace fs = std::filesystem;

TEST(BuiltInPasswordScanTest, OnlyTheDeliveredSettingsHoldTheInitialPassword) {
    const fs::path root = CORVANE_SOURCE_DIR;
    const fs::path delivered = root / "resources/Player.ini";
    const std::optional<std::wstring> value =
        core::ReadProfileString(delivered.string(), L"PASSWORD", L"ADMIN_INITIAL");
    ASSERT_TRUE(value);
    ASSERT_EQ(value->size(), 6u);
    ASSERT_TRUE(std::all_of(value->begin(), value->end(),
                            [](wchar_t c) { return c >= L'0' && c <= L'9'; }));
    const std::string digits(value->begin(), value->end());

    size_t scanned = 0;
    for (const auto& top : fs::directory_iterator(root)) {
        const std::string name = top.path().filename().string();
        // Build folders hold copies of the delivered file; .git its history.
        if (name == ".git" || name.starts_with("build")) continue;
        const auto check = [&](const fs::path& path) {
            if (path == delivered) return;
            std::ifstream in(path, std::ios::binary);
            const std::string content{std::istreambuf_iterator<char>(in), {}};
            EXPECT_EQ(content.find(digits), std::string::npos) << path;
            ++scanned;
        };
        if (top.is_regular_file()) {
            check(top.path());
            continue;
        }
        if (!top.is_directory()) continue;
        for (const auto& entry : fs::recursive_directory_iterator(top.path()))
            if (entry.is_regular_file()) check(entry.path());
    }
    EXPECT_GT(scanned, 100u);
}

}  // namespace
