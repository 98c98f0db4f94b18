/*
 * Checks how the attached log profile decides the logger's file name, line format and lifetime,
 * and whether LOG.INI is read again while logging. A test attaches a profile, fetches the logger
 * through CLog::GetInstance, writes, and compares the files in the log folder. The profile, the
 * logger and the test clock are shared by the whole process, so the fixture resets them before and
 * after each test.
 */
#include "foundation/helpers/log_profile.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/helpers/log.h"
#include "foundation/helpers/module_paths.h"
#include "platform/core/clock.h"
#include "platform/core/folders.h"
#include "tests/foundation/helpers/log_folder.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"

namespace {

using logtest::LogFiles;
using logtest::LogFolder;

class LogProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The old logger has to go before its folder is removed, so that no test continues with a
        // file that was opened earlier.
        Restore();
        testsupport::RemoveTree(LogFolder());
        unlink((core::ConfigDir() + "LOG.INI").c_str());
        SYSTEMTIME utc{};
        utc.wYear = 2016;
        utc.wMonth = 6;
        utc.wDay = 23;
        utc.wHour = 6;  // 14:05:09 under TZ=CST-8
        utc.wMinute = 5;
        utc.wSecond = 9;
        utc.wMilliseconds = 42;
        core::TestClock::SetWallTime(utc);
    }
    void TearDown() override { Restore(); }

    static void Restore() {
        AttachModuleLog(kDefaultLogProfile);
        CLog::DestroyInstance();
        core::TestClock::Reset();
    }
};

TEST_F(LogProfileTest, EachFamilyNamesAndFormatsItsFiles) {
    const std::string times = "2016-06-23 14-05-09----2016-06-23 14-05-09.log";
    // The asf line carries milliseconds, padded to four digits, and the other two leave them out.
    // The rec file name starts with the program's name and has "unknow" where no name was set.
    const struct {
        const char* family;
        LogProfile profile;
        std::string file;
        std::string line;
    } cases[] = {
        {"asf", kAsfModuleLogProfile, "avsrc_asf----" + times, "2016-06-23   14:05:09 0042  text\r\n"},
        {"krv", kKrvModuleLogProfile, "avsrc_krv----" + times, "2016-06-23   14:05:09   text\r\n"},
        {"rec", kRecModuleLogProfile, std::string(GetExeBaseName()) + "----unknow----" + times,
         "2016-06-23   14:05:09   text\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family);
        // The logger of the previous row must be gone before the next profile is attached, so that
        // the new one starts under its own name and format.
        CLog::DestroyInstance();
        testsupport::RemoveTree(LogFolder());
        AttachModuleLog(c.profile);
        CLog::Write(CLog::GetInstance(), 2, "%s", "text");
        ASSERT_EQ(LogFiles(), std::vector<std::string>{c.file});
        EXPECT_EQ(testsupport::ReadFile(LogFolder() + c.file), c.line);
    }
}

TEST_F(LogProfileTest, DisabledProfileHasNoLoggerAndWritesNoFile) {
    AttachModuleLog(kDiskModuleLogProfile);
    EXPECT_EQ(CLog::GetInstance(), nullptr);
    // With this profile GetInstance gives null, and Write has to accept that, so callers need no
    // check of their own.
    CLog::Write(CLog::GetInstance(), 5, "%s", "dropped");
    EXPECT_TRUE(LogFiles().empty());
}

TEST_F(LogProfileTest, DetachEndsLoggingUnlessTheProfileKeepsTheLogger) {
    AttachModuleLog(kKrvModuleLogProfile);
    CLog::Write(CLog::GetInstance(), 2, "%s", "before detach");
    // The krv profile gives up its logger here: GetInstance turns null and later lines are
    // dropped, while the file already written stays.
    DetachModuleLog();
    EXPECT_TRUE(ModuleLogDetached());
    EXPECT_EQ(CLog::GetInstance(), nullptr);
    CLog::Write(CLog::GetInstance(), 2, "%s", "after detach");
    const std::vector<std::string> files = LogFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(testsupport::ReadFile(LogFolder() + files[0]), "2016-06-23   14:05:09   before detach\r\n");

    // Attaching again after a detach brings logging back. This profile keeps its logger through
    // the next detach, as the unchanged pointer shows.
    AttachModuleLog(kRecModuleLogProfile);
    CLog* kept = CLog::GetInstance();
    ASSERT_NE(kept, nullptr);
    DetachModuleLog();
    EXPECT_FALSE(ModuleLogDetached());
    EXPECT_EQ(CLog::GetInstance(), kept);
}

// The settings are read again only once 60,000 ms of ticks have passed since
// the last read.
TEST_F(LogProfileTest, RecProfileReadsLogIniAgainAfterAMinute) {
    // The tick is fixed before the first write, so the first reading of the settings counts from
    // 1000.
    core::TestClock::SetTick(1000);
    AttachModuleLog(kRecModuleLogProfile);
    CLog::Write(CLog::GetInstance(), 2, "%s", "level 2 read");

    // The temporary stream closes at the end of the statement, so the new level is on disk before
    // the next write.
    std::ofstream(core::ConfigDir() + "LOG.INI", std::ios::trunc) << "[LOG]\r\nLEVEL=3\r\n";
    // At tick 60,999 just 59,999 ms have passed and level 2 still holds. One more tick completes
    // the minute; LEVEL=3 is then read before the line is judged, which drops the next level 2
    // line.
    core::TestClock::AdvanceTick(59999);
    CLog::Write(CLog::GetInstance(), 2, "%s", "still written");
    core::TestClock::AdvanceTick(1);
    CLog::Write(CLog::GetInstance(), 2, "%s", "dropped");
    CLog::Write(CLog::GetInstance(), 3, "%s", "level 3 written");

    const std::vector<std::string> files = LogFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(testsupport::ReadFile(LogFolder() + files[0]),
              "2016-06-23   14:05:09   level 2 read\r\n"
              "2016-06-23   14:05:09   still written\r\n"
              "2016-06-23   14:05:09   level 3 written\r\n");
}

TEST_F(LogProfileTest, OtherProfilesKeepTheLevelTheyReadAtStart) {
    AttachModuleLog(kAsfModuleLogProfile);
    core::TestClock::SetTick(1000);
    CLog::Write(CLog::GetInstance(), 2, "%s", "first");
    std::ofstream(core::ConfigDir() + "LOG.INI", std::ios::trunc) << "[LOG]\r\nLEVEL=3\r\n";
    // Ten times the interval of the rec profile, and the level 2 line must still be written.
    core::TestClock::AdvanceTick(600000);
    CLog::Write(CLog::GetInstance(), 2, "%s", "second");
    const std::vector<std::string> files = LogFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_NE(testsupport::ReadFile(LogFolder() + files[0]).find("second"), std::string::npos);
}

TEST(ModulePathsTest, HostProgramBaseNameAndProgramFolder) {
    // This ties the test to the name of its executable; renaming the test program means changing
    // it here too.
    EXPECT_STREQ(GetExeBaseName(), "foundation_helpers_tests");
    char folder[MAX_PATH] = "x";
    // A null module stands for the program itself.
    ASSERT_TRUE(GetModuleDirA(nullptr, folder));
    EXPECT_EQ(folder, core::ProgramFolder());
    EXPECT_EQ(std::string(folder).back(), '/');
}

}  // namespace
