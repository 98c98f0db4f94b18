// The folder walkers on real trees in the test home: filters, order, stops,
// copies that keep the modification time, moves that never replace, age-based
// pruning, and links that must neither loop a walk nor let a delete or move
// reach outside the tree.
#include "foundation/xlib/folder_operations.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <string>
#include <vector>

#include "platform/core/codec.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"
#include "tests/support/utf8_text.h"

namespace {

using testsupport::Exists;
using testsupport::ReadFile;
using testsupport::SetModified;
using testsupport::WriteFile;

// In seconds, to be added to and subtracted from time_t values.
constexpr time_t kDay = 24 * 60 * 60;

using testsupport::Wide;

// The using-declaration above puts the single-string version into this same scope; otherwise this
// overload would hide it, also from the loop below.
std::vector<std::wstring> Wide(const std::vector<std::string>& texts) {
    std::vector<std::wstring> wide;
    for (const std::string& text : texts) wide.push_back(Wide(text));
    return wide;
}

bool IsLink(const std::string& path) {
    struct stat st {};
    // lstat describes the link itself, where stat would follow it to its target. A missing path
    // gives false.
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

struct timespec Modified(const std::string& path) {
    struct stat st {};
    // A failure is recorded but does not stop the caller, which then gets the zeroed time.
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mtim;
}

// A fresh folder per test below the test home, with the tree of the usual
// cases: a.avi, b.AVI, c.264 and d/e.avi.
class FolderOperations : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name in the path keeps the tests apart from each other.
        base_ = testsupport::HomeRoot() + "/walk_" + info->name() + "/";
        // A run that was broken off may have left its folder behind, and mkdir would then fail.
        testsupport::RemoveTree(base_);
        ASSERT_EQ(mkdir(base_.c_str(), 0700), 0);
        // Only the name is set; each test creates the folder itself when it needs one.
        root_ = base_ + "root/";
    }
    void TearDown() override { testsupport::RemoveTree(base_); }

    // The root must not exist yet, as MakeFolder fails on an existing folder.
    void MakeUsualTree() {
        MakeFolder(root_);
        WriteFile(root_ + "a.avi", "a");
        WriteFile(root_ + "b.AVI", "b");
        WriteFile(root_ + "c.264", "c");
        MakeFolder(root_ + "d/");
        WriteFile(root_ + "d/e.avi", "e");
    }
    // Makes one level only, so parents come first. A failed assertion leaves just this helper, and
    // the test goes on.
    static void MakeFolder(const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0700), 0); }
    // outside/keep.avi, out of every tree a walker is given.
    std::string MakeOutsideFolder() {
        // A sibling of the root but still below base_, so TearDown removes it as well.
        const std::string outside = base_ + "outside/";
        MakeFolder(outside);
        WriteFile(outside + "keep.avi", "keep");
        return outside;
    }

    std::string base_;
    std::string root_;
};

TEST_F(FolderOperations, FindFilesFiltersByExtensionIgnoringCaseInSortedOrder) {
    MakeUsualTree();
    struct Case {
        const char* name;
        std::string folder;
        std::wstring filter;
        bool recurse;
        bool namesOnly;
        std::vector<std::string> expected;
    };
    // The filter ignores case in both directions, and an empty filter and "*.*" both let all files
    // pass. A folder may be given without a trailing separator or with backslashes, and the
    // results still use slashes. No match is a success with nothing added, not a failure.
    const std::vector<Case> cases = {
        {"recursive", root_, L".AVI", true, false,
         {root_ + "a.avi", root_ + "b.AVI", root_ + "d/e.avi"}},
        {"flat", root_, L".avi", false, false, {root_ + "a.avi", root_ + "b.AVI"}},
        {"names only", root_, L".avi", true, true, {"a.avi", "b.AVI", "e.avi"}},
        {"no separator", base_ + "root", L".264", true, false, {root_ + "c.264"}},
        {"backslashes", base_ + "root\\d", L".avi", true, false, {root_ + "d/e.avi"}},
        {"empty filter", root_, L"", true, true, {"a.avi", "b.AVI", "c.264", "e.avi"}},
        {"star dot star", root_, L"*.*", false, true, {"a.avi", "b.AVI", "c.264"}},
        {"no match", root_, L".mp4", true, true, {}},
    };
    for (const Case& c : cases) {
        // The entry already present must stay in front: FindFiles appends and does not clear the
        // list.
        std::vector<std::wstring> list = {L"kept"};
        EXPECT_TRUE(FindFiles(Wide(c.folder), list, c.filter, c.recurse, c.namesOnly)) << c.name;
        std::vector<std::wstring> expected = {L"kept"};
        for (const std::wstring& path : Wide(c.expected)) expected.push_back(path);
        EXPECT_EQ(list, expected) << c.name;
    }
}

TEST_F(FolderOperations, WalkersReportAFolderThatCannotBeSearched) {
    MakeFolder(root_);
    WriteFile(root_ + "file.avi", "not a folder");
    // The second path names a file as if it were a folder; it must fail in the same way as a
    // missing one.
    for (const std::string& missing : {base_ + "missing/", root_ + "file.avi/"}) {
        std::vector<std::wstring> list;
        EXPECT_FALSE(FindFiles(Wide(missing), list, L"", true, false)) << missing;
        EXPECT_FALSE(CollectFolderFiles(Wide(missing), true, L"", list)) << missing;
        EXPECT_TRUE(list.empty());
        EXPECT_FALSE(DeleteFolderFiles(Wide(missing), L"", true)) << missing;
        EXPECT_FALSE(CopyFolderFiles(Wide(missing), Wide(base_ + "copy/"), L"", true)) << missing;
        EXPECT_FALSE(MoveFolderFiles(Wide(missing), Wide(base_ + "moved/"), L"", true)) << missing;
        // A source that cannot be searched must not leave an empty destination behind.
        EXPECT_FALSE(Exists(base_ + "copy")) << missing;
        EXPECT_FALSE(Exists(base_ + "moved")) << missing;
    }
    // The delete and the move were both given this path and must not have touched the file.
    EXPECT_EQ(ReadFile(root_ + "file.avi"), "not a folder");
}

TEST_F(FolderOperations, EnumFolderFilesComparesTheExtensionExactly) {
    MakeUsualTree();
    std::vector<std::wstring> upper;
    // Only b.AVI passes, where FindFiles with the same filter also finds the lower-case names.
    EXPECT_TRUE(CollectFolderFiles(Wide(root_), true, L".AVI", upper));
    EXPECT_EQ(upper, Wide(std::vector<std::string>{root_ + "b.AVI"}));

    std::vector<std::wstring> all;
    EXPECT_TRUE(CollectFolderFiles(Wide(root_), true, L"", all));
    EXPECT_EQ(all, Wide(std::vector<std::string>{root_ + "a.avi", root_ + "b.AVI", root_ + "c.264",
                                                 root_ + "d/e.avi"}));

    // A null callback is accepted: the walk succeeds without reporting anything.
    EXPECT_TRUE(EnumFolderFiles(Wide(root_), true, L"", nullptr, nullptr));
}

// Passed to the walk through its untyped user pointer; stopAt is the number of paths after which
// the callback ends the walk.
struct Visits {
    std::vector<std::wstring> paths;
    size_t stopAt = 0;
};

bool RecordUntilStop(std::wstring path, void* user) {
    auto* visits = static_cast<Visits*>(user);
    // The path is recorded before the decision, so the one that ends the walk is in the list too.
    // With stopAt 2 the first call gives 1 < 2 and goes on, the second 2 < 2 and stops. The
    // default of 0 stops after the first path.
    visits->paths.push_back(std::move(path));
    return visits->paths.size() < visits->stopAt;
}

TEST_F(FolderOperations, EnumFolderFilesStopsWhereTheCallbackSaysEvenInASubfolder) {
    MakeUsualTree();
    // Sorts after d/ in the root, so a stop that ended only the subfolder's walk would still
    // report this file.
    WriteFile(root_ + "f.avi", "after the subfolder");

    Visits atRoot{{}, 2};
    // A walk ended by the callback returns false, which sets it apart from one that ran to its
    // end.
    EXPECT_FALSE(EnumFolderFiles(Wide(root_), true, L"", RecordUntilStop, &atRoot));
    EXPECT_EQ(atRoot.paths, Wide(std::vector<std::string>{root_ + "a.avi", root_ + "b.AVI"}));

    // With ".avi" the second file is d/e.avi; f.avi must not follow it.
    Visits inSubfolder{{}, 2};
    // d/e.avi comes before f.avi, so a subfolder is entered at its place in the name order, not
    // after all files of its parent. b.AVI is missing because the comparison is exact.
    EXPECT_FALSE(EnumFolderFiles(Wide(root_), true, L".avi", RecordUntilStop, &inSubfolder));
    EXPECT_EQ(inSubfolder.paths,
              Wide(std::vector<std::string>{root_ + "a.avi", root_ + "d/e.avi"}));

    // The limit is never reached, so the walk completes with a.avi, d/e.avi and f.avi.
    Visits never{{}, 100};
    EXPECT_TRUE(EnumFolderFiles(Wide(root_), true, L".avi", RecordUntilStop, &never));
    EXPECT_EQ(never.paths.size(), 3u);
}

TEST_F(FolderOperations, ListingWalksFollowLinksButEndALoop) {
    MakeUsualTree();
    const std::string outside = MakeOutsideFolder();
    // This link leads back to the root and would make the walk endless; the next one leads to a
    // folder not yet visited and must be followed.
    ASSERT_EQ(symlink(root_.c_str(), (root_ + "d/back").c_str()), 0);
    ASSERT_EQ(symlink(outside.c_str(), (root_ + "ext").c_str()), 0);

    std::vector<std::wstring> names;
    EXPECT_TRUE(FindFiles(Wide(root_), names, L".avi", true, false));
    // Each file appears once, and the linked one under the path through the link, not under its
    // real folder.
    EXPECT_EQ(names, Wide(std::vector<std::string>{root_ + "a.avi", root_ + "b.AVI",
                                                   root_ + "d/e.avi", root_ + "ext/keep.avi"}));

    std::vector<std::wstring> collected;
    EXPECT_TRUE(CollectFolderFiles(Wide(root_), true, L".avi", collected));
    // One fewer than FindFiles, since the exact comparison leaves out b.AVI.
    EXPECT_EQ(collected.size(), 3u);
}

TEST_F(FolderOperations, DeleteFolderFilesRemovesPassingFilesAndEmptiedFolders) {
    MakeUsualTree();
    // Without recursion the file in d/ stays, although it matches.
    EXPECT_TRUE(DeleteFolderFiles(Wide(root_), L".avi", false));
    EXPECT_FALSE(Exists(root_ + "a.avi"));
    EXPECT_FALSE(Exists(root_ + "b.AVI"));
    EXPECT_TRUE(Exists(root_ + "d/e.avi"));

    // With its only file deleted, d/ goes too. The root stays because c.264 did not pass the
    // filter.
    EXPECT_TRUE(DeleteFolderFiles(Wide(root_), L".AVI", true));
    EXPECT_FALSE(Exists(root_ + "d"));
    EXPECT_TRUE(Exists(root_ + "c.264"));

    // The last file goes, and the root folder, now empty, is removed with it.
    EXPECT_TRUE(DeleteFolderFiles(Wide(root_), L"*.*", true));
    EXPECT_FALSE(Exists(root_));
}

TEST_F(FolderOperations, DeletingWalksNeverEnterALinkToAnOutsideFolder) {
    const std::string outside = MakeOutsideFolder();
    for (const bool wholeTree : {false, true}) {
        // Can build the tree again in the second round only because the first one removed the root
        // completely.
        MakeUsualTree();
        ASSERT_EQ(symlink(outside.c_str(), (root_ + "ext").c_str()), 0);
        if (wholeTree)
            EXPECT_TRUE(RemoveFolderTree(Wide(root_)));
        else
            EXPECT_TRUE(DeleteFolderFiles(Wide(root_), L"", true));
        // The root can vanish only if the link in it was removed as well, while its target must
        // stay whole.
        EXPECT_FALSE(Exists(root_)) << wholeTree;
        EXPECT_EQ(ReadFile(outside + "keep.avi"), "keep") << wholeTree;
    }
}

TEST_F(FolderOperations, RemoveFolderTreeRemovesEverythingAndAcceptsAMissingFolder) {
    // A folder that is already gone counts as success, unlike for DeleteFolderFiles.
    EXPECT_TRUE(RemoveFolderTree(Wide(base_ + "missing/")));
    MakeUsualTree();
    MakeFolder(root_ + "d/deeper/");
    MakeFolder(root_ + "empty/");
    // A name with a leading dot must be found too, or the folder would not be empty and could not
    // be removed.
    WriteFile(root_ + "d/deeper/.hidden", "h");
    EXPECT_TRUE(RemoveFolderTree(Wide(base_ + "root")));
    EXPECT_FALSE(Exists(root_));
    EXPECT_TRUE(Exists(base_));
}

TEST_F(FolderOperations, CopyFolderFilesMakesTheDestinationOnlyForAPassingFile) {
    MakeUsualTree();
    const std::string copy = base_ + "copy/";
    // Finding nothing to copy is still a success.
    EXPECT_TRUE(CopyFolderFiles(Wide(root_), Wide(copy), L".mp4", true));
    EXPECT_FALSE(Exists(copy));

    MakeFolder(copy);
    // An existing target is replaced here, where CopyFolderFilesKeep below leaves it alone.
    WriteFile(copy + "c.264", "an older copy");
    EXPECT_TRUE(CopyFolderFiles(Wide(root_), Wide(copy), L".264", true));
    EXPECT_EQ(ReadFile(copy + "c.264"), "c");
    EXPECT_FALSE(Exists(copy + "a.avi"));
    EXPECT_FALSE(Exists(copy + "d")) << "no passing file below d/";

    EXPECT_TRUE(CopyFolderFiles(Wide(root_), Wide(copy), L".avi", true));
    EXPECT_EQ(ReadFile(copy + "d/e.avi"), "e");
    EXPECT_EQ(ReadFile(root_ + "d/e.avi"), "e");
}

TEST_F(FolderOperations, CopyFolderFilesKeepLeavesExistingFilesAlone) {
    MakeUsualTree();
    const std::string copy = base_ + "keep/";
    MakeFolder(copy);
    WriteFile(copy + "a.avi", "already there");
    // Passing over the existing a.avi is no failure, and b.AVI is still copied.
    EXPECT_TRUE(CopyFolderFilesKeep(Wide(root_), Wide(copy), L".avi", false));
    EXPECT_EQ(ReadFile(copy + "a.avi"), "already there");
    EXPECT_EQ(ReadFile(copy + "b.AVI"), "b");
    EXPECT_FALSE(Exists(copy + "d"));

    const std::string fresh = base_ + "fresh/";
    // In contrast to CopyFolderFiles, the folders are made even though no file passes.
    EXPECT_TRUE(CopyFolderFilesKeep(Wide(root_), Wide(fresh), L".mp4", true));
    EXPECT_TRUE(Exists(fresh + "d/")) << "made at the start, passing file or not";
}

TEST_F(FolderOperations, CopyFolderFilesSinceCopiesOnlyFilesWrittenAfterTheBound) {
    MakeUsualTree();
    // The four times lie around the bound: 60 seconds and 1 second after it are copied, exactly at
    // it and 60 seconds before are not. The comparison is strict.
    const time_t bound = time(nullptr) - kDay;
    SetModified(root_ + "a.avi", bound + 60);
    SetModified(root_ + "b.AVI", bound);
    SetModified(root_ + "c.264", bound - 60);
    SetModified(root_ + "d/e.avi", bound + 1);
    const std::string copy = base_ + "since/";
    EXPECT_TRUE(
        CopyFolderFilesSince(Wide(root_), Wide(copy), L"", true, xDateTime(int64_t{bound})));
    EXPECT_TRUE(Exists(copy + "a.avi"));
    EXPECT_FALSE(Exists(copy + "b.AVI")) << "written at the bound";
    EXPECT_FALSE(Exists(copy + "c.264"));
    EXPECT_TRUE(Exists(copy + "d/e.avi"));
}

TEST_F(FolderOperations, EveryCopyKeepsTheModificationTime) {
    MakeUsualTree();
    // Far enough back that a copy stamped with the current time could not pass.
    const time_t past = time(nullptr) - 10 * kDay;
    for (const char* name : {"a.avi", "b.AVI", "c.264", "d/e.avi"}) SetModified(root_ + name, past);

    EXPECT_TRUE(CopyFileW(Wide(root_ + "a.avi"), Wide(base_ + "single.avi"), true));
    EXPECT_TRUE(CopyFolderFiles(Wide(root_), Wide(base_ + "replace/"), L"", true));
    EXPECT_TRUE(CopyFolderFilesKeep(Wide(root_), Wide(base_ + "keep/"), L"", true));
    // The bound is a day before the files' time, so all four are copied and can be compared.
    EXPECT_TRUE(CopyFolderFilesSince(Wide(root_), Wide(base_ + "since/"), L"", true,
                                     xDateTime(int64_t{past - kDay})));

    std::vector<std::string> copies = {base_ + "single.avi"};
    for (const char* folder : {"replace/", "keep/", "since/"})
        for (const char* name : {"a.avi", "b.AVI", "c.264", "d/e.avi"})
            copies.push_back(base_ + folder + name);
    for (const std::string& copy : copies) {
        const struct timespec mtime = Modified(copy);
        EXPECT_EQ(mtime.tv_sec, past) << copy;
        // The sources were set to whole seconds, so a copy with a fraction took its time from
        // elsewhere.
        EXPECT_EQ(mtime.tv_nsec, 0) << copy;
    }
}

TEST_F(FolderOperations, CopyFileWKeepsOrReplacesAnExistingTarget) {
    MakeFolder(root_);
    WriteFile(root_ + "source", "new");
    WriteFile(root_ + "target", "old");
    // The last argument true means fail if the target exists; false replaces it.
    EXPECT_FALSE(CopyFileW(Wide(root_ + "source"), Wide(root_ + "target"), true));
    EXPECT_EQ(ReadFile(root_ + "target"), "old");
    EXPECT_TRUE(CopyFileW(Wide(root_ + "source"), Wide(root_ + "target"), false));
    EXPECT_EQ(ReadFile(root_ + "target"), "new");
}

TEST_F(FolderOperations, CopyingFollowsLinksIntoRealFoldersAndEndsALoop) {
    MakeUsualTree();
    const std::string outside = MakeOutsideFolder();
    ASSERT_EQ(symlink(outside.c_str(), (root_ + "ext").c_str()), 0);
    ASSERT_EQ(symlink(root_.c_str(), (root_ + "d/back").c_str()), 0);
    const std::string copy = base_ + "copy/";
    EXPECT_TRUE(CopyFolderFiles(Wide(root_), Wide(copy), L"", true));
    EXPECT_EQ(ReadFile(copy + "ext/keep.avi"), "keep");
    // The copy holds a real folder with the linked content, so it does not depend on the outside
    // folder.
    EXPECT_FALSE(IsLink(copy + "ext"));
    // The link back to the root is left out altogether, since following it would copy the tree
    // into itself again.
    EXPECT_FALSE(Exists(copy + "d/back"));
}

TEST_F(FolderOperations, MoveFolderFilesMovesPassingFilesAndRemovesEmptiedSources) {
    MakeUsualTree();
    const std::string moved = base_ + "moved/";
    EXPECT_TRUE(MoveFolderFiles(Wide(root_), Wide(moved), L".264", true));
    EXPECT_EQ(ReadFile(moved + "c.264"), "c");
    EXPECT_FALSE(Exists(root_ + "c.264"));
    EXPECT_TRUE(Exists(root_ + "a.avi"));
    // As with copying, a destination folder is made only where a file goes into it.
    EXPECT_FALSE(Exists(moved + "d")) << "no .264 file below d/";

    WriteFile(moved + "a.avi", "taken");
    // Returns true although a.avi has to stay, so success does not mean that the source is empty.
    EXPECT_TRUE(MoveFolderFiles(Wide(root_), Wide(moved), L"", true));
    EXPECT_EQ(ReadFile(moved + "a.avi"), "taken");
    EXPECT_EQ(ReadFile(root_ + "a.avi"), "a") << "a file whose target exists stays";
    EXPECT_EQ(ReadFile(moved + "b.AVI"), "b");
    EXPECT_EQ(ReadFile(moved + "d/e.avi"), "e");
    EXPECT_FALSE(Exists(root_ + "d")) << "emptied";
    EXPECT_TRUE(Exists(root_)) << "still holds a.avi";

    ASSERT_EQ(unlink((root_ + "a.avi").c_str()), 0);
    // Nothing is left to move now, but the empty root is still removed.
    EXPECT_TRUE(MoveFolderFiles(Wide(root_), Wide(moved), L"", true));
    EXPECT_FALSE(Exists(root_));
}

TEST_F(FolderOperations, MovingTakesALinkToAFolderAsItIs) {
    MakeFolder(root_);
    const std::string outside = MakeOutsideFolder();
    ASSERT_EQ(symlink(outside.c_str(), (root_ + "ext").c_str()), 0);
    const std::string moved = base_ + "moved/";
    EXPECT_TRUE(MoveFolderFiles(Wide(root_), Wide(moved), L"", true));
    // Copying enters such a link; moving transfers the link itself. Entering it would take
    // keep.avi out of a folder that is not part of the tree.
    EXPECT_TRUE(IsLink(moved + "ext"));
    EXPECT_EQ(ReadFile(outside + "keep.avi"), "keep");
    EXPECT_FALSE(Exists(root_));
}

TEST_F(FolderOperations, MoveFileWNeverReplaces) {
    MakeFolder(root_);
    WriteFile(root_ + "source", "new");
    WriteFile(root_ + "target", "old");
    // POSIX rename would silently replace the target; this call must refuse and leave both files
    // in place.
    EXPECT_FALSE(MoveFileW(Wide(root_ + "source"), Wide(root_ + "target")));
    EXPECT_EQ(ReadFile(root_ + "target"), "old");
    EXPECT_TRUE(MoveFileW(Wide(root_ + "source"), Wide(root_ + "free")));
    EXPECT_EQ(ReadFile(root_ + "free"), "new");
    EXPECT_FALSE(Exists(root_ + "source"));
}

TEST_F(FolderOperations, DeleteOldFilesDeletesOnlyMatchingFilesOlderThanTheDays) {
    const time_t now = time(nullptr);
    // The three spellings must mean the same: a leading star and blanks or line ends around the
    // filter do not count.
    for (const std::wstring filter : {L".log", L"*.log", L" *.log\r\n"}) {
        MakeFolder(root_);
        WriteFile(root_ + "trace_old.log", "");
        WriteFile(root_ + "trace_recent.log", "");
        WriteFile(root_ + "trace_old.txt", "");
        WriteFile(root_ + "other_old.log", "");
        // The ages are 8 days and 6 days, each plus an hour, on either side of the limit of 7. The
        // hour keeps the result independent of how long the test runs. The other two files are old
        // enough but fail on extension or prefix.
        SetModified(root_ + "trace_old.log", now - 8 * kDay - 3600);
        SetModified(root_ + "trace_recent.log", now - 6 * kDay - 3600);
        SetModified(root_ + "trace_old.txt", now - 8 * kDay - 3600);
        SetModified(root_ + "other_old.log", now - 8 * kDay - 3600);
        DeleteOldFiles(Wide(root_), 7, filter, L"trace_", false, false);
        EXPECT_FALSE(Exists(root_ + "trace_old.log"));
        EXPECT_TRUE(Exists(root_ + "trace_recent.log"));
        EXPECT_TRUE(Exists(root_ + "trace_old.txt"));
        EXPECT_TRUE(Exists(root_ + "other_old.log"));
        // The next filter starts with MakeFolder, which needs the folder gone.
        testsupport::RemoveTree(root_);
    }
    MakeFolder(root_);
    WriteFile(root_ + "any.bin", "");
    SetModified(root_ + "any.bin", now - 8 * kDay - 3600);
    // With "*.*" and an empty prefix only the age decides.
    DeleteOldFiles(Wide(root_), 7, L"*.*", L"", false, false);
    EXPECT_FALSE(Exists(root_ + "any.bin"));
    EXPECT_TRUE(Exists(root_)) << "removeEmpty not set";
}

TEST_F(FolderOperations, DeleteOldFilesRemovesOnlyFoldersItEmptied) {
    const time_t old = time(nullptr) - 8 * kDay - 3600;
    MakeFolder(root_);
    MakeFolder(root_ + "emptied/");
    MakeFolder(root_ + "passed_over/");
    WriteFile(root_ + "emptied/trace_1.log", "");
    WriteFile(root_ + "passed_over/trace_2.log", "");
    // Old enough and with the right extension, but without the prefix: it stays and so keeps its
    // folder.
    WriteFile(root_ + "passed_over/other.log", "");
    for (const char* name :
         {"emptied/trace_1.log", "passed_over/trace_2.log", "passed_over/other.log"})
        SetModified(root_ + name, old);

    DeleteOldFiles(Wide(root_), 7, L".log", L"trace_", true, true);
    EXPECT_FALSE(Exists(root_ + "emptied"));
    EXPECT_FALSE(Exists(root_ + "passed_over/trace_2.log"));
    EXPECT_TRUE(Exists(root_ + "passed_over/other.log"));
    // Still holds passed_over, so it was not emptied.
    EXPECT_TRUE(Exists(root_));

    const std::string outside = MakeOutsideFolder();
    // The file is old and matches the filter, so only the refusal to enter the link can keep it.
    SetModified(outside + "keep.avi", old);
    ASSERT_EQ(symlink(outside.c_str(), (root_ + "ext").c_str()), 0);
    DeleteOldFiles(Wide(root_), 7, L".avi", L"", true, true);
    EXPECT_TRUE(Exists(outside + "keep.avi")) << "links to folders are not entered";
}

}  // namespace
