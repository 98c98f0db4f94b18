/*
 * Checks how the program finds, creates and translates its paths: its own folder, the per-user
 * folders named by environment variables, configuration files seeded from defaults, and Windows
 * paths with drive letters. Much of this rests on process-wide state, namely the environment, the
 * replaced program folder and the drive map. Fixtures that change the program folder or the drive
 * map undo it in TearDown, and environment changes go through ScopedEnv objects. Seeding joins
 * several parts, since it reads from the program folder and writes to the configuration folder.
 */
#include "platform/core/folders.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/scoped_env.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"

namespace {

using testsupport::IsFolder;
using testsupport::ModeOf;
using testsupport::ReadFile;
using testsupport::ScopedEnv;
using testsupport::WriteFile;

std::string Home() { return testsupport::HomeRoot(); }

// Resolves links and ".." so that the text can be compared with what the program reports, and adds
// the closing slash that folder paths carry here. realpath allocates the result when given no
// buffer, so it has to be freed; on failure it returns null, the result is "" and free(nullptr)
// does nothing.
std::string RealFolder(const std::string& path) {
    char* resolved = realpath(path.c_str(), nullptr);
    std::string folder = resolved ? std::string(resolved) + "/" : "";
    free(resolved);
    return folder;
}

class ProgramFolderTest : public ::testing::Test {
protected:
    // An empty path switches the replacement off, so later tests see the real program folder
    // again.
    void TearDown() override { core::SetProgramFolderForTesting(""); }
};

// The expectation holds only if CORVANE_BIN_DIR names the folder the test binary runs from.
TEST_F(ProgramFolderTest, IsTheFolderOfTheRunningProgram) {
    EXPECT_EQ(core::ProgramFolder(), RealFolder(CORVANE_BIN_DIR));
    EXPECT_EQ(core::ProgramParentFolder(), RealFolder(std::string(CORVANE_BIN_DIR) + "/.."));
}

TEST_F(ProgramFolderTest, TestHookReplacesItAndEarlierReferencesStayValid) {
    // This is a copy, taken before any replacement, so that the last check can compare against the
    // original value.
    const std::string real = core::ProgramFolder();
    core::SetProgramFolderForTesting("/opt/first");
    // Both the reference and the raw pointer are held across the next replacement. The check on
    // firstText below requires that the earlier text is neither freed nor overwritten when a new
    // folder is set.
    const std::string& first = core::ProgramFolder();
    const char* firstText = first.c_str();
    EXPECT_EQ(first, "/opt/first/");
    EXPECT_EQ(core::ProgramParentFolder(), "/opt/");

    core::SetProgramFolderForTesting("/second/");
    // A missing closing slash is added, as with "/opt/first" above, and an existing one is not
    // doubled. The parent of a top-level folder is "/".
    EXPECT_EQ(core::ProgramFolder(), "/second/");
    EXPECT_EQ(core::ProgramParentFolder(), "/");
    EXPECT_STREQ(firstText, "/opt/first/");

    core::SetProgramFolderForTesting("");
    EXPECT_EQ(core::ProgramFolder(), real);
}

class PerUserFolderTest : public ::testing::Test {
protected:
    // Only builds a path and creates nothing, so a test can tell whether the code under test made
    // the folder.
    std::string Fresh(const std::string& name) { return Home() + "/fresh-" + name; }
};

TEST_F(PerUserFolderTest, EachFolderFollowsItsVariableAndIsCreatedPrivate) {
    const struct {
        const char* variable;
        std::string (*folder)();
    } cases[] = {
        {"XDG_CONFIG_HOME", core::ConfigDir},
        {"XDG_STATE_HOME", core::StateDir},
        {"XDG_CACHE_HOME", core::CacheDir},
        {"XDG_RUNTIME_DIR", core::RuntimeDir},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable);
        // Neither the fresh folder nor "nested" exists yet, so the whole chain has to be created.
        // The variable is set with a closing slash, which must not show up twice in the result.
        const std::string base = Fresh(c.variable) + "/nested";
        ScopedEnv variable(c.variable, (base + "/").c_str());
        const std::string folder = c.folder();
        EXPECT_EQ(folder, base + "/CorvanePlayer/");
        ASSERT_TRUE(IsFolder(folder));
        // The mask drops the file type and keeps the permission bits together with set-id and
        // sticky, so the folder must be open to its owner and nobody else.
        EXPECT_EQ(ModeOf(folder) & 07777, 0700u);
    }
}

TEST_F(PerUserFolderTest, UnsetEmptyOrRelativeVariablesFallBackBelowHome) {
    const std::string home = Fresh("home");
    ScopedEnv homeVariable("HOME", home.c_str());
    const struct {
        const char* variable;
        std::string (*folder)();
        const char* belowHome;
    } cases[] = {
        {"XDG_CONFIG_HOME", core::ConfigDir, "/.config/CorvanePlayer/"},
        {"XDG_STATE_HOME", core::StateDir, "/.local/state/CorvanePlayer/"},
        {"XDG_CACHE_HOME", core::CacheDir, "/.cache/CorvanePlayer/"},
        {"XDG_DATA_HOME", core::DataDir, "/.local/share/"},
    };
    for (const auto& c : cases) {
        // A null pointer stands for an unset variable. A relative value is treated like no value
        // at all, so the result does not depend on the current folder.
        for (const char* value : {static_cast<const char*>(nullptr), "", "relative/path"}) {
            SCOPED_TRACE(std::string(c.variable) + "=" + (value ? value : "(unset)"));
            ScopedEnv variable(c.variable, value);
            EXPECT_EQ(c.folder(), home + c.belowHome);
        }
    }
}

TEST_F(PerUserFolderTest, RuntimeFolderFallsBackOnTheCacheFolder) {
    ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    EXPECT_EQ(core::RuntimeDir(), core::CacheDir());
}

// Unlike the configuration, state, cache and runtime folders, this one gets no program subfolder,
// only a closing slash.
TEST_F(PerUserFolderTest, DataFolderIsTheVariableItselfAndNotCreated) {
    const std::string data = Fresh("data");
    ScopedEnv variable("XDG_DATA_HOME", data.c_str());
    EXPECT_EQ(core::DataDir(), data + "/");
    EXPECT_FALSE(IsFolder(data));
}

class SeedConfigFileTest : public ::testing::Test {
protected:
    // program_ ends with a slash because the tests append file names to it directly. Nothing here
    // removes the two folders between tests, so each test uses a file name of its own; a copy left
    // by another test would be kept instead of seeded.
    void SetUp() override {
        program_ = Home() + "/seed-program/";
        ASSERT_TRUE(core::MakeFolders(program_, 0700));
        core::SetProgramFolderForTesting(program_);
        config_ = Home() + "/seed-config";
        configVariable_.emplace("XDG_CONFIG_HOME", config_.c_str());
    }
    void TearDown() override { core::SetProgramFolderForTesting(""); }

    std::string program_;
    std::string config_;
    // Optional because the value is known only in SetUp. It is destroyed with the fixture object,
    // after TearDown, so the variable stays in force for the whole test body.
    std::optional<ScopedEnv> configVariable_;
};

TEST_F(SeedConfigFileTest, CopiesTheProgramFoldersDefaultWhenMissing) {
    WriteFile(program_ + "LOG.INI", "[LOG]\r\nLEVEL=2\r\n");
    const std::string path = core::SeedConfigFile("LOG.INI");
    EXPECT_EQ(path, config_ + "/CorvanePlayer/LOG.INI");
    // The copy is byte for byte, with the CR LF line ends intact.
    EXPECT_EQ(ReadFile(path), "[LOG]\r\nLEVEL=2\r\n");
}

TEST_F(SeedConfigFileTest, KeepsTheUsersOwnCopy) {
    WriteFile(program_ + "Player.ini", "default");
    // ConfigDir creates the folder as it returns the path, which is why the file can be written
    // straight away.
    WriteFile(core::ConfigDir() + "Player.ini", "edited");
    EXPECT_EQ(ReadFile(core::SeedConfigFile("Player.ini")), "edited");
}

TEST_F(SeedConfigFileTest, WithoutADefaultOnlyNamesThePath) {
    const std::string path = core::SeedConfigFile("None.ini");
    EXPECT_EQ(path, config_ + "/CorvanePlayer/None.ini");
    // The zero mode shows that no empty file was left behind at the returned path.
    EXPECT_EQ(ModeOf(path), 0u);
}

TEST(MakeFolders, CreatesEveryMissingLevelWithTheMode) {
    const std::string top = Home() + "/make-folders";
    EXPECT_TRUE(core::MakeFolders(top + "/a/b/c/", 0700));
    // Checks a middle level, since the mode has to apply to the parents too and not just to the
    // last folder. The second call shows that an existing tree counts as success.
    EXPECT_EQ(ModeOf(top + "/a/b") & 07777, 0700u);
    EXPECT_TRUE(core::MakeFolders(top + "/a/b/c", 0700));
}

TEST(MakeFolders, FailsWhereARegularFileIsInTheWay) {
    const std::string top = Home() + "/make-folders-file";
    ASSERT_TRUE(core::MakeFolders(top, 0700));
    WriteFile(top + "/plain", "x");
    // Three failures: a file as a parent, a file as the target itself, and an empty path.
    EXPECT_FALSE(core::MakeFolders(top + "/plain/below", 0700));
    EXPECT_FALSE(core::MakeFolders(top + "/plain", 0700));
    EXPECT_FALSE(core::MakeFolders("", 0700));
}

class DriveMapTest : public ::testing::Test {
protected:
    // Registrations outlive a test, so they are dropped here. A test that registers another letter
    // has to add it to this list.
    void TearDown() override {
        for (char letter : {'C', 'D', 'E', 'R'}) core::UnregisterDrive(letter);
    }
};

// A mapped root is joined with exactly one slash: "D:relative" becomes "/media/card/relative", and
// "R:\x" with root "/" becomes "/x". A bare "D:" gives the root without its closing slash. A
// letter without a mapping gives an empty path, whereas "1:" is no drive letter, so only its
// separators change.
TEST_F(DriveMapTest, NormalizePathMapsSeparatorsAndDriveLetters) {
    core::RegisterDrive('D', "/media/card/");
    core::RegisterDrive('r', "/");
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"rec\\2016\\a.dat", "rec/2016/a.dat"},
        {"/already/local", "/already/local"},
        {"D:\\Record\\ch1.dat", "/media/card/Record/ch1.dat"},
        {"d:/Record/", "/media/card/Record/"},
        {"D:", "/media/card"},
        {"D:\\", "/media/card/"},
        {"D:relative", "/media/card/relative"},
        {"R:\\x", "/x"},
        {"E:\\unmapped", ""},
        {"1:\\not-a-drive", "1:/not-a-drive"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(core::NormalizePath(c.in), c.out) << c.in;
}

TEST_F(DriveMapTest, RegisterResolveAndUnregister) {
    EXPECT_FALSE(core::ResolveDrive('C'));
    core::RegisterDrive('c', "/mnt/c");
    EXPECT_EQ(core::ResolveDrive('C'), "/mnt/c");
    // Registering a letter again replaces its root, and either case of the letter finds it.
    core::RegisterDrive('C', "/mnt/other");
    EXPECT_EQ(core::ResolveDrive('c'), "/mnt/other");
    core::UnregisterDrive('c');
    EXPECT_FALSE(core::ResolveDrive('C'));
    // A character that is no letter is ignored without an error.
    core::RegisterDrive('#', "/mnt/x");
    EXPECT_FALSE(core::ResolveDrive('#'));
}

}  // namespace
