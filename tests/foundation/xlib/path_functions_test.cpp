/*
 * Checks the path helpers in two groups: functions that only cut and join text, and functions that
 * touch real files. The text cases are written once in narrow form and run through the narrow and
 * wide twins. The file tests share a fixture that builds a small tree in the test home, makes one
 * folder the program folder and maps drive Q to another. Tests put files there by full path and
 * then reach them by bare name, relative path or drive letter. The program folder and the drive
 * table outlive each test, so the fixture sets them up and undoes them every time.
 */
#include "foundation/xlib/path_functions.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/codec.h"
#include "platform/core/folder_listing.h"
#include "platform/core/folders.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"
#include "tests/support/utf8_text.h"

namespace {

using testsupport::IsFolder;
using testsupport::ModeOf;
using testsupport::ReadFile;
using testsupport::ScopedEnv;
using testsupport::WriteFile;

using testsupport::Wide;

// The wide input and expected result are made from these two, so a case is written only once.
struct PathCase {
    std::string input;
    std::string expected;
};

// Each narrow case also runs through the wide twin.
template <typename Narrow, typename WideFunction>
void CheckBoth(const std::vector<PathCase>& cases, Narrow narrow, WideFunction wide) {
    for (const PathCase& c : cases) {
        // Names the input in a failure message, since the line number is the same for every case.
        SCOPED_TRACE(c.input);
        EXPECT_EQ(narrow(c.input), c.expected);
        EXPECT_EQ(wide(Wide(c.input)), Wide(c.expected));
    }
}

// The text is changed in place and also returned, so both are compared. Either separator at the
// end counts as present, but the one added is '/': "C:\data" becomes "C:\data/". Empty text stays
// empty, as a lone '/' would mean the root folder.
TEST(PathPartsTest, AddBackslashChangesTheCallersTextOnlyWhenNeeded) {
    const std::vector<PathCase> cases = {
        {"/data", "/data/"},
        {"/data/", "/data/"},
        {"C:\\data\\", "C:\\data\\"},
        {"C:\\data", "C:\\data/"},
        {"", ""},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.input);
        std::string narrow = c.input;
        EXPECT_EQ(AddBackslashA(narrow), c.expected);
        EXPECT_EQ(narrow, c.expected);
        std::wstring wide = Wide(c.input);
        EXPECT_EQ(AddSlashW(wide), Wide(c.expected));
        EXPECT_EQ(wide, Wide(c.expected));
    }
}

// The cut comes after the last separator of either kind, and the folder part keeps that separator.
// A bare name has none, so both functions return it whole; joining the two results would then
// double the name.
TEST(PathPartsTest, FolderAndFileNameSplitAtEitherSeparator) {
    CheckBoth({{"/data/clip.264", "/data/"},
               {"C:\\data\\clip.264", "C:\\data\\"},
               {"rec\\ch1/clip.264", "rec\\ch1/"},
               {"/data/", "/data/"},
               {"clip.264", "clip.264"},
               {"", ""}},
              GetFolderPartA, GetFolderPartSlashW);
    CheckBoth({{"/data/clip.264", "clip.264"},
               {"C:\\data\\clip.264", "clip.264"},
               {"rec/ch1\\clip.264", "clip.264"},
               {"C:\\data\\", ""},
               {"clip.264", "clip.264"},
               {"", ""}},
              GetFileNamePartA, GetFileNamePartW);
}

// One trailing separator is ignored before the last component is dropped, so "/a/b/" and "/a/b"
// both give "/a/". "a/" has nothing above it and gives empty text, but "a", without any separator,
// comes back unchanged, and so does "/".
TEST(PathPartsTest, ParentFolderWithOrWithoutTrailingSeparator) {
    CheckBoth({{"/a/b/", "/a/"},
               {"/a/b", "/a/"},
               {"C:\\a\\b\\", "C:\\a\\"},
               {"C:\\a\\b", "C:\\a\\"},
               {"/a", "/"},
               {"/", "/"},
               {"a/", ""},
               {"a/b", "a/"},
               {"a", "a"},
               {"", ""}},
              GetParentFolderA, GetParentFolderSlashW);
}

// Only a '.' after the last separator counts, so the one in "/home/u/.local/state/Log" is ignored.
// A name that starts with its only '.' is all extension, as with ".hidden".
TEST(PathPartsTest, ExtensionComesFromTheLastComponentOnly) {
    const std::vector<PathCase> both = {
        {"a\\clip.264", ".264"},
        {"/rec/clip.tar.gz", ".gz"},
        {"clip", ""},
        {"/old.dir/clip", ""},
        {"C:\\old.dir\\clip", ""},
        {"/home/u/.local/state/Log", ""},
        {"/home/u/.hidden", ".hidden"},
        {"", ""},
    };
    CheckBoth(both, GetExtensionA, GetExtensionW);
    // A trailing '.' is the one place the twins differ.
    EXPECT_EQ(GetExtensionW(L"clip."), L".");
    EXPECT_EQ(GetExtensionA("clip."), "");
    EXPECT_EQ(GetExtensionW(L"/a.b/clip."), L".");
}

// The new extension brings its own '.', so "clip." loses its last character first and does not end
// up with two. Only the last extension is replaced: "clip.tar.gz" becomes "clip.tar.avi". An empty
// extension just removes the old one.
TEST(PathPartsTest, ChangeExtensionCutsOnlyInsideTheFileName) {
    const std::vector<PathCase> cases = {
        {"clip.264", "clip.avi"},
        {"/old.dir/clip", "/old.dir/clip.avi"},
        {"C:\\old.dir\\clip", "C:\\old.dir\\clip.avi"},
        {"/rec/clip.tar.gz", "/rec/clip.tar.avi"},
        {"clip.", "clip.avi"},
        {"", ".avi"},
    };
    // The lambdas fix the second argument, because CheckBoth calls functions that take only a
    // path.
    CheckBoth(
        cases, [](const std::string& path) { return ChangeExtensionA(path, ".avi"); },
        [](const std::wstring& path) { return ChangeExtensionW(path, L".avi"); });
    EXPECT_EQ(ChangeExtensionW(L"/log/trace.txt", L""), L"/log/trace");
}

// A program folder and a mapped drive inside the test home.
class PathFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = testsupport::HomeRoot() + "/paths/";
        // An interrupted run may have left files behind, and some tests depend on a folder not
        // being there yet.
        testsupport::RemoveTree(root_);
        ASSERT_TRUE(core::MakeFolders(root_ + "program/Theme", 0700));
        ASSERT_TRUE(core::MakeFolders(root_ + "drive", 0700));
        core::SetProgramFolderForTesting(root_ + "program/");
        core::RegisterDrive('Q', root_ + "drive");
        // R stays unmapped so that tests can use it as the drive that does not exist.
        core::UnregisterDrive('R');
    }
    void TearDown() override {
        core::SetProgramFolderForTesting("");
        core::UnregisterDrive('Q');
        testsupport::RemoveTree(root_);
    }

    // Ends with '/', so names are appended directly.
    std::string root_;
};

// A name without a folder is looked up in the program folder. Only files count, so the Theme
// folder and the program folder itself give false.
TEST_F(PathFilesTest, FileExistsLooksForBareNamesInTheProgramFolder) {
    WriteFile(root_ + "program/Player.ini", "[a]");
    // Lies beside the program folder, so the full path finds it and the bare name does not.
    WriteFile(root_ + "data.264", "x");

    EXPECT_TRUE(FileExists(L"Player.ini"));
    EXPECT_TRUE(FileExists(std::string("Player.ini")));
    EXPECT_FALSE(FileExists(L"Missing.ini"));
    EXPECT_FALSE(FileExists(L"Theme"));
    EXPECT_FALSE(FileExists(L""));
    EXPECT_TRUE(FileExists(Wide(root_ + "data.264")));
    EXPECT_FALSE(FileExists(Wide(root_ + "program")));
    EXPECT_FALSE(FileExists(Wide(root_ + "program/")));
    // A working-folder file is not found by its bare name.
    EXPECT_FALSE(FileExists(L"data.264"));
}

// Drive letters work in either case and with either separator.
TEST_F(PathFilesTest, FileExistsTakesBackslashesDriveLettersAndLiteralWildcards) {
    ASSERT_TRUE(core::MakeFolders(root_ + "drive/data", 0700));
    WriteFile(root_ + "drive/data/x.264", "x");
    // On Linux '*' is an ordinary character in a file name, so this file can really exist.
    WriteFile(root_ + "drive/data/clip*.264", "x");

    std::string backslashed = root_ + "drive/data/x.264";
    for (char& c : backslashed)
        if (c == '/') c = '\\';
    EXPECT_TRUE(FileExists(backslashed));
    EXPECT_TRUE(FileExists(L"Q:\\data\\x.264"));
    EXPECT_TRUE(FileExists(L"Q:/data/x.264"));
    EXPECT_TRUE(FileExists(std::string("q:\\data\\x.264")));
    EXPECT_FALSE(FileExists(L"R:\\data\\x.264"));
    EXPECT_FALSE(FileExists(L"Q:\\data"));

    EXPECT_TRUE(FileExists(L"Q:\\data\\clip*.264"));
    // As a pattern this would match x.264. False shows that '?' and '*' are compared as plain
    // characters.
    EXPECT_FALSE(FileExists(L"Q:\\data\\?.264"));
    EXPECT_FALSE(FileExists(L"Q:\\data\\*.264"));
}

// Relative names are resolved in the program folder, where SetUp made Theme. A trailing separator
// makes no difference, and a plain file is not a folder.
TEST_F(PathFilesTest, FolderExistsResolvesRelativePathsAndDrives) {
    WriteFile(root_ + "file", "x");

    EXPECT_TRUE(FolderExists(Wide(root_ + "program")));
    EXPECT_TRUE(FolderExists(Wide(root_ + "program/")));
    EXPECT_TRUE(FolderExists(L"Theme"));
    EXPECT_TRUE(FolderExists(L"Theme\\"));
    EXPECT_FALSE(FolderExists(L"Language"));
    EXPECT_FALSE(FolderExists(Wide(root_ + "file")));
    EXPECT_FALSE(FolderExists(L""));
    // A mapped drive exists even when its root is empty.
    EXPECT_TRUE(FolderExists(L"Q:"));
    EXPECT_TRUE(FolderExists(L"Q:\\"));
    EXPECT_FALSE(FolderExists(L"R:"));
    EXPECT_FALSE(FolderExists(L"Q:\\missing"));
}

// A path that already exists counts as success, so callers may repeat the call.
TEST_F(PathFilesTest, CreateFolderPathMakesEveryMissingLevel) {
    EXPECT_TRUE(CreateFolderPath(Wide(root_ + "a/b/c")));
    EXPECT_TRUE(IsFolder(root_ + "a/b/c"));
    EXPECT_TRUE(CreateFolderPath(Wide(root_ + "a/b/c/")));

    EXPECT_TRUE(CreateFolderPath(L"Q:\\rec\\2014\\ch1\\"));
    EXPECT_TRUE(IsFolder(root_ + "drive/rec/2014/ch1"));

    // Relative paths are made where they are tested: in the program folder.
    EXPECT_TRUE(CreateFolderPath(L"Temp\\thumbs"));
    EXPECT_TRUE(IsFolder(root_ + "program/Temp/thumbs"));
    EXPECT_FALSE(IsFolder("Temp"));

    // A plain file stands where a folder level is needed, so the path cannot be made.
    WriteFile(root_ + "blocker", "x");
    EXPECT_FALSE(CreateFolderPath(Wide(root_ + "blocker/sub")));
    EXPECT_FALSE(CreateFolderPath(L""));
    EXPECT_FALSE(CreateFolderPath(L"R:\\rec"));
}

// Unlike CreateFolderPath, this gives false for a folder that already exists and does not make a
// missing parent.
TEST_F(PathFilesTest, CreateFolderMakesOneLevelOnce) {
    EXPECT_TRUE(CreateFolder(Wide(root_ + "one")));
    EXPECT_FALSE(CreateFolder(Wide(root_ + "one")));
    EXPECT_FALSE(CreateFolder(Wide(root_ + "missing/two")));
    EXPECT_TRUE(IsFolder(root_ + "one"));
    EXPECT_FALSE(IsFolder(root_ + "missing"));
}

// Mode 0755 lets everyone read and enter the folder but only the owner write. A null argument is
// refused with 0, and repeating the call for an existing path still gives 1.
TEST_F(PathFilesTest, OpenFoldersAreNeverWorldWritable) {
    OpenFolderSecurity security;
    EXPECT_EQ(MakeOpenFolderSecurity(nullptr), 0);
    EXPECT_EQ(MakeOpenFolderSecurity(&security), 1);
    EXPECT_EQ(security.mode, 0755u);

    const std::string path = root_ + "a/b/c/";
    EXPECT_EQ(CreateOpenFolderPath(Wide(path)), 1);
    EXPECT_EQ(CreateOpenFolderPath(Wide(path)), 1);
    // The upper levels are made by the same call, so each must be closed to other writers, not
    // just the last.
    for (const std::string folder : {"a", "a/b", "a/b/c"}) {
        SCOPED_TRACE(folder);
        const mode_t mode = ModeOf(root_ + folder);
        EXPECT_TRUE(S_ISDIR(mode));
        EXPECT_EQ(mode & (S_IWGRP | S_IWOTH), 0u);
    }
    EXPECT_EQ(CreateOpenFolderPath(L""), 0);
}

// Asking for the folder also creates it, with access for the owner alone.
TEST_F(PathFilesTest, AllUsersFolderIsPrivateBelowTheDataHome) {
    const std::wstring folder = GetAllUsersFolder(L"Player");
    EXPECT_EQ(folder, Wide(core::DataDir() + "Player/"));
    EXPECT_EQ(ModeOf(core::DataDir() + "Player") & 0777, 0700u);
    // TearDown removes only root_, and this folder lies in the data home.
    testsupport::RemoveTree(core::DataDir() + "Player");
}

// The result ends with '/' whether or not a subfolder is given, and without TMPDIR it starts at
// /tmp.
TEST(TempFolderTest, FollowsTmpdirAndAddsTheSubfolder) {
    {
        ScopedEnv tmpdir("TMPDIR", "/var/tmp/corvane");
        EXPECT_EQ(GetTempFolderW(L"x"), L"/var/tmp/corvane/x/");
        EXPECT_EQ(GetTempFolderA(""), "/var/tmp/corvane/");
        // Asking for the path does not create the folder; that is left to the caller.
        EXPECT_FALSE(IsFolder("/var/tmp/corvane"));
    }
    {
        ScopedEnv tmpdir("TMPDIR", nullptr);
        EXPECT_EQ(GetTempFolderW(L"x"), L"/tmp/x/");
        EXPECT_EQ(GetTempFolderA(""), "/tmp/");
    }
}

// The 64-bit size is -1 for a missing file or a folder. The 32-bit size is 0 for a missing file,
// which looks the same as an empty one, and for large files it keeps only the low 32 bits: 4 GiB +
// 3 gives 3.
TEST_F(PathFilesTest, FileSizesOfMissingAndLargeFiles) {
    EXPECT_EQ(FileSize64(Wide(root_ + "missing")), -1);
    EXPECT_EQ(FileSize32(Wide(root_ + "missing")), 0u);
    EXPECT_EQ(FileSize64(Wide(root_ + "program")), -1);

    const std::string large = root_ + "large";
    WriteFile(large, "");
    // Extending with truncate writes no data, so file systems with sparse files spend almost no
    // space on the 4 GiB.
    ASSERT_EQ(truncate(large.c_str(), (int64_t{1} << 32) + 3), 0);
    EXPECT_EQ(FileSize64(Wide(large)), (int64_t{1} << 32) + 3);
    EXPECT_EQ(FileSize32(Wide(large)), 3u);
    WriteFile(root_ + "drive/five", "12345");
    EXPECT_EQ(FileSize64(L"Q:\\five"), 5);
}

// utimensat takes the access time first and the modification time second, while GetFileTimes lists
// modified before accessed.
void SetTimes(const std::string& path, const struct timespec& accessed,
              const struct timespec& modified) {
    const struct timespec times[2] = {accessed, modified};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The milliseconds are not padded: 250 prints as ".250" and 0 as ".0", which the expected texts
// rely on.
std::string Text(const xDateTime& value) {
    return value.ToStringA() + "." + std::to_string(value.GetSystemTimePtr()->wMilliseconds);
}

TEST_F(PathFilesTest, FileTimesInUtcAndLocalTime) {
    const std::string clip = root_ + "clip.264";
    WriteFile(clip, "x");
    // 2012-06-05 07:08:09.250 UTC and 2013-01-02 03:04:05.999 UTC.
    SetTimes(clip, {1357095845, 999000000}, {1338880089, 250000000});

    xDateTime modified;
    xDateTime accessed;
    ASSERT_EQ(GetFileTimes(Wide(clip), nullptr, &modified, &accessed, false), 1);
    EXPECT_EQ(Text(modified), "2012-06-05 07:08:09.250");
    EXPECT_EQ(Text(accessed), "2013-01-02 03:04:05.999");
    // Days count from Sunday as 0, and 5 June 2012 was a Tuesday.
    EXPECT_EQ(modified.GetDayOfWeek(), 2);
    // With the last argument true the milliseconds are dropped, so 250 becomes 0. Null pointers
    // skip the times that are not wanted.
    ASSERT_EQ(GetFileTimes(Wide(clip), nullptr, &modified, nullptr, true), 1);
    EXPECT_EQ(Text(modified), "2012-06-05 07:08:09.0");

    // June is summer time in this zone: UTC+2.
    testsupport::ScopedTimeZone zone(testsupport::kSummerTimeZone);
    xDateTime local;
    ASSERT_EQ(GetFileModifiedTime(Wide(clip), &local), 1);
    EXPECT_EQ(Text(local), "2012-06-05 09:08:09.250");

    EXPECT_EQ(GetFileTimes(Wide(root_ + "missing"), nullptr, &modified, nullptr, false), 0);
    EXPECT_EQ(GetFileModifiedTime(Wide(root_ + "missing"), &local), 0);
}

TEST_F(PathFilesTest, CreationTimeIsTheBirthTime) {
    const std::string clip = root_ + "born.264";
    WriteFile(clip, "x");
    // utimensat cannot change the birth time. Both other times now lie in 2001, so a creation time
    // taken from either of them would fail the year check at the end.
    SetTimes(clip, {1000000000, 0}, {1000000000, 0});
    struct statx st {};
    ASSERT_EQ(statx(AT_FDCWD, clip.c_str(), 0, STATX_BTIME, &st), 0);
    // The mask tells which fields were really filled in, since not every file system stores a
    // birth time.
    if (!(st.stx_mask & STATX_BTIME)) GTEST_SKIP() << "the file system records no birth time";

    xDateTime created;
    ASSERT_EQ(GetFileTimes(Wide(clip), &created, nullptr, nullptr, false), 1);
    // Goes through FILETIME and SYSTEMTIME so that both sides are compared in whole milliseconds.
    const FILETIME born = core::FileTimeFromUnix(st.stx_btime.tv_sec, st.stx_btime.tv_nsec);
    SYSTEMTIME expected{};
    ASSERT_TRUE(FileTimeToSystemTime(&born, &expected));
    EXPECT_EQ(Text(created), Text(xDateTime(expected)));
    EXPECT_NE(created.GetYear(), 2001);
}

TEST_F(PathFilesTest, ReadTextFileStopsAtTheFirstZeroAndReadsFromTheProgramFolder) {
    ASSERT_TRUE(core::MakeFolders(root_ + "program/Map", 0700));
    // The length is given because a plain literal would end at the zero: 6 characters, the zero
    // and 4 more make 11.
    WriteFile(root_ + "program/Map/template.html", std::string("<html>\0tail", 11));
    WriteFile(root_ + "empty", "");
    // Two characters of three UTF-8 bytes each, which the wide reader must turn into U+5730 and
    // U+56FE.
    WriteFile(root_ + "chinese.txt", "\xE5\x9C\xB0\xE5\x9B\xBE");

    EXPECT_EQ(ReadTextFileA(root_ + "program/Map/template.html"), "<html>");
    EXPECT_EQ(ReadTextFileA("Map/template.html"), "<html>");
    EXPECT_EQ(ReadTextFileA("Map\\template.html"), "<html>");
    EXPECT_EQ(ReadTextFileW(L"Map/template.html"), L"<html>");
    EXPECT_EQ(ReadTextFileW(Wide(root_ + "chinese.txt")), L"\x5730\x56FE");
    // An empty file, a missing file, a folder and an empty path all give empty text, so the result
    // alone does not tell a caller which it was.
    EXPECT_EQ(ReadTextFileA(root_ + "empty"), "");
    EXPECT_EQ(ReadTextFileA(root_ + "missing"), "");
    EXPECT_EQ(ReadTextFileA(root_ + "program"), "");
    EXPECT_EQ(ReadTextFileA(""), "");
}

TEST_F(PathFilesTest, WriteTextFileReplacesTheWholeFile) {
    const std::string path = root_ + "drive/note.txt";
    ASSERT_TRUE(WriteTextFileA(path, "a much longer first text"));
    // The same file through the drive letter. The text is shorter than the first, so anything left
    // of the old one would show.
    ASSERT_TRUE(WriteTextFileA("Q:\\note.txt", "abc"));
    EXPECT_EQ(ReadFile(path), "abc");
    const auto entries = core::ListFolder(root_ + "drive", "*");
    ASSERT_TRUE(entries);
    // A single entry shows that writing left no second file in the folder.
    EXPECT_EQ(entries->size(), 1u);

    EXPECT_TRUE(WriteTextFileW(Wide(path), L"\x5730\x56FE"));
    EXPECT_EQ(ReadFile(path), "\xE5\x9C\xB0\xE5\x9B\xBE");
    // An empty text is written as the blank the text conversion gives.
    EXPECT_TRUE(WriteTextFileW(Wide(path), L""));
    EXPECT_EQ(ReadFile(path), " ");

    // An empty path, an unmapped drive and a missing folder all fail; the folder is not created on
    // the way.
    EXPECT_FALSE(WriteTextFileW(L"", L"text"));
    EXPECT_FALSE(WriteTextFileA("R:\\note.txt", "text"));
    EXPECT_FALSE(WriteTextFileA(root_ + "missing/note.txt", "text"));
    // Empty wide text converts to a blank, so the empty path above could have become a file named
    // " " in the program folder.
    EXPECT_FALSE(FileExists(std::string(" ")));
}

}  // namespace
