/*
 * Runs the file and version helpers against real files and compares their results and side effects
 * with what lies on disk afterwards. The base fixture gives each test a folder named after it and
 * removes that folder at the end, together with any program folder the test had set. One derived
 * fixture fills the folder with files of known size and age for trimming, another clears the drive
 * mapping that its tests may register. Several helpers use unusual result values, so the tests
 * check the result and the file system separately.
 */
#include "foundation/helpers/file_helpers.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "corvane_version.h"
#include "foundation/helpers/version_helpers.h"
#include "platform/core/folders.h"
#include "tests/support/scoped_env.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"

namespace {

using testsupport::Exists;
using testsupport::IsFolder;
using testsupport::ReadFile;
using testsupport::ReadLink;
using testsupport::SetModified;
using testsupport::WriteFile;

constexpr int64_t kMiB = 1048576;

std::string Home() { return testsupport::HomeRoot(); }

// A fresh folder per test below the private home, with a trailing '/'.
class FileHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // FileProbes, for example, works in "FileProbes/" below the home. The trailing '/' lets
        // tests append names directly.
        folder_ = Home() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        ASSERT_TRUE(core::MakeFolders(folder_, 0700));
    }
    void TearDown() override {
        // The program folder is shared by the whole process, so a test that replaced it must not
        // pass it on to the next one.
        core::SetProgramFolderForTesting("");
        testsupport::RemoveTree(folder_);
    }

    std::string folder_;
};

TEST_F(FileHelpersTest, ProgramFolderAndItsParentFollowTheCoreFolder) {
    EXPECT_EQ(std::string(GetExeDirA()), core::ProgramFolder());
    EXPECT_EQ(std::string(GetExeParentDirA()), core::ProgramParentFolder());
    // The folder is given without a trailing '/', yet it and its parent are both expected with
    // one.
    core::SetProgramFolderForTesting("/opt/player");
    EXPECT_STREQ(GetExeDirA(), "/opt/player/");
    EXPECT_STREQ(GetExeParentDirA(), "/opt/");
}

TEST_F(FileHelpersTest, AppDataPathIsTheDataFolderWithoutTrailingSlash) {
    char out[MAX_PATH] = "unchanged";
    ASSERT_TRUE(GetAppDataPathA(out));
    EXPECT_EQ(std::string(out) + "/", core::DataDir());

    // With the leading '/' this is MAX_PATH + 1 characters, too long for the caller's buffer. The
    // call must then fail and leave the buffer untouched.
    const std::string tooLong = "/" + std::string(MAX_PATH, 'd');
    const testsupport::ScopedEnv data("XDG_DATA_HOME", tooLong.c_str());
    std::strcpy(out, "unchanged");
    EXPECT_FALSE(GetAppDataPathA(out));
    EXPECT_STREQ(out, "unchanged");
}

TEST_F(FileHelpersTest, ModuleIniPathSitsInTheProgramFolder) {
    core::SetProgramFolderForTesting("/opt/player");
    // Both '\' and '/' separate folders from the name. Just the last extension is replaced, so
    // "a.b.c" gives "a.b.ini", and a name without one gets ".ini" appended.
    const struct {
        const char* module;
        const char* path;
    } cases[] = {
        {"C:\\x\\avsrc_multi.dll", "/opt/player/avsrc_multi.ini"},
        {"/usr/lib/avsrc_krv.so", "/opt/player/avsrc_krv.ini"},
        {"Player", "/opt/player/Player.ini"},
        {"a.b.c", "/opt/player/a.b.ini"},
    };
    for (const auto& c : cases) {
        char out[MAX_PATH] = "";
        GetModuleIniPathA(c.module, out);
        EXPECT_STREQ(out, c.path) << c.module;
    }
    char out[MAX_PATH] = "unchanged";
    // A name that cannot fit empties the buffer, unlike GetAppDataPathA above, which leaves it as
    // it was.
    GetModuleIniPathA(std::string(MAX_PATH, 'm').c_str(), out);
    EXPECT_STREQ(out, "");
}

TEST_F(FileHelpersTest, MakeDirsKeepsItsInvertedResult) {
    const std::string deep = folder_ + "a/b/c";
    // False here means that the folder had to be created, and true below that it already existed.
    // A caller must not take false for a failure.
    EXPECT_FALSE(MakeDirsA(deep.c_str()));
    EXPECT_TRUE(IsFolder(deep));
    EXPECT_TRUE(MakeDirsA(deep.c_str()));

    const std::string trailing = folder_ + "d/e/";
    EXPECT_FALSE(MakeDirsA(trailing.c_str()));
    EXPECT_TRUE(IsFolder(trailing));

    // A name without '/' creates nothing, not even in the working folder.
    char* previous = getcwd(nullptr, 0);
    ASSERT_NE(previous, nullptr);
    ASSERT_EQ(chdir(folder_.c_str()), 0);
    // False again, but this time nothing was made: the text after the last '/' is not enough to
    // name a folder.
    EXPECT_FALSE(MakeDirsA("plain-name"));
    EXPECT_FALSE(Exists(folder_ + "plain-name"));
    // The process has to leave the test folder before TearDown removes it, and later tests expect
    // the earlier working folder.
    EXPECT_EQ(chdir(previous), 0);
    free(previous);
}

TEST_F(FileHelpersTest, DeleteFolderTreeRemovesDotFilesAndLinksButNotWhatTheyPointAt) {
    const std::string outside = folder_ + "outside";
    ASSERT_TRUE(core::MakeFolders(outside, 0700));
    WriteFile(outside + "/keep.txt", "keep");

    const std::string tree = folder_ + "tree";
    ASSERT_TRUE(core::MakeFolders(tree + "/.config/deeper", 0700));
    WriteFile(tree + "/.dotfile", "x");
    WriteFile(tree + "/.config/deeper/file", "x");
    WriteFile(tree + "/plain", "x");
    // One link leads to a folder and one to a file outside the tree. A deletion that followed
    // either would take keep.txt with it.
    ASSERT_EQ(symlink(outside.c_str(), (tree + "/link-to-outside").c_str()), 0);
    ASSERT_EQ(symlink((outside + "/keep.txt").c_str(), (tree + "/link-to-file").c_str()), 0);

    EXPECT_TRUE(DeleteFolderTreeA(tree.c_str()));
    EXPECT_FALSE(Exists(tree));
    EXPECT_EQ(ReadFile(outside + "/keep.txt"), "keep");

    EXPECT_FALSE(DeleteFolderTreeA((folder_ + "missing").c_str()));
}

TEST_F(FileHelpersTest, DeleteFolderTreeGivenALinkRemovesOnlyTheLink) {
    const std::string target = folder_ + "target";
    ASSERT_TRUE(core::MakeFolders(target, 0700));
    WriteFile(target + "/keep.txt", "keep");
    const std::string link = folder_ + "link";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);

    // With a trailing '/', the system resolves a link to the folder behind it. The helper must
    // still act on the link itself, or the target would lose its content.
    EXPECT_TRUE(DeleteFolderTreeA((link + "/").c_str()));
    EXPECT_FALSE(Exists(link));
    EXPECT_EQ(ReadFile(target + "/keep.txt"), "keep");
}

TEST_F(FileHelpersTest, CopyFolderTreeCopiesFilesFoldersAndLinksAsLinks) {
    const std::string source = folder_ + "source";
    ASSERT_TRUE(core::MakeFolders(source + "/sub", 0700));
    WriteFile(source + "/.hidden", "hidden");
    // The length is given because the data begins with a zero byte, which would otherwise end the
    // string at once.
    WriteFile(source + "/sub/data.bin", std::string("\0\1\2", 3));
    // An explicit mode, independent of the umask, makes it visible whether the copy carries the
    // permissions over.
    ASSERT_EQ(chmod((source + "/sub/data.bin").c_str(), 0640), 0);
    // The target is relative, so the copied link must hold the same text "sub" and thereby lead to
    // the copied folder.
    ASSERT_EQ(symlink("sub", (source + "/to-sub").c_str()), 0);

    const std::string destination = folder_ + "copy/of/source";
    ASSERT_TRUE(core::MakeFolders(destination, 0700));
    WriteFile(destination + "/.hidden", "old content to overwrite");

    // The destination comes first. The source's content goes straight into it, with no extra
    // "source" level, whether or not the source path ends in '/'.
    EXPECT_TRUE(CopyFolderTreeA(destination.c_str(), (source + "/").c_str()));
    EXPECT_EQ(ReadFile(destination + "/.hidden"), "hidden");
    EXPECT_EQ(ReadFile(destination + "/sub/data.bin"), std::string("\0\1\2", 3));
    struct stat st {};
    ASSERT_EQ(stat((destination + "/sub/data.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadLink(destination + "/to-sub"), "sub");

    // A second copy replaces the link instead of writing through it.
    EXPECT_TRUE(CopyFolderTreeA(destination.c_str(), source.c_str()));
    EXPECT_EQ(ReadLink(destination + "/to-sub"), "sub");

    EXPECT_FALSE(CopyFolderTreeA(destination.c_str(), (folder_ + "missing").c_str()));
}

TEST_F(FileHelpersTest, CopyFolderTreeIntoItsOwnSubfolderEnds) {
    const std::string source = folder_ + "source";
    ASSERT_TRUE(core::MakeFolders(source, 0700));
    WriteFile(source + "/file", "x");

    // The destination appears as an entry of the source while the copy runs. It has to be left
    // out, or inner would be copied into inner/inner and so on without end.
    EXPECT_TRUE(CopyFolderTreeA((source + "/inner").c_str(), source.c_str()));
    EXPECT_EQ(ReadFile(source + "/inner/file"), "x");
    EXPECT_FALSE(Exists(source + "/inner/inner"));
}

TEST_F(FileHelpersTest, FileProbes) {
    const std::string file = folder_ + "A.LOG";
    WriteFile(file, "content");
    const std::string underFile = file + "/below";

    EXPECT_TRUE(FileExistsA(file.c_str()));
    EXPECT_TRUE(FileExistsA(folder_.c_str()));
    EXPECT_FALSE(FileExistsA((folder_ + "missing").c_str()));

    // The probe must not truncate a file that exists. For a new name it leaves the created file
    // behind, as the next lines show.
    EXPECT_TRUE(CanCreateFileA(file.c_str()));
    EXPECT_EQ(ReadFile(file), "content");
    EXPECT_TRUE(CanCreateFileA((folder_ + "new").c_str()));
    EXPECT_TRUE(Exists(folder_ + "new"));
    EXPECT_FALSE(CanCreateFileA(folder_.c_str()));
    EXPECT_FALSE(CanCreateFileA(underFile.c_str()));

    // Letter case is ignored in both directions: "*.log" and "a.log" find A.LOG. A path ending in
    // '/' has no name to match and finds nothing, although FileExistsA accepts the same folder.
    const struct {
        std::string pattern;
        bool found;
    } patterns[] = {
        {folder_ + "*.log", true},
        {folder_ + "a.log", true},
        {folder_ + "?.LOG", true},
        {folder_ + "*.xyz", false},
        {folder_ + "missing/*", false},
        {folder_, false},
    };
    for (const auto& p : patterns) EXPECT_EQ(FileFoundA(p.pattern.c_str()), p.found) << p.pattern;
}

TEST_F(FileHelpersTest, TruncateFileCreatesZeroFilledFilesOfTheLength) {
    const std::string file = folder_ + "sized";
    WriteFile(file, "old content");
    // Merely shortening the file to 4 bytes would leave "old ". The expected zeros require the old
    // content to be dropped before the length is set.
    EXPECT_TRUE(TruncateFileA(file.c_str(), 4));
    EXPECT_EQ(ReadFile(file), std::string(4, '\0'));
    EXPECT_TRUE(TruncateFileA(file.c_str(), 0));
    EXPECT_EQ(ReadFile(file), "");
    EXPECT_FALSE(TruncateFileA(file.c_str(), -1));
    EXPECT_FALSE(TruncateFileA((file + "/below").c_str(), 4));
}

TEST_F(FileHelpersTest, ListFilesByTimeOrdersByLocalDosTimeAndKeepsListingOrderWithinTwoSeconds) {
    // 2016-01-01 10:00:00 in the tests' zone, eight hours east of UTC.
    const time_t tenOClock = 1451613600;
    const struct {
        const char* name;
        time_t mtime;
    } files[] = {
        {"a", tenOClock + 2},
        {"b", tenOClock},
        // 10:00:05 and 10:00:04 share a two-second step: c stays first, as listed.
        {"c", tenOClock + 5},
        {"d", tenOClock + 4},
        {"e", tenOClock - 86400},
    };
    for (const auto& f : files) {
        WriteFile(folder_ + f.name, f.name);
        SetModified(folder_ + f.name, f.mtime);
    }
    ASSERT_TRUE(core::MakeFolders(folder_ + "folder", 0700));

    std::vector<ListedFile> list;
    // A start value other than zero shows that the call sets the total instead of adding to it.
    uint64_t total = 99;
    ListFilesByTime(folder_.c_str(), list, total);
    std::vector<std::string> order;
    for (const auto& file : list) order.push_back(file.path.substr(folder_.size()));
    // DOS times count two-second steps: b is at step 0, a at step 1, and c and d are both at step
    // 2. e comes first because its date is a day earlier. A sort that did not keep equal entries
    // in order could swap c and d.
    EXPECT_EQ(order, (std::vector<std::string>{"e", "b", "a", "c", "d"}));
    // Each file holds its own one-letter name, so five files make five bytes; the subfolder is
    // neither listed nor counted.
    EXPECT_EQ(total, 5u);

    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[1].path, folder_ + "b");
    EXPECT_EQ(list[1].size, 1u);
    // A DOS date holds the years since 1980 from bit 9, the month from bit 5 and the day below: 36
    // * 512 + 1 * 32 + 1 = 18465. In a DOS time the hour starts at bit 11.
    EXPECT_EQ(list[1].dosDate, ((2016 - 1980) << 9) | (1 << 5) | 1);
    EXPECT_EQ(list[1].dosTime, 10 << 11);
    EXPECT_EQ(list[0].dosDate, ((2015 - 1980) << 9) | (12 << 5) | 31);
}

TEST_F(FileHelpersTest, ListFilesByTimeCountsFilesOverTwoGibibytes) {
    // 3,221,225,472 bytes, more than a signed 32-bit number can hold. The file is sparse, so it
    // needs hardly any disk space.
    const int64_t huge = 3 * 1024 * kMiB;
    ASSERT_TRUE(TruncateFileA((folder_ + "huge.dat").c_str(), huge));
    WriteFile(folder_ + "small.dat", "1234");

    std::vector<ListedFile> list;
    uint64_t total = 0;
    ListFilesByTime(folder_.c_str(), list, total);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(total, static_cast<uint64_t>(huge) + 4);
    for (const auto& file : list) {
        if (file.path == folder_ + "huge.dat") {
            EXPECT_EQ(file.size, static_cast<uint64_t>(huge));
        }
    }
}

// Sparse files of 3, 2 and 1 MiB, oldest first, against a limit of 5 MiB.
class TrimFolderTest : public FileHelpersTest {
protected:
    void SetUp() override {
        FileHelpersTest::SetUp();
        const time_t base = 1451613600;
        const struct {
            const char* name;
            int64_t megabytes;
        } files[] = {{"oldest-3", 3}, {"middle-2", 2}, {"newest-1", 1}};
        for (size_t i = 0; i < 3; ++i) {
            const std::string path = folder_ + files[i].name;
            ASSERT_TRUE(TruncateFileA(path.c_str(), files[i].megabytes * kMiB));
            // Steps of 60 seconds are far wider than the two-second steps of the sort key, so the
            // order by age has no ties.
            SetModified(path, base + static_cast<time_t>(i) * 60);
        }
    }
    bool Kept(const char* name) { return Exists(folder_ + name); }
};

TEST_F(TrimFolderTest, DeletesOnlyTheOldestFilesNeeded) {
    // The files total 6 MiB. Deleting the oldest leaves 3 MiB, which is within the limit, so the
    // trim must stop there.
    TrimFolderToSize(folder_.c_str(), 5);
    EXPECT_FALSE(Kept("oldest-3"));
    EXPECT_TRUE(Kept("middle-2"));
    EXPECT_TRUE(Kept("newest-1"));
}

TEST_F(TrimFolderTest, LeavesAFolderBelowTheLimitAlone) {
    TrimFolderToSize(folder_.c_str(), 7);
    EXPECT_TRUE(Kept("oldest-3"));
    EXPECT_TRUE(Kept("middle-2"));
    EXPECT_TRUE(Kept("newest-1"));
}

TEST_F(TrimFolderTest, AFileInUseSurvivesAndStillCounts) {
    const int holder = open((folder_ + "oldest-3").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    // A shared lock marks the file as in use. It lasts until the descriptor is closed, which
    // therefore has to come after the trim.
    ASSERT_EQ(flock(holder, LOCK_SH), 0);
    TrimFolderToSize(folder_.c_str(), 5);
    close(holder);
    EXPECT_TRUE(Kept("oldest-3"));
    // The locked 3 MiB stay in the total of 6, so the next oldest file goes instead: 6 - 2 = 4
    // MiB, and newest-1 can remain.
    EXPECT_FALSE(Kept("middle-2"));
    EXPECT_TRUE(Kept("newest-1"));
}

class WritableFolderTest : public FileHelpersTest {
protected:
    void TearDown() override {
        // Drive mappings outlive a test, and this one may point into the folder that the base
        // class is about to remove.
        core::UnregisterDrive('E');
        FileHelpersTest::TearDown();
    }
};

TEST_F(WritableFolderTest, KeepsAWritablePathAndRemovesTheProbe) {
    char path[MAX_PATH];
    std::strcpy(path, (folder_ + "out/").c_str());
    // The folder did not exist before; it is created and the path kept, with result 1.
    EXPECT_EQ(GetWritableFolderA('E', "Rec", path), 1);
    EXPECT_EQ(std::string(path), folder_ + "out/");
    EXPECT_TRUE(IsFolder(path));
    EXPECT_FALSE(Exists(folder_ + "out/~tm_p~"));
}

TEST_F(WritableFolderTest, FallsBackOnTheNamedFolderOfAMappedDrive) {
    core::RegisterDrive('E', folder_ + "drive-e");
    WriteFile(folder_ + "plain", "x");
    char path[MAX_PATH];
    // "plain" is a regular file, so it cannot serve as a folder. The path is then rebuilt from the
    // drive's folder and the given name, and the lower-case letter finds the drive registered as
    // 'E'.
    std::strcpy(path, (folder_ + "plain/").c_str());
    EXPECT_EQ(GetWritableFolderA('e', "Rec", path), 0);  // MakeDirsA: it was created
    EXPECT_EQ(std::string(path), folder_ + "drive-e/Rec/");
    EXPECT_TRUE(IsFolder(path));

    std::strcpy(path, "");
    EXPECT_EQ(GetWritableFolderA('E', "Rec", path), 1);  // it existed
    EXPECT_EQ(std::string(path), folder_ + "drive-e/Rec/");
}

TEST_F(WritableFolderTest, ALeftoverProbeIsNeverReusedAndAnUnmappedDriveFails) {
    ASSERT_TRUE(core::MakeFolders(folder_ + "out", 0700));
    // A file with the probe's name already lies there, so the probe cannot be created afresh and
    // the folder does not count as writable. Drive E has no mapping in this test, which leaves no
    // fallback.
    WriteFile(folder_ + "out/~tm_p~", "someone else's");
    char path[MAX_PATH];
    std::strcpy(path, (folder_ + "out/").c_str());
    // This 0 comes with an unchanged path, whereas the 0 in the test above came with a new one.
    EXPECT_EQ(GetWritableFolderA('E', "Rec", path), 0);
    EXPECT_EQ(std::string(path), folder_ + "out/");
    EXPECT_EQ(ReadFile(folder_ + "out/~tm_p~"), "someone else's");
}

TEST(VersionHelpers, OnlyTheProgramFileHasTheProjectVersion) {
    char out[MAX_PATH] = "";
    GetExeFileVersionA(out);
    EXPECT_STREQ(out, CORVANE_VERSION_TEXT);

    char* real = realpath("/proc/self/exe", nullptr);
    ASSERT_NE(real, nullptr);
    // The resolved path and the link both lead to the running program, so the helper must
    // recognise the file and not one spelling of its path.
    for (const char* file : {static_cast<const char*>(real), "/proc/self/exe"}) {
        char text[MAX_PATH] = "unchanged";
        GetFileVersionTextA(file, text);
        EXPECT_STREQ(text, CORVANE_VERSION_TEXT) << file;
    }
    free(real);
    // For another program or a missing file the caller's text stays as it was, so a caller should
    // set it beforehand.
    for (const char* file : {"/bin/sh", "/no/such/file"}) {
        char text[MAX_PATH] = "unchanged";
        GetFileVersionTextA(file, text);
        EXPECT_STREQ(text, "unchanged") << file;
    }
}

}  // namespace
