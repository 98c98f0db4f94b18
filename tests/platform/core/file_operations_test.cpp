/*
 * Runs the file operations on real files in a scratch folder and checks both the outcome and what
 * is left on disk. Most tests set up a few named files, make one call, then compare the complete
 * folder listing, so a forgotten temporary fails the test as surely as a wrong result. Where the
 * reason for a failure matters, errno is cleared before the call and compared after it.
 */
#include "platform/core/file_operations.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/core/atomic_file.h"
#include "platform/core/folder_listing.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"

namespace {

using testsupport::Exists;
using testsupport::ReadFile;
using testsupport::SetModified;
using testsupport::WriteFile;

// If stat fails the struct stays zeroed, so callers see mode 0, time 0 and device 0 instead of
// leftover values.
struct stat StatOf(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st;
}

class FileOperationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = testsupport::HomeRoot() + "/fileops/";
        // A run that was killed may have left the folder behind, and mkdir would then fail.
        testsupport::RemoveTree(folder_);
        ASSERT_EQ(mkdir(folder_.c_str(), 0700), 0);
    }
    void TearDown() override { testsupport::RemoveTree(folder_); }

    // folder_ ends in a slash, so the name can simply be appended.
    std::string Path(const std::string& name) const { return folder_ + name; }

    // Every name in the folder, hidden temporaries included.
    std::vector<std::string> Listing(const std::string& name = "") const {
        const auto entries = core::ListFolder(folder_ + name, "*");
        // A marker instead of an empty list, so that a failed listing cannot pass for an empty
        // folder.
        if (!entries) return {"<not listed>"};
        std::vector<std::string> names;
        for (const core::FolderEntry& entry : *entries) names.push_back(entry.name);
        return names;
    }

    std::string folder_;
};

using Names = std::vector<std::string>;

TEST_F(FileOperationsTest, CopyKeepsContentPermissionBitsAndModificationTime) {
    const std::string content(200000, 'x');
    WriteFile(Path("source.264"), content);
    ASSERT_EQ(chmod(Path("source.264").c_str(), 0640), 0);
    // Has to come after the write, which would set the time anew. The odd nanoseconds show that
    // the copy keeps more than whole seconds.
    SetModified(Path("source.264"), 1000000000, 123456789);

    ASSERT_TRUE(core::CopyFileKeepTime(Path("source.264"), Path("copy.264"), false));

    EXPECT_EQ(ReadFile(Path("copy.264")), content);
    const struct stat copy = StatOf(Path("copy.264"));
    // The mask drops the file type bits, leaving the permission bits with set-id and sticky.
    EXPECT_EQ(copy.st_mode & 07777, 0640u);
    EXPECT_EQ(copy.st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(copy.st_mtim.tv_nsec, 123456789);
    EXPECT_EQ(Listing(), (Names{"copy.264", "source.264"}));
}

TEST_F(FileOperationsTest, CopyOverAnExistingTargetReplacesItUnlessAskedNotTo) {
    WriteFile(Path("source"), "new");
    // Longer than the new content on purpose: writing over it without truncation would leave "new
    // and longer".
    WriteFile(Path("target"), "old and longer");

    errno = 0;
    EXPECT_FALSE(core::CopyFileKeepTime(Path("source"), Path("target"), true));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(ReadFile(Path("target")), "old and longer");
    EXPECT_EQ(Listing(), (Names{"source", "target"}));

    EXPECT_TRUE(core::CopyFileKeepTime(Path("source"), Path("target"), false));
    EXPECT_EQ(ReadFile(Path("target")), "new");
    EXPECT_EQ(Listing(), (Names{"source", "target"}));

    // The third argument refuses existing targets only, so a new name still succeeds.
    EXPECT_TRUE(core::CopyFileKeepTime(Path("source"), Path("fresh"), true));
    EXPECT_EQ(ReadFile(Path("fresh")), "new");
}

TEST_F(FileOperationsTest, CopyFailuresLeaveNothingBehind) {
    ASSERT_EQ(mkdir(Path("folder").c_str(), 0700), 0);
    // Opening a FIFO without a writer would wait forever: it is refused at once.
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    WriteFile(Path("source"), "data");
    struct Case {
        const char* source;
        const char* target;
        int error;
    };
    const Case cases[] = {
        {"missing", "target", ENOENT},
        {"folder", "target", EISDIR},
        {"fifo", "target", EINVAL},
        {"source", "absent/target", ENOENT},
        {"source", "folder", EISDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " -> " + c.target);
        for (const bool failIfExists : {false, true}) {
            errno = 0;
            EXPECT_FALSE(core::CopyFileKeepTime(Path(c.source), Path(c.target), failIfExists));
            // With failIfExists set, the existing folder as target may be refused for existing
            // rather than for being a folder, so the exact code is checked in the other mode
            // alone.
            if (!failIfExists) {
                EXPECT_EQ(errno, c.error);
            }
            EXPECT_EQ(Listing(), (Names{"fifo", "folder", "source"}));
            // Copying onto a folder must not place the file inside it, as the cp command would.
            EXPECT_TRUE(Listing("folder").empty());
        }
    }
}

// Only the hidden temporaries CreateTemporaryBeside makes for that target go.
TEST_F(FileOperationsTest, RemovingATargetsTemporariesTakesNothingElse) {
    const std::string target = Path("out.part.avi");
    std::string made;
    // The file stays on disk after its descriptor is closed, as a temporary does when its writer
    // dies.
    const int fd = core::CreateTemporaryBeside(target, made);
    ASSERT_GE(fd, 0);
    close(fd);
    // Each name misses the pattern by one trait: 15 digits instead of 16, capital digits, no
    // digits, another target, the target itself, or no leading dot. They stand in the order
    // Listing returns them, which ignores case: "...abcde" comes before "...ABCDEF", though by
    // byte value the capitals would be first.
    const Names kept = {".out.part.avi.0123456789abcde", ".out.part.avi.0123456789ABCDEF", ".out.part.avi.x",
                        ".out.part.mp4.0123456789abcdef", "out.part.avi", "out.part.avi.0123456789abcdef"};
    for (const std::string& name : kept) WriteFile(Path(name), "kept");
    // A full match: a dot, the target's name, another dot and 16 lower-case hex digits. It goes
    // although CreateTemporaryBeside did not make it in this run.
    WriteFile(Path(".out.part.avi.0123456789abcdef"), "left by a killed writer");
    core::RemoveTemporariesBeside(target);
    EXPECT_EQ(Listing(), kept);
}

TEST_F(FileOperationsTest, MoveNeverReplaces) {
    WriteFile(Path("first"), "1");
    WriteFile(Path("second"), "2");
    SetModified(Path("first"), 1200000000, 0);

    errno = 0;
    EXPECT_FALSE(core::MoveFileNoReplace(Path("first"), Path("second")));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(ReadFile(Path("first")), "1");
    EXPECT_EQ(ReadFile(Path("second")), "2");

    EXPECT_TRUE(core::MoveFileNoReplace(Path("first"), Path("third")));
    EXPECT_EQ(Listing(), (Names{"second", "third"}));
    EXPECT_EQ(ReadFile(Path("third")), "1");
    EXPECT_EQ(StatOf(Path("third")).st_mtim.tv_sec, 1200000000);

    // Folders can be moved by the same call.
    ASSERT_EQ(mkdir(Path("folder").c_str(), 0700), 0);
    EXPECT_TRUE(core::MoveFileNoReplace(Path("folder"), Path("moved")));
    EXPECT_TRUE(S_ISDIR(StatOf(Path("moved")).st_mode));
}

// Needs a second file system; /dev/shm is one on most machines.
TEST_F(FileOperationsTest, MoveAcrossFileSystemsLeavesTheFile) {
    // An array and not a pointer to a literal, because mkdtemp writes the name into it.
    char pattern[] = "/dev/shm/corvane-move-XXXXXX";
    // mkdtemp runs only if the devices differ, so skipping leaves no folder behind. Without
    // /dev/shm, StatOf gives device 0, which passes the first check, and mkdtemp then fails and
    // the test is skipped.
    if (StatOf("/dev/shm").st_dev == StatOf(folder_).st_dev || !mkdtemp(pattern))
        GTEST_SKIP() << "no second file system";
    const std::string other = std::string(pattern) + "/moved";
    WriteFile(Path("clip"), "frames");

    errno = 0;
    const bool moved = core::MoveFileNoReplace(Path("clip"), other);
    // Saved at once, since the calls below may overwrite errno.
    const int error = errno;
    const bool arrived = Exists(other);
    // This folder lies outside folder_, so TearDown would not remove it.
    testsupport::RemoveTree(pattern);

    EXPECT_FALSE(moved);
    // The move is refused with EXDEV and does not fall back to copying and deleting, so the source
    // stays whole.
    EXPECT_EQ(error, EXDEV);
    EXPECT_FALSE(arrived);
    EXPECT_EQ(ReadFile(Path("clip")), "frames");
}

TEST_F(FileOperationsTest, DeleteAndRemoveEachTakeOnlyTheirOwnKind) {
    WriteFile(Path("file"), "x");
    ASSERT_EQ(mkdir(Path("folder").c_str(), 0700), 0);

    EXPECT_FALSE(core::DeleteFile(Path("folder")));
    EXPECT_FALSE(core::RemoveDirectory(Path("file")));
    EXPECT_EQ(Listing(), (Names{"file", "folder"}));

    EXPECT_TRUE(core::DeleteFile(Path("file")));
    EXPECT_TRUE(core::RemoveDirectory(Path("folder")));
    EXPECT_TRUE(Listing().empty());
    EXPECT_FALSE(core::DeleteFile(Path("file")));
    EXPECT_FALSE(core::RemoveDirectory(Path("folder")));
}

TEST_F(FileOperationsTest, FileSizeOfFilesOnly) {
    WriteFile(Path("five"), "12345");
    WriteFile(Path("empty"), "");
    ASSERT_EQ(mkdir(Path("folder").c_str(), 0700), 0);
    WriteFile(Path("sparse"), "");
    // Makes 5368709120 bytes without writing data. Cut to 32 bits the size would read 1073741824,
    // so the test catches a narrow type on the way. The int64_t is needed because 5 << 30
    // overflows an int.
    ASSERT_EQ(truncate(Path("sparse").c_str(), int64_t{5} << 30), 0);

    EXPECT_EQ(core::FileSize64(Path("five")), 5);
    EXPECT_EQ(core::FileSize64(Path("empty")), 0);
    EXPECT_EQ(core::FileSize64(Path("sparse")), int64_t{5} << 30);
    // Failure is -1, since 0 is the true size of an empty file.
    EXPECT_EQ(core::FileSize64(Path("folder")), -1);
    EXPECT_EQ(core::FileSize64(Path("missing")), -1);
}

TEST_F(FileOperationsTest, BirthTimeIsTheCreationTimeWhereRecorded) {
    const time_t before = time(nullptr);
    WriteFile(Path("clip"), "x");
    // Moves the modification time far back, so the result shows which of the two times was
    // returned.
    SetModified(Path("clip"), 1000000000, 0);

    struct timespec born {};
    ASSERT_TRUE(core::GetBirthTime(Path("clip"), born));
    struct statx st {};
    // Asks the kernel directly whether this file system records creation times, as the mask in the
    // reply decides which answer is right. Without one, GetBirthTime is expected to give the
    // modification time.
    ASSERT_EQ(statx(AT_FDCWD, Path("clip").c_str(), 0, STATX_BTIME, &st), 0);
    if (st.stx_mask & STATX_BTIME)
        EXPECT_GE(born.tv_sec, before - 1);
    else
        EXPECT_EQ(born.tv_sec, 1000000000);

    EXPECT_FALSE(core::GetBirthTime(Path("missing"), born));
}

}  // namespace
