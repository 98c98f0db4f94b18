/*
 * Runs the temp path maker and the temp bitmap cleanup against a real folder on disk, then checks
 * what is left there. The fixture clears that folder before and after a test, so a test begins
 * without it and gets it through the calls it makes. Expected names are built by a helper or
 * matched by pattern, while file modes and file types are read back with stat and lstat.
 */
#include "foundation/helpers/temp_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/codec.h"
#include "platform/core/folders.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"
#include "tests/support/utf8_text.h"

namespace {

using testsupport::Exists;

// Built without calling the code under test, so the folder can be named without being created. The
// trailing slash is part of the value: callers append names to it and cut it off where they need
// the bare path.
std::string TempFilesFolder() { return core::CacheDir() + "Temp/"; }

using testsupport::Narrow;

void Touch(const std::string& path) { std::ofstream(path, std::ios::binary) << "x"; }

// Upper-case hex without leading zeros: stem "img", number 0x1A and suffix ".bmp" give
// "img1A.TMP.bmp".
std::string HexName(const std::string& stem, unsigned number, const std::string& suffix) {
    char hex[16];
    std::snprintf(hex, sizeof(hex), "%X", number);
    return stem + hex + ".TMP" + suffix;
}

class TempFilesTest : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear() {
        testsupport::RemoveTree(TempFilesFolder());
        // One test leaves a regular file in place of the folder. The slash is cut because a path
        // ending in one cannot name a regular file.
        unlink(TempFilesFolder().substr(0, TempFilesFolder().size() - 1).c_str());
    }
};

TEST_F(TempFilesTest, NamesFollowTheWindowsRuleAndNoFileIsLeft) {
    struct Case {
        std::wstring prefix;
        std::wstring suffix;
        const char* pattern;  // the name in the folder
    };
    const Case cases[] = {
        {L"preview", L".bmp", "pre[0-9A-F]{1,4}\\.TMP\\.bmp"},
        {L"lumbra", L".bmp", "lum[0-9A-F]{1,4}\\.TMP\\.bmp"},
        {L"a", L"", "a[0-9A-F]{1,4}\\.TMP"},
        {L"", L".x", "[0-9A-F]{1,4}\\.TMP\\.x"},
        // Characters, not bytes, of the prefix.
        {L"\u65e5\u672c\u8a9e\u6587", L".bmp", "\u65e5\u672c\u8a9e[0-9A-F]{1,4}\\.TMP\\.bmp"},
    };
    for (const Case& c : cases) {
        const std::string path = Narrow(MakeTempFilePath(c.prefix, c.suffix));
        // rfind limited to position 0 can match only at the start, so this is a prefix test; the
        // substr below depends on it.
        ASSERT_EQ(path.rfind(TempFilesFolder(), 0), 0u) << path;
        EXPECT_TRUE(std::regex_match(path.substr(TempFilesFolder().size()), std::regex(c.pattern)))
            << path;
        EXPECT_FALSE(Exists(path)) << path;
        // Cutting the suffix gives the bare name: "pre1A.TMP.bmp" becomes "pre1A.TMP".
        EXPECT_FALSE(Exists(path.substr(0, path.size() - Narrow(c.suffix).size()))) << path;
    }
    struct stat folder {};
    ASSERT_EQ(stat(TempFilesFolder().c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
}

TEST_F(TempFilesTest, TwoCallsInARowGiveTwoPaths) {
    const std::wstring first = MakeTempFilePath(L"preview", L".bmp");
    const std::wstring second = MakeTempFilePath(L"preview", L".bmp");
    ASSERT_FALSE(first.empty());
    // Neither path exists on disk, so the folder cannot tell the second call that the first name
    // was given out.
    EXPECT_NE(first, second);
    EXPECT_FALSE(Exists(Narrow(first)));
    EXPECT_FALSE(Exists(Narrow(second)));
}

// Every number but one is taken, half by the bare name and half by the
// suffixed one: only the free number can be given, and none once it is taken.
TEST_F(TempFilesTest, ANameIsFreeOnlyWhenBothItsBareAndSuffixedFormsAre) {
    const std::string stem = TempFolderPath() + "img";
    ASSERT_FALSE(stem.empty());
    constexpr unsigned kFree = 0x1234;
    // Number 0 is left untaken here, so the empty result at the end also requires that 0 is not
    // handed out.
    for (unsigned number = 1; number <= 0xFFFF; ++number)
        if (number != kFree) Touch(HexName(stem, number, number % 2 ? ".bmp" : ""));

    EXPECT_EQ(Narrow(MakeTempFilePath(L"imgs", L".bmp")), HexName(stem, kFree, ".bmp"));

    Touch(HexName(stem, kFree, ".bmp"));
    EXPECT_EQ(MakeTempFilePath(L"imgs", L".bmp"), L"");
}

TEST_F(TempFilesTest, DeleteTempBitmapsRemovesOnlyBitmapFilesAndLinks) {
    const std::string folder = TempFolderPath();
    ASSERT_FALSE(folder.empty());
    const std::string outside = testsupport::HomeRoot() + "/outside.bmp";
    const std::string outsideFolder = testsupport::HomeRoot() + "/outside_folder";
    Touch(outside);
    ASSERT_TRUE(core::MakeFolders(outsideFolder, 0700));
    for (const char* name : {"a.bmp", "b.BMP", "c.Bmp", "keep.jpg", "keep.bmp.txt"})
        Touch(folder + name);
    // A directory whose name ends in .bmp must survive together with the bitmap inside it.
    ASSERT_TRUE(core::MakeFolders(folder + "sub.bmp", 0700));
    Touch(folder + "sub.bmp/inner.bmp");
    ASSERT_EQ(symlink(outside.c_str(), (folder + "link.bmp").c_str()), 0);
    ASSERT_EQ(symlink(outsideFolder.c_str(), (folder + "folderlink.bmp").c_str()), 0);

    DeleteTempBitmaps();

    for (const char* gone : {"a.bmp", "b.BMP", "c.Bmp", "link.bmp", "folderlink.bmp"})
        EXPECT_FALSE(Exists(folder + gone)) << gone;
    for (const char* kept : {"keep.jpg", "keep.bmp.txt", "sub.bmp/inner.bmp"})
        EXPECT_TRUE(Exists(folder + kept)) << kept;
    // Links named like bitmaps go, but what they point to, file or folder, stays.
    EXPECT_TRUE(Exists(outside));
    EXPECT_TRUE(Exists(outsideFolder));
}

TEST_F(TempFilesTest, DeleteTempBitmapsCreatesAMissingFolder) {
    ASSERT_FALSE(Exists(TempFilesFolder()));
    DeleteTempBitmaps();
    struct stat folder {};
    ASSERT_EQ(stat(TempFilesFolder().c_str(), &folder), 0);
    EXPECT_TRUE(S_ISDIR(folder.st_mode));
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
}

// A regular file where the folder belongs stops both, whoever runs them.
TEST_F(TempFilesTest, AFileInPlaceOfTheFolderGivesNoPathAndDeletesNothing) {
    // Without the slash, since the file has to take the folder's own name.
    const std::string blocker = TempFilesFolder().substr(0, TempFilesFolder().size() - 1);
    Touch(blocker);
    EXPECT_EQ(TempFolderPath(), "");
    EXPECT_EQ(MakeTempFilePath(L"preview", L".bmp"), L"");
    DeleteTempBitmaps();
    struct stat st {};
    ASSERT_EQ(lstat(blocker.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
}

}  // namespace
