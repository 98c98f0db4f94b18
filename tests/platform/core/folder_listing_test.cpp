/*
 * Exercises folder listing, wildcard matching, name ordering and the file-in-use check. The
 * listing tests run on real files: the fixture builds a folder, ListFolder reads it with a
 * pattern, and the tests compare names, order and metadata. Matching and ordering are tested on
 * strings alone, and the in-use tests create their own files directly below the test home. The
 * listing result has two levels: whether the folder could be read at all, and then which entries
 * matched, so tests check the result before they dereference it.
 */
#include "platform/core/folder_listing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/core/folders.h"
#include "tests/support/test_home.h"

namespace {

// Keeps the order of the entries, so a comparison with an expected list checks sorting as well as
// content.
std::vector<std::string> EntryNames(const std::vector<core::FolderEntry>& entries) {
    std::vector<std::string> names;
    for (const auto& entry : entries) names.push_back(entry.name);
    return names;
}

// A folder with files of mixed case, a hidden file, a subfolder and links.
class FolderListingTest : public ::testing::Test {
protected:
    // The folder carries the running test's name, so the tests of this fixture do not see each
    // other's files. Every file holds its own name as content, which fixes its size: README is 6
    // bytes long.
    void SetUp() override {
        folder_ = testsupport::HomeRoot() + "/listing-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // One call makes both the listing folder and its subfolder. A failed ASSERT in SetUp keeps
        // the test body from running on a half-built folder.
        ASSERT_TRUE(core::MakeFolders(folder_ + "/sub", 0700));
        for (const char* name : {"A.BMP", "b.bmp", "README", "c.txt", ".hidden", "B.bmp.bak"})
            std::ofstream(folder_ + "/" + name) << name;
        // Link targets are relative and resolve against the folder holding the link, so "sub"
        // means folder_ + "/sub". Nothing creates "missing", which leaves the third link without a
        // target.
        ASSERT_EQ(symlink("sub", (folder_ + "/to-sub").c_str()), 0);
        ASSERT_EQ(symlink("README", (folder_ + "/to-readme").c_str()), 0);
        ASSERT_EQ(symlink("missing", (folder_ + "/dangling").c_str()), 0);
    }
    void TearDown() override { testsupport::RemoveTree(folder_); }

    // The pointer leads into the caller's vector and is valid only while that vector lives
    // unchanged. An absent name gives nullptr, so callers assert on the pointer before reading
    // fields.
    const core::FolderEntry* Find(const std::vector<core::FolderEntry>& entries,
                                  const std::string& name) {
        for (const auto& entry : entries)
            if (entry.name == name) return &entry;
        return nullptr;
    }

    std::string folder_;
};

TEST_F(FolderListingTest, PatternsMatchCaseInsensitivelyAndStarDotStarMatchesAll) {
    const auto bitmaps = core::ListFolder(folder_, "*.bmp");
    ASSERT_TRUE(bitmaps);
    // The pattern has to cover the whole name: "B.bmp.bak" contains ".bmp" but goes on after it,
    // so it is left out.
    EXPECT_EQ(EntryNames(*bitmaps), (std::vector<std::string>{"A.BMP", "b.bmp"}));

    const auto all = core::ListFolder(folder_, "*.*");
    ASSERT_TRUE(all);
    // The order ignores case, so README sorts between "dangling" and "sub", and "b.bmp" comes
    // before "B.bmp.bak" as its prefix. Hidden files and the dangling link are listed, while "."
    // and ".." are not.
    EXPECT_EQ(EntryNames(*all),
              (std::vector<std::string>{".hidden", "A.BMP", "b.bmp", "B.bmp.bak", "c.txt",
                                        "dangling", "README", "sub", "to-readme", "to-sub"}));
    EXPECT_EQ(EntryNames(*core::ListFolder(folder_ + "/", "*")), EntryNames(*all));
    EXPECT_EQ(EntryNames(*core::ListFolder(folder_, "readme")), (std::vector<std::string>{"README"}));
}

TEST_F(FolderListingTest, EntriesCarryKindSizeAndTime) {
    // utimensat takes the access time first and the modification time second. Only the second has
    // a fraction, so the checks below show that mtime is the one reported and that its nanoseconds
    // survive.
    const struct timespec times[2] = {{1451606400, 0}, {1451606400, 500000000}};
    ASSERT_EQ(utimensat(AT_FDCWD, (folder_ + "/README").c_str(), times, 0), 0);
    const auto entries = core::ListFolder(folder_, "*");
    ASSERT_TRUE(entries);

    const auto* readme = Find(*entries, "README");
    ASSERT_TRUE(readme);
    EXPECT_FALSE(readme->isFolder);
    EXPECT_FALSE(readme->isLink);
    EXPECT_EQ(readme->size, 6u);
    EXPECT_EQ(readme->mtime.tv_sec, 1451606400);
    EXPECT_EQ(readme->mtime.tv_nsec, 500000000);

    const auto* sub = Find(*entries, "sub");
    ASSERT_TRUE(sub);
    EXPECT_TRUE(sub->isFolder);
    EXPECT_FALSE(sub->isLink);

    // For a link, isFolder describes the target while isLink describes the entry itself, so a link
    // to a folder sets both.
    const auto* toSub = Find(*entries, "to-sub");
    ASSERT_TRUE(toSub);
    EXPECT_TRUE(toSub->isFolder);
    EXPECT_TRUE(toSub->isLink);

    const auto* toReadme = Find(*entries, "to-readme");
    ASSERT_TRUE(toReadme);
    EXPECT_FALSE(toReadme->isFolder);
    EXPECT_TRUE(toReadme->isLink);
    EXPECT_EQ(toReadme->size, 6u);

    // A link whose target is gone still gets an entry; with no target to describe, it counts as no
    // folder.
    const auto* dangling = Find(*entries, "dangling");
    ASSERT_TRUE(dangling);
    EXPECT_TRUE(dangling->isLink);
    EXPECT_FALSE(dangling->isFolder);
}

TEST_F(FolderListingTest, AFolderThatCannotBeOpenedIsNotAnEmptyListing) {
    // A missing folder, a regular file and an empty path each give a result that tests false. A
    // readable folder without a match gives a result that tests true and holds an empty list.
    EXPECT_FALSE(core::ListFolder(folder_ + "/missing", "*"));
    EXPECT_FALSE(core::ListFolder(folder_ + "/README", "*"));
    EXPECT_FALSE(core::ListFolder("", "*"));
    const auto none = core::ListFolder(folder_, "*.xyz");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

TEST(WildcardMatch, WindowsRules) {
    const struct {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"*.BMP", "a.bmp", true},
        {"*.bmp", "a.bmp.bak", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"?.bmp", "ab.bmp", false},
        {"*.*", "README", true},
        {"*.*", ".hidden", true},
        {"abc.*", "abc", true},
        {"abc.*", "ABC.log", true},
        {"abc.*", "abcd", false},
        {"*a*b", "xxaYYb", true},
        {"*a*b", "xxaYYbc", false},
        {"**", "", true},
        {"", "", true},
        {"", "a", false},
        {"ch?_*.dat", "CH1_20160101.DAT", true},
        // '?' stands for one character, however many bytes it takes.
        {"\xE5\xBD\x95?.avi", "\xE5\xBD\x95\xE5\x83\x8F.avi", true},
        {"??.avi", "\xE5\xBD\x95\xE5\x83\x8F.avi", true},
        {"?.avi", "\xE5\xBD\x95\xE5\x83\x8F.avi", false},
        {"*?.avi", "\xE5\xBD\x95.avi", true},
        {"*??.avi", "\xE5\xBD\x95.avi", false},
        // Only ASCII letters fold.
        {"\xC3\xA9", "\xC3\x89", false},
        {"a*a*a*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(core::WildcardMatch(c.pattern, c.name), c.matches)
            << "'" << c.pattern << "' on '" << c.name << "'";
}

// Only the sign of the result counts. The underscore row pins the folding direction: '_' is 0x5F,
// between 'Z' (0x5A) and 'z' (0x7A), so folding to upper case would reverse that result.
TEST(CompareNamesFolded, FoldsAsciiAndOrdersPrefixesFirst) {
    EXPECT_EQ(core::CompareNamesFolded("Readme", "README"), 0);
    EXPECT_LT(core::CompareNamesFolded("a", "B"), 0);
    EXPECT_GT(core::CompareNamesFolded("b", "A"), 0);
    EXPECT_LT(core::CompareNamesFolded("ab", "ABC"), 0);
    // Folding to lower case, as _stricmp does, puts '_' before every letter.
    EXPECT_GT(core::CompareNamesFolded("Z", "_"), 0);
}

TEST(IsFileInUse, ALockHeldElsewhereMarksTheFile) {
    const std::string path = testsupport::HomeRoot() + "/in-use.log";
    // The temporary stream is destroyed at the end of the statement, so the file is written and
    // closed before the first check.
    std::ofstream(path) << "line";
    EXPECT_FALSE(core::IsFileInUse(path));

    const int holder = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    // An flock lock belongs to the open file description, not to the process, so a separate open
    // of the same file can meet it even within this test. A shared lock is already enough to count
    // as in use.
    ASSERT_EQ(flock(holder, LOCK_SH), 0);
    EXPECT_TRUE(core::IsFileInUse(path));
    // This is the only descriptor for that open file, so closing it releases the lock and the next
    // check must report the file as free.
    close(holder);
    EXPECT_FALSE(core::IsFileInUse(path));

    // A path that does not exist and a folder both count as not in use.
    EXPECT_FALSE(core::IsFileInUse(path + ".missing"));
    EXPECT_FALSE(core::IsFileInUse(testsupport::HomeRoot()));
}

// A blocking open of a FIFO for reading or writing alone waits for the other end. Nobody opens it
// here, so a check that opened it that way would hang this test instead of failing it.
TEST(IsFileInUse, AFifoDoesNotBlock) {
    const std::string path = testsupport::HomeRoot() + "/in-use.fifo";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    EXPECT_FALSE(core::IsFileInUse(path));
}

}  // namespace
