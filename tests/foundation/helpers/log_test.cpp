/*
 * Checks the rolling log from its settings in LOG.INI to the bytes in its files, and after it the
 * two debug print functions. CLog is one shared logger: settings are read and a file is opened as
 * it is used, so tests call DestroyInstance before they change LOG.INI or clear the folder. A line
 * passes the level check, gets a time prefix and is appended; a file found past 1 MiB is replaced
 * by a new one, and opening a file trims the folder to the size limit. Most expected names and
 * sizes are exact, made possible by setting the test clock.
 */
#include "foundation/helpers/log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/helpers/debug_output.h"
#include "platform/core/clock.h"
#include "platform/core/folders.h"
#include "tests/foundation/helpers/log_folder.h"
#include "tests/support/test_time.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"

namespace {

constexpr long long kLogMiB = 1048576;

using logtest::LogFiles;
using logtest::LogFolder;

// The lines of a log file, each without its CR LF; a missing CR LF at the
// end shows as a last line that does not end the file.
std::vector<std::string> Lines(const std::string& content) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < content.size()) {
        const size_t end = content.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(content.substr(start) + "<unterminated>");
            break;
        }
        lines.push_back(content.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// The text after the line prefix.
std::string TextOf(const std::string& line) { return line.size() >= 28 ? line.substr(28) : line; }

// A sparse file of `size` bytes whose last write lies `ageSeconds` back.
void MakeOldFile(const std::string& path, long long size, int ageSeconds) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(ftruncate(fd, size), 0);
    timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= ageSeconds;
    times[1] = times[0];
    // The times are set last because changing the file's length updates its modification time.
    ASSERT_EQ(futimens(fd, times), 0);
    close(fd);
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Destroying the logger first makes the next one read the settings afresh and open its own
        // file, not one that is removed below.
        CLog::DestroyInstance();
        core::TestClock::Reset();
        testsupport::RemoveTree(LogFolder());
        unlink((core::ConfigDir() + "LOG.INI").c_str());
    }
    void TearDown() override {
        CLog::DestroyInstance();
        core::TestClock::Reset();
        core::SetProgramFolderForTesting("");
    }

    static void SetLogIni(const std::string& content) {
        testsupport::WriteFile(core::ConfigDir() + "LOG.INI", content);
    }
};

TEST_F(LogTest, FileNameAndLinePrefixFollowTheFixedFormats) {
    // The name becomes part of the file name, so it is set before the first write opens the file.
    CLog::GetInstance()->SetName("Player");
    CLog::Write(CLog::GetInstance(), 2, "CDlgVideo::PlayFileByIndex %d", 1);

    const std::vector<std::string> files = LogFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::regex name("Player----(\\d{4}-\\d{2}-\\d{2} \\d{2}-\\d{2}-\\d{2})----"
                          "(\\d{4}-\\d{2}-\\d{2} \\d{2}-\\d{2}-\\d{2})\\.log");
    EXPECT_TRUE(std::regex_match(files[0], name)) << files[0];
    const std::string content = testsupport::ReadFile(LogFolder() + files[0]);
    const std::regex line("\\d{4}-\\d{2}-\\d{2}   \\d{2}:\\d{2}:\\d{2} \\d{4}  "
                          "CDlgVideo::PlayFileByIndex 1\r\n");
    EXPECT_TRUE(std::regex_match(content, line)) << content;
}

// Logs may name files, folders and users: the state folder, the log folder
// and the files are the owner's alone, and narrowed when found wider.
TEST_F(LogTest, TheLogFilesAndTheirFoldersAreTheOwnersAlone) {
    // With a fixed time both rounds arrive at the same file name, so the second round reopens the
    // first round's file.
    core::TestClock::SetWallTime(testsupport::MakeSystemTime(2016, 6, 23, 6, 5, 9));
    const auto modeOf = [](const std::string& path) {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
    };
    // The first round checks modes at creation. The second widens the existing folders to 0755 and
    // the file to 0644, then expects the next logger to narrow them to 0700 and 0600.
    for (const bool wider : {false, true}) {
        SCOPED_TRACE(wider);
        std::vector<std::pair<std::string, mode_t>> expected = {{core::StateDir(), 0700}, {LogFolder(), 0700}};
        for (const std::string& file : LogFiles()) expected.emplace_back(LogFolder() + file, 0600);
        if (wider)
            for (const auto& [path, mode] : expected) ASSERT_EQ(chmod(path.c_str(), mode == 0700 ? 0755 : 0644), 0);
        CLog::DestroyInstance();
        CLog::GetInstance()->SetName("Player");
        CLog::Write(CLog::GetInstance(), 2, "x");
        ASSERT_EQ(LogFiles().size(), 1u);
        expected.emplace_back(LogFolder() + LogFiles()[0], 0600);
        for (const auto& [path, mode] : expected) EXPECT_EQ(modeOf(path), mode) << path;
    }
}

TEST_F(LogTest, TimesComeFromTheLocalClock) {
    SYSTEMTIME utc = testsupport::MakeSystemTime(2016, 6, 23, 6, 5, 9);
    utc.wMilliseconds = 42;
    core::TestClock::SetWallTime(utc);  // TZ=CST-8: 14:05:09 local
    CLog::GetInstance()->SetName("Player");
    CLog::Write(CLog::GetInstance(), 2, "x");

    const std::string expected = "Player----2016-06-23 14-05-09----2016-06-23 14-05-09.log";
    ASSERT_EQ(LogFiles(), std::vector<std::string>{expected});
    // 42 milliseconds appear as "0042", four digits wide.
    EXPECT_EQ(testsupport::ReadFile(LogFolder() + expected), "2016-06-23   14:05:09 0042  x\r\n");
}

TEST_F(LogTest, LevelFromLogIni) {
    // A line is written when its level is at least LEVEL. Without that key the level is 2, so the
    // last two rows write level 2 and drop level 1.
    const struct {
        const char* ini;
        int level;
        bool written;
    } cases[] = {
        {"[LOG]\r\nLEVEL=3\r\n", 2, false}, {"[LOG]\r\nLEVEL=3\r\n", 3, true},
        {"[LOG]\r\nLEVEL=0\r\n", 2, true},  {"[LOG]\r\nLEVEL=0\r\n", 0, true},
        {"[LOG]\r\nSIZE=6\r\n", 2, true},   {"[LOG]\r\nSIZE=6\r\n", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ini) + " level " + std::to_string(c.level));
        // A logger that lived on would still hold the level of the previous row.
        CLog::DestroyInstance();
        testsupport::RemoveTree(LogFolder());
        SetLogIni(c.ini);
        CLog::Write(CLog::GetInstance(), c.level, "line");
        EXPECT_EQ(LogFiles().size(), c.written ? 1u : 0u);
    }
}

TEST_F(LogTest, MissingLogIniIsSeededFromTheProgramFolder) {
    const std::string program = testsupport::HomeRoot() + "/program/";
    mkdir(program.c_str(), 0700);
    testsupport::WriteFile(program + "LOG.INI", "[LOG]\r\nLEVEL=3\r\n");
    core::SetProgramFolderForTesting(program);

    // The seeded level 3 must apply to this very first line, so the copy into the config folder
    // has to happen before the settings are read.
    CLog::Write(CLog::GetInstance(), 2, "dropped");
    EXPECT_TRUE(LogFiles().empty());
    EXPECT_EQ(testsupport::ReadFile(core::ConfigDir() + "LOG.INI"), "[LOG]\r\nLEVEL=3\r\n");
}

// The size limit shows in the trim at open: a file just below the limit stays,
// a file of exactly the limit goes.
TEST_F(LogTest, SizeLimitFromLogIni) {
    // 6 and 1024 are taken as given. The values below 5 and the one above 1024 fall back to 5 MiB
    // and are not clamped to the nearest bound.
    const struct {
        const char* size;
        long long limitMiB;
    } cases[] = {{"6", 6}, {"1024", 1024}, {"0", 5}, {"1", 5}, {"5", 5}, {"1025", 5}, {"-3", 5}};
    for (const auto& c : cases) {
        // For SIZE=6 the two old files have 6,291,455 and 6,291,456 bytes: the first stays and the
        // second is deleted.
        for (const long long oldSize : {c.limitMiB * kLogMiB - 1, c.limitMiB * kLogMiB}) {
            SCOPED_TRACE(std::string("SIZE=") + c.size + ", old file " + std::to_string(oldSize));
            CLog::DestroyInstance();
            testsupport::RemoveTree(LogFolder());
            SetLogIni(std::string("[LOG]\r\nSIZE=") + c.size + "\r\n");
            // The old file has to be in place before the logger opens its own, since the trim runs
            // at that moment.
            ASSERT_TRUE(core::MakeFolders(LogFolder(), 0700));
            MakeOldFile(LogFolder() + "old.log", oldSize, 3600);
            CLog::Write(CLog::GetInstance(), 2, "opens the file");
            EXPECT_EQ(testsupport::Exists(LogFolder() + "old.log"), oldSize < c.limitMiB * kLogMiB);
        }
    }
}

// Writes 1024-byte lines (prefix, text and CR LF) up to `bytes`; the last
// line takes the remainder.
void FillTo(long long bytes) {
    // The prefix "2016-06-23   14:05:09 0042  " takes 10 + 3 + 8 + 1 + 4 + 2 = 28 bytes, and CR LF
    // takes 2.
    constexpr int kLine = 1024, kOverhead = 28 + 2;
    long long written = 0;
    while (written < bytes) {
        const long long rest = bytes - written;
        // A remainder below two full lines goes into one line, so no rest is left that is too
        // short for prefix and line end. For 1,048,577 bytes the last line has 1025. `bytes`
        // itself must be at least 30.
        const int length = rest >= 2 * kLine ? kLine : static_cast<int>(rest);
        CLog::Write(CLog::GetInstance(), 2, "%s", std::string(length - kOverhead, 'f').c_str());
        written += length;
    }
}

TEST_F(LogTest, RollsOverOnlyPastOneMebibyte) {
    const SYSTEMTIME start = testsupport::MakeSystemTime(2016, 6, 23, 6, 5, 9);
    const std::string first = "unknow----2016-06-23 14-05-09----2016-06-23 14-05-09.log";
    const std::string second = "unknow----2016-06-23 14-05-10----2016-06-23 14-05-10.log";
    const std::string third = "unknow----2016-06-23 14-05-11----2016-06-23 14-05-11.log";

    // Exactly 1,048,576 bytes take one more line; then the file is past the
    // limit and the next line opens a new file.
    core::TestClock::SetWallTime(start);
    FillTo(kLogMiB);
    ASSERT_EQ(LogFiles(), std::vector<std::string>{first});
    // The clock moves before each further write, so a new file would show itself by a different
    // name.
    core::TestClock::AdvanceWall(1000);
    CLog::Write(CLog::GetInstance(), 2, "still the first file");
    EXPECT_EQ(LogFiles(), std::vector<std::string>{first});
    core::TestClock::AdvanceWall(1000);
    CLog::Write(CLog::GetInstance(), 2, "in a new file");
    // The size is compared before a line is written, and the name carries the time of that write:
    // two seconds after the start, hence `third`.
    EXPECT_EQ(LogFiles(), (std::vector<std::string>{first, third}));
    EXPECT_EQ(Lines(testsupport::ReadFile(LogFolder() + first)).back().substr(28), "still the first file");
    EXPECT_EQ(Lines(testsupport::ReadFile(LogFolder() + third)).size(), 1u);

    // 1,048,577 bytes make the very next line open a new file.
    CLog::DestroyInstance();
    testsupport::RemoveTree(LogFolder());
    core::TestClock::SetWallTime(start);
    FillTo(kLogMiB + 1);
    core::TestClock::AdvanceWall(1000);
    CLog::Write(CLog::GetInstance(), 2, "in a new file");
    EXPECT_EQ(LogFiles(), (std::vector<std::string>{first, second}));
    EXPECT_EQ(testsupport::ReadFile(LogFolder() + first).size(), static_cast<size_t>(kLogMiB + 1));
}

TEST_F(LogTest, RollOverWithinTheSameSecondAppendsToTheSameFile) {
    core::TestClock::SetWallTime(testsupport::MakeSystemTime(2016, 6, 23, 6, 5, 9));
    FillTo(kLogMiB + 1);
    // The new name is built to the second and so equals the old one. The file must be opened for
    // appending, or the first mebibyte would be lost.
    CLog::Write(CLog::GetInstance(), 2, "after the roll-over");

    const std::vector<std::string> files = LogFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::string content = testsupport::ReadFile(LogFolder() + files[0]);
    // The 19 bytes are the text "after the roll-over", between its 28-byte prefix and the CR LF.
    EXPECT_EQ(content.size(), static_cast<size_t>(kLogMiB + 1 + 28 + 19 + 2));
    EXPECT_EQ(TextOf(Lines(content).back()), "after the roll-over");
}

// Another logger's open file holds a shared lock, so the trim passes it by
// and deletes the next oldest instead.
TEST_F(LogTest, TrimAtOpenSparesAnotherLoggersOpenFile) {
    SetLogIni("[LOG]\r\nSIZE=6\r\n");
    CLog::GetInstance()->SetName("first");
    CLog::Write(CLog::GetInstance(), 2, "first logger");
    const std::vector<std::string> opened = LogFiles();
    ASSERT_EQ(opened.size(), 1u);
    const std::string openFile = LogFolder() + opened[0];
    // This time lies in 2001, which makes the open file the first candidate for deletion. It is
    // set after the write, which would have renewed it.
    timespec oldest[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, openFile.c_str(), oldest, 0), 0);
    // old1 has the greatest age and old6 the least. Together they fill the 6 MiB limit, and the
    // first logger's line puts the folder over it; deleting one of them is enough.
    for (int i = 1; i <= 6; ++i) MakeOldFile(LogFolder() + "old" + std::to_string(i) + ".log", kLogMiB, 7200 - i);

    // The second logger lives in a child process, as a second program would.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CLog::DestroyInstance();  // the inherited descriptor keeps the parent's lock
        CLog::GetInstance()->SetName("second");
        CLog::Write(CLog::GetInstance(), 2, "second logger");
        // _exit skips the exit handlers and buffered output that the child inherited from the test
        // program.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    EXPECT_TRUE(testsupport::Exists(openFile));
    EXPECT_FALSE(testsupport::Exists(LogFolder() + "old1.log"));
    for (int i = 2; i <= 6; ++i) EXPECT_TRUE(testsupport::Exists(LogFolder() + "old" + std::to_string(i) + ".log")) << i;
    CLog::Write(CLog::GetInstance(), 2, "first logger again");
    // The first logger still writes to the file it had open, so the trim has not cut it off.
    EXPECT_EQ(Lines(testsupport::ReadFile(openFile)).size(), 2u);
}

TEST_F(LogTest, WriteAfterDestroyInstanceStartsAFreshUnnamedLogger) {
    CLog::Write(nullptr, 2, "no logger");  // must simply return
    CLog::GetInstance()->SetName("Player");
    CLog::Write(CLog::GetInstance(), 2, "named");
    CLog::DestroyInstance();
    // GetInstance builds a new logger here. The earlier name is not carried over, and the file
    // name starts with "unknow".
    CLog::Write(CLog::GetInstance(), 2, "after destroy");

    const std::vector<std::string> files = LogFiles();
    ASSERT_EQ(files.size(), 2u);
    // 'P' comes before 'u', so the named logger's file is the first in the list.
    EXPECT_EQ(files[0].rfind("Player----", 0), 0u);
    EXPECT_EQ(files[1].rfind("unknow----", 0), 0u);
    EXPECT_EQ(TextOf(testsupport::ReadFile(LogFolder() + files[1])), "after destroy\r\n");
}

TEST_F(LogTest, WriteTextKeepsPercentSigns) {
    // WriteText takes its text literally. Passed to Write as a format, these specifiers would look
    // for arguments that do not exist.
    CLog::GetInstance()->WriteText(2, "100% done, %s %d %n");
    CLog::GetInstance()->WriteText(1, "below the level");
    const std::vector<std::string> files = LogFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(TextOf(testsupport::ReadFile(LogFolder() + files[0])), "100% done, %s %d %n\r\n");
}

TEST_F(LogTest, OverlongLinesAreCutButKeepTheirLineEnd) {
    const std::string longText(20000, 'x');
    CLog::Write(CLog::GetInstance(), 2, "%s", longText.c_str());
    CLog::GetInstance()->WriteText(2, longText.c_str());
    CLog::Write(CLog::GetInstance(), 2, "short");

    const std::vector<std::string> lines = Lines(testsupport::ReadFile(LogFolder() + LogFiles().at(0)));
    ASSERT_EQ(lines.size(), 3u);
    // The whole line is limited to 10,239 bytes: 28 for the prefix, 10,209 of text and 2 for CR
    // LF. The short third line shows that the cut lines still end properly.
    EXPECT_EQ(lines[0].size() + 2, 10239u);
    EXPECT_EQ(lines[1].size() + 2, 10239u);
    EXPECT_EQ(TextOf(lines[2]), "short");
}

TEST_F(LogTest, ConcurrentWritersNeverTearALine) {
    constexpr int kThreads = 8, kLines = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Each thread writes its own letter in its own length, for example 43 times 'd' for thread
        // 3. Bytes mixed in from another thread would break the pattern or the comparison.
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                CLog::Write(CLog::GetInstance(), 2, "thread %d line %04d %s", t, i,
                            std::string(40 + t, static_cast<char>('a' + t)).c_str());
        });
    }
    for (std::thread& thread : threads) thread.join();
    CLog::DestroyInstance();

    const std::regex line("\\d{4}-\\d{2}-\\d{2}   \\d{2}:\\d{2}:\\d{2} \\d{4}  "
                          "thread (\\d) line (\\d{4}) ([a-h]+)");
    std::set<std::pair<int, int>> seen;
    // The 16,000 lines come to about 1.48 million bytes, past the roll-over size, so they may be
    // spread over more than one file.
    for (const std::string& file : LogFiles()) {
        for (const std::string& text : Lines(testsupport::ReadFile(LogFolder() + file))) {
            std::smatch match;
            ASSERT_TRUE(std::regex_match(text, match, line)) << text;
            const int t = std::stoi(match[1]);
            EXPECT_EQ(match[3].str(), std::string(40 + t, static_cast<char>('a' + t)));
            // A line seen twice makes emplace report false. With the final count this proves that
            // each line arrived exactly once.
            EXPECT_TRUE(seen.emplace(t, std::stoi(match[2])).second) << text;
        }
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kLines));
}

// Runs `write` with the descriptor `fd` sent to a file and returns what
// arrived there.
template <typename Write>
std::string Captured(int fd, Write write) {
    const std::string path = testsupport::HomeRoot() + "/captured";
    // Output buffered earlier must leave before the descriptor is redirected, or it would end up
    // in the captured file.
    fflush(nullptr);
    const int saved = dup(fd);
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, fd);
    close(file);
    write();
    // Text still buffered by `write` has to reach the file before the descriptor is pointed back
    // at its old target.
    fflush(nullptr);
    dup2(saved, fd);
    close(saved);
    return testsupport::ReadFile(path);
}

TEST(DebugOutputTest, DebugPrintfWritesToStderrOnlyWhenEnabled) {
    unsetenv("CORVANE_DEBUG_OUTPUT");
    EXPECT_EQ(Captured(STDERR_FILENO, [] { DebugPrintf("hidden %d", 1); }), "");

    setenv("CORVANE_DEBUG_OUTPUT", "1", 1);
    EXPECT_EQ(Captured(STDERR_FILENO, [] { DebugPrintf("shown %d%%", 2); }), "shown 2%\n");
    const std::string cut = Captured(STDERR_FILENO, [] { DebugPrintf("%s", std::string(600, 'd').c_str()); });
    // The message is cut to 511 characters, and the line break is added after the cut, so it
    // survives.
    EXPECT_EQ(cut, std::string(511, 'd') + "\n");
    unsetenv("CORVANE_DEBUG_OUTPUT");
}

TEST(DebugOutputTest, ConsolePrintfStampsTheLocalTime) {
    SYSTEMTIME utc = testsupport::MakeSystemTime(2016, 6, 23, 6, 5, 9);
    utc.wMilliseconds = 7;
    core::TestClock::SetWallTime(utc);
    const std::string text = Captured(STDOUT_FILENO, [] { ConsolePrintf("ready %s", "now"); });
    // This test has no fixture to restore the clock, so it does so itself, before the comparison.
    core::TestClock::Reset();
    // Milliseconds have three digits here, not the log's four, and the line ends in CR LF, where
    // DebugPrintf uses a single LF.
    EXPECT_EQ(text, "[2016-06-23 14:05:09.007] ready now\r\n");
}

}  // namespace
