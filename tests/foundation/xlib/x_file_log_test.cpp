// The utility library's file log on real files in the test home: banners,
// prefixes, levels, cutting, roll-over without losing lines, pruning of its
// own old files, the function tracker, and many threads writing at once.
#include "foundation/xlib/x_file_log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/codec.h"
#include "platform/core/folder_listing.h"
#include "platform/core/folders.h"
#include "platform/core/process.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"
#include "tests/support/test_time.h"
#include "tests/support/utf8_text.h"

namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

using testsupport::Narrow;
using testsupport::Wide;

// GetFilePath returns wide text while the support reader takes narrow paths; this overload lets
// the tests pass either.
std::string ReadFile(const std::wstring& path) { return testsupport::ReadFile(Narrow(path)); }

// The lines of a log file without their CR LF.
std::vector<std::string> Lines(const std::string& content) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Only CR LF ends a line, so a lone LF stays inside its text. After the loop start is just
    // past the last line end and must equal the size, otherwise the file stops in mid-line. Empty
    // content gives no lines and passes.
    for (size_t end; (end = content.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(content.substr(start, end - start));
    EXPECT_EQ(start, content.size()) << "the file ends inside a line";
    return lines;
}

// What follows "[time][thread]" (and "[source,line]" for WriteW) and a blank.
std::string TextOf(const std::string& line) {
    // Finding "][" first skips the time; the next "] " then closes the last bracket of the prefix,
    // whether there are two or three. A "] " in the message comes later and does no harm. Without
    // "][" the inner search gives npos, the outer one finds nothing, and the marker text is
    // returned.
    const size_t end = line.find("] ", line.find("]["));
    return end == std::string::npos ? "<no prefix>" : line.substr(end + 2);
}

// The time of a "[time][thread] text" line whose thread id has at least five
// digits; "" for a line of another shape.
std::string TimeOf(const std::string& line) {
    const size_t timeEnd = line.find("][");
    // A missing "][" makes this search start at npos and fail too, so the single check on
    // threadEnd covers both.
    const size_t threadEnd = line.find("] ", timeEnd);
    if (line.empty() || line[0] != '[' || threadEnd == std::string::npos) return "";
    const std::string thread = line.substr(timeEnd + 2, threadEnd - timeEnd - 2);
    if (thread.size() < 5) return "";
    for (const char c : thread)
        if (!isdigit(static_cast<unsigned char>(c))) return "";
    return line.substr(1, timeEnd - 1);
}

const std::string& ProgramName() {
    // The logger puts its files in a folder named after the running program, so the expected paths
    // take the name from this process instead of fixing the test binary's name.
    static const std::string name = core::ProcessExeName(getpid());
    return name;
}

// 2016-06-23 14:05:09.123 in the test zone (CST-8).
void FreezeClock() {
    // The clock then stands still until a test advances it, and TearDown resets it. Call this
    // before a logger is initialised, since the file name is built from the time at that moment.
    core::TestClock::SetWallTime(testsupport::MakeSystemTime(2016, 6, 23, 6, 5, 9, 123));
}

// Each test logs into a folder of its own with LOG.INI at level 1.
class FileLog : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = testsupport::HomeRoot() + "/xlog_" + info->name() + "/";
        // Clears what an aborted earlier run may have left, because extra files would upset the
        // tests that count or list the folder.
        testsupport::RemoveTree(folder_);
        SetLevel(1);
    }
    void TearDown() override {
        core::TestClock::Reset();
        testsupport::RemoveTree(folder_);
    }

    // The level goes into the one LOG.INI in the configuration folder, which all these tests
    // share. SetUp puts it back to 1, so a test that wants another level sets it before creating
    // its logger.
    static void SetLevel(int level) {
        WriteFile(core::ConfigDir() + "LOG.INI",
                  "[LOG]\r\nLEVEL=" + std::to_string(level) + "\r\n");
    }
    std::wstring Folder() const { return Wide(folder_); }
    std::string ProgramFolder() const { return folder_ + ProgramName() + "/"; }
    std::vector<std::string> FilesInProgramFolder() const {
        std::vector<std::string> names;
        // A folder that can't be listed gives an empty list, so the caller's own checks on the
        // names report the problem.
        if (const auto entries = core::ListFolder(ProgramFolder(), "*"))
            for (const core::FolderEntry& entry : *entries) names.push_back(entry.name);
        return names;
    }

    // Ends with a slash, as the paths built from it simply append a name.
    std::string folder_;
};

TEST_F(FileLog, AnUninitialisedLoggerWritesNothing) {
    ::testing::internal::CaptureStdout();
    {
        // The default constructor opens no file. Every writing call must then return quietly, and
        // the echo to standard output has to stay silent as well.
        xFileLog log;
        log.PrintA("print %d", 1);
        log.PrintW(L"print %d", 2);
        log.PrintText(L"text");
        log.WriteA(5, __FILE__, "write %d", 3);
        log.WriteW(5, __FILE__, __LINE__, L"write %d", 4);
        log.WriteRaw("raw", 3);
        log.WriteHex("hex", 3);
        log.WriteNewLine();
        EXPECT_EQ(log.GetFilePath(), L"");
    }
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(FileLog, InitOpensAFileNamedAfterTheSecondWithBothBannersAndTheLevel) {
    SetLevel(3);
    FreezeClock();
    std::wstring path;
    {
        // An empty folder selects the Log folder under the state directory. The file name loses
        // the ".log" of the given name and gets the time and ".txt", while the banners show the
        // name in full.
        xFileLog log(L"", L"banner.log");
        // The path is taken while the logger lives, but the file is read after the scope, since
        // the destructor writes the closing banner.
        path = log.GetFilePath();
        log.WriteA(2, __FILE__, "below the level");
        log.WriteA(3, __FILE__, "at the level");
    }
    EXPECT_EQ(path, Wide(core::StateDir() + "Log/" + ProgramName() +
                         "/banner_2016-06-23_14_05_09.txt"));
    const std::vector<std::string> lines = Lines(ReadFile(path));
    // Opening banner, the level 3 text and the closing banner; the level 2 text is below the
    // configured 3 and must be missing.
    ASSERT_EQ(lines.size(), 3u);
    for (const std::string& line : lines)
        EXPECT_EQ(TimeOf(line), "2016-06-23 14:05:09 123") << line;
    EXPECT_EQ(TextOf(lines[0]),
              "---------------Application [banner.log] Begins [Level=3]----------------");
    EXPECT_EQ(TextOf(lines[1]), "at the level");
    EXPECT_EQ(TextOf(lines[2]), "---------------Application [banner.log] Ends----------------");
    // This log lies outside the test's own folder, so TearDown would not remove it.
    unlink(Narrow(path).c_str());
}

TEST_F(FileLog, LevelledCallsAreDroppedBelowTheLevelWhilePrintsAlwaysWrite) {
    std::wstring path;
    {
        xFileLog log(Folder(), L"levels");
        path = log.GetFilePath();
        log.WriteA(0, __FILE__, "dropped narrow");
        log.WriteW(0, __FILE__, __LINE__, L"dropped wide");
        log.PrintA("printed narrow");
        log.PrintW(L"printed %ls", L"wide");
        log.WriteA(1, __FILE__, "written narrow");
        // The source path is cut to its last part in the prefix, so the line must show
        // "dlg_video.cpp,42" without the folders.
        log.WriteW(1, "/src/player/dlg_video.cpp", 42, L"written wide");
    }
    const std::vector<std::string> lines = Lines(ReadFile(path));
    // Two banners and the four calls that pass; the two at level 0 leave nothing.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(TextOf(lines[1]), "printed narrow");
    EXPECT_EQ(TextOf(lines[2]), "printed wide");
    EXPECT_EQ(TextOf(lines[3]), "written narrow");
    EXPECT_NE(lines[4].find("][dlg_video.cpp,42] written wide"), std::string::npos) << lines[4];
}

TEST_F(FileLog, WriteWAddsNoSecondLineEndWhilePrintAAlwaysAddsOne) {
    xFileLog log(Folder(), L"ends");
    // The text already ends in CR LF, so WriteW must add none. The "[" at the end of the expected
    // piece shows that the next line's prefix follows at once, while after PrintA an empty line
    // comes between.
    log.WriteW(1, "a/b/source.cpp", 7, L"done %ls\r\n", L"now");
    log.PrintA("kept\r\n");
    log.WriteW(1, "source.cpp", 8, L"last");
    // The logger is still open here, so what it has written must already be visible to another
    // reader.
    const std::string content = ReadFile(log.GetFilePath());
    EXPECT_NE(content.find("[source.cpp,7] done now\r\n["), std::string::npos) << content;
    EXPECT_NE(content.find("] kept\r\n\r\n["), std::string::npos) << content;
    EXPECT_NE(content.find("[source.cpp,8] last\r\n"), std::string::npos) << content;
}

TEST_F(FileLog, TextsAreCutAtTheLimitAndAnEmptyWideTextBecomesABlank) {
    xFileLog log(Folder(), L"texts");
    // 20,000 characters are well over the limit of 10,240, and each wide and narrow path has its
    // own call below so that none can skip the cut.
    const std::string longNarrow(20000, 'n');
    const std::wstring longWide(20000, L'w');
    log.PrintA("%s", longNarrow.c_str());
    log.PrintW(L"%ls", longWide.c_str());
    log.WriteW(1, __FILE__, __LINE__, L"%ls", longWide.c_str());
    log.PrintText(longWide);
    log.PrintW(L"");
    log.PrintText(L"");
    log.PrintW(L"%ls", L"\u4e2d\u6587");
    const std::vector<std::string> lines = Lines(ReadFile(log.GetFilePath()));
    // The opening banner and seven calls; the closing banner is not there yet because the logger
    // is still alive.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(TextOf(lines[1]), std::string(10240, 'n'));
    for (size_t i = 2; i <= 4; ++i) EXPECT_EQ(TextOf(lines[i]), std::string(10240, 'w')) << i;
    EXPECT_EQ(TextOf(lines[5]), " ");
    EXPECT_EQ(TextOf(lines[6]), " ");
    // The two wide characters are stored as UTF-8, three bytes each.
    EXPECT_EQ(TextOf(lines[7]), "\xe4\xb8\xad\xe6\x96\x87");
}

TEST_F(FileLog, RawHexAndNewLineGoOutWithoutPrefix) {
    xFileLog log(Folder(), L"raw");
    // The size after the banner marks where the output of this test begins.
    const size_t banner = ReadFile(log.GetFilePath()).size();
    ::testing::internal::CaptureStdout();
    // The zero byte in the middle must not end the data: the length decides, not a terminator. Raw
    // bytes go to the file alone, which is why the captured output below starts with the hex text.
    log.WriteRaw("ab\0c", 4);
    log.WriteHex("\x00\xAB\x7F", 3);
    log.WriteNewLine();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "00 AB 7F \n\n");
    // Four raw bytes, nine characters of hex with a blank after each byte, and two line feeds make
    // 15. The length is given because the zero byte would otherwise cut the expected string.
    EXPECT_EQ(ReadFile(log.GetFilePath()).substr(banner), std::string("ab\0c00 AB 7F \n\n", 15));
}

TEST_F(FileLog, TheEchoKeepsAPercentSign) {
    xFileLog log(Folder(), L"echo");
    ::testing::internal::CaptureStdout();
    // The percent signs arrive through an argument, so they are plain text once formatted. If the
    // echo used the finished line as a format again, "%d" would read an argument that isn't there.
    log.PrintA("%s", "100% sure, %d stays");
    const std::string echoed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(TextOf(echoed), "100% sure, %d stays\r\n");
    const std::string content = ReadFile(log.GetFilePath());
    // File and echo must match byte for byte, prefix and line end included.
    EXPECT_EQ(content.substr(content.size() - echoed.size()), echoed);
}

TEST_F(FileLog, AFileOverTheLimitIsFollowedByOneNamedAfterTheCurrentTime) {
    FreezeClock();
    xFileLog log;
    // The limit has to be set before Init, so the logger is built empty and initialised by hand.
    log.SetSizeLimitForTesting(1000);
    log.Init(Folder(), L"roll");
    const std::wstring first = log.GetFilePath();
    // Moves the clock by one second, from 14:05:09 to 14:05:10, so the follow-up file gets a new
    // time in its name and needs no number suffix.
    core::TestClock::AdvanceWall(1000);
    const std::string filler(80, 'x');
    int lines = 0;
    while (log.GetFilePath() == first && lines < 100) log.PrintA("%d %s", lines++, filler.c_str());
    ASSERT_LT(lines, 100) << "no roll-over";

    const std::string old = ReadFile(first);
    const std::vector<std::string> oldLines = Lines(old);
    EXPECT_GT(old.size(), 1000u);
    // Without its last line and that line's CR LF the old file fits the limit. The line that
    // crosses it is therefore written whole to the old file, and the change of file comes
    // afterwards.
    EXPECT_LE(old.size() - oldLines.back().size() - 2, 1000u) << "the crossing line ends the file";
    EXPECT_EQ(TextOf(oldLines.back()), std::to_string(lines - 1) + " " + filler);

    EXPECT_EQ(log.GetFilePath(), Wide(ProgramFolder() + "roll_2016-06-23_14_05_10.txt"));
    log.PrintA("next");
    const std::vector<std::string> newLines = Lines(ReadFile(log.GetFilePath()));
    // The follow-up file starts straight with the next line; a roll-over writes no banner.
    ASSERT_EQ(newLines.size(), 1u);
    EXPECT_EQ(TextOf(newLines[0]), "next");
}

TEST_F(FileLog, RollOversWithinOneSecondLoseNoLine) {
    FreezeClock();
    xFileLog log;
    // With over 60 characters a line, a few lines fill 400 bytes, so 60 lines force many
    // roll-overs while the frozen clock offers the same name each time.
    log.SetSizeLimitForTesting(400);
    log.Init(Folder(), L"burst");
    constexpr int kLines = 60;
    for (int i = 0; i < kLines; ++i) log.PrintA("line %d %s", i, std::string(60, 'x').c_str());

    const std::vector<std::string> files = FilesInProgramFolder();
    EXPECT_GE(files.size(), 5u);
    std::map<std::string, int> seen;
    for (const std::string& file : files) {
        for (const std::string& line : Lines(ReadFile(ProgramFolder() + file))) {
            const std::string text = TextOf(line);
            if (text.rfind("line ", 0) == 0) ++seen[text.substr(0, text.find(' ', 5))];
        }
    }
    ASSERT_EQ(seen.size(), static_cast<size_t>(kLines));
    // A count above 1 would mean a line written to both the old and the new file.
    for (const auto& [text, count] : seen) EXPECT_EQ(count, 1) << text;
    // The first file has no suffix and later ones count up from 2. Comparing the whole set shows
    // that no number is skipped and no stray file is left.
    std::set<std::string> expected = {"burst_2016-06-23_14_05_09.txt"};
    for (size_t suffix = 2; suffix <= files.size(); ++suffix)
        expected.insert("burst_2016-06-23_14_05_09_" + std::to_string(suffix) + ".txt");
    EXPECT_EQ(std::set<std::string>(files.begin(), files.end()), expected);
}

TEST_F(FileLog, InitEmptiesAFileOverTheLimitAndAppendsToOneBelowIt) {
    FreezeClock();
    const std::string name = "keep_2016-06-23_14_05_09.txt";
    // One size on each side of the limit of 1000. The frozen clock makes Init arrive at the very
    // name planted here, in both rounds.
    for (const size_t size : {size_t{500}, size_t{1500}}) {
        ASSERT_TRUE(core::MakeFolders(ProgramFolder(), 0700));
        WriteFile(ProgramFolder() + name, std::string(size, 'o'));
        xFileLog log;
        log.SetSizeLimitForTesting(1000);
        log.Init(Folder(), L"keep");
        EXPECT_EQ(log.GetFilePath(), Wide(ProgramFolder() + name));
        const std::string content = ReadFile(log.GetFilePath());
        // Compares two truths: the old bytes must still lead the file at size 500 and must be gone
        // at 1500.
        EXPECT_EQ(content.rfind(std::string(size, 'o'), 0) == 0, size < 1000) << size;
        EXPECT_NE(content.find("Begins"), std::string::npos);
    }
}

TEST_F(FileLog, InitPrunesOnlyItsOwnLogsOlderThanThreeDays) {
    ASSERT_TRUE(core::MakeFolders(ProgramFolder(), 0700));
    // Real time is used and the clock is not frozen, because the files' modification times are set
    // relative to it below.
    const time_t now = time(nullptr);
    const struct {
        const char* name;
        time_t age;
        bool kept;
    } files[] = {
        {"prune_2016-01-01_00_00_00.txt", 4, false},
        {"prune_2016-01-03_00_00_00.txt", 2, true},
        {"other_2016-01-01_00_00_00.txt", 4, true},
        {"prune_2016-01-01_00_00_00.log", 4, true},
    };
    for (const auto& file : files) {
        const std::string path = ProgramFolder() + file.name;
        WriteFile(path, "old");
        // The extra hour keeps each age away from a whole number of days, so the time the test
        // takes can't tip a file over the three-day limit. The dates in the names play no part:
        // the kept "prune_2016-01-03" file is just over two days old by its modification time.
        const time_t when = now - file.age * 24 * 60 * 60 - 3600;
        const struct timespec times[2] = {{when, 0}, {when, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    // Init derives the prefix "prune_" from this name. A file must match the prefix, end in ".txt"
    // and be old enough to go, and the last two rows each miss one of the name conditions.
    xFileLog log(Folder(), L"prune.log");
    for (const auto& file : files) {
        struct stat st {};
        EXPECT_EQ(stat((ProgramFolder() + file.name).c_str(), &st) == 0, file.kept) << file.name;
    }
    EXPECT_EQ(Narrow(log.GetFilePath()).rfind(ProgramFolder() + "prune_", 0), 0u);
}

TEST_F(FileLog, DeleteOldLogsRemovesFoldersItEmptiesWhileInitKeepsThem) {
    const time_t fourDaysAgo = time(nullptr) - 4 * 24 * 60 * 60 - 3600;
    const struct {
        const char* folder;
        const char* name;
        bool old;
        bool fileKept;
        bool folderKept;
    } files[] = {
        {"gone/", "trace_2016-01-01_00_00_00.txt", true, false, false},
        {"gone/deeper/", "trace_2016-01-01_00_00_00.txt", true, false, false},
        {"fresh/", "trace_2016-01-05_00_00_00.txt", false, true, true},
        {"other/", "other_2016-01-01_00_00_00.txt", true, true, true},
    };
    // Builds the same tree for both halves of the test, since the first half deletes part of it.
    const auto plant = [&] {
        for (const auto& file : files) {
            ASSERT_TRUE(core::MakeFolders(folder_ + file.folder, 0700));
            const std::string path = folder_ + file.folder + file.name;
            WriteFile(path, "old");
            if (file.old) testsupport::SetModified(path, fourDaysAgo);
        }
    };
    plant();
    // The prefix and the age in days are passed directly. "gone/" can disappear only after
    // "gone/deeper/" has been emptied and removed, so the cleaning has to work from the inside
    // out.
    xFileLog::DeleteOldLogs(Folder(), L"trace_", 3);
    for (const auto& file : files) {
        EXPECT_EQ(testsupport::Exists(folder_ + file.folder + file.name), file.fileKept)
            << file.folder << file.name;
        EXPECT_EQ(testsupport::IsFolder(folder_ + file.folder), file.folderKept) << file.folder;
    }
    EXPECT_TRUE(testsupport::IsFolder(folder_));

    // Init prunes the same files but leaves every folder standing.
    testsupport::RemoveTree(folder_);
    plant();
    // The planted folders lie beside the program's own folder, so this also shows that Init prunes
    // the whole tree under the given folder.
    xFileLog log(Folder(), L"trace.log");
    for (const auto& file : files) {
        EXPECT_EQ(testsupport::Exists(folder_ + file.folder + file.name), file.fileKept)
            << file.folder << file.name;
        EXPECT_TRUE(testsupport::IsFolder(folder_ + file.folder)) << file.folder;
    }
}

TEST_F(FileLog, ATrackerBelowItsThresholdIsSilent) {
    // The tracker takes no logger argument and writes through the shared instance, so that one is
    // initialised here.
    xFileLog& log = xFileLog::GetInstance();
    log.Init(Folder(), L"tracker");
    {
        // The last two numbers decide: 2 and 1 keep the tracker silent, result included, while 1
        // and 1 let it write. The scopes matter because the Leave line comes from the destructor.
        xFuncTracker quiet(__FILE__, __LINE__, "Quiet", 2, 1);
        quiet.LogResult(1);
    }
    {
        xFuncTracker loud(__FILE__, __LINE__, "Loud", 1, 1);
        loud.LogResult(7);
    }
    const std::vector<std::string> lines = Lines(ReadFile(log.GetFilePath()));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(TextOf(lines[1]), "Loud Enter");
    EXPECT_EQ(TextOf(lines[2]), "Loud => 7");
    EXPECT_EQ(TextOf(lines[3]), "Loud Leave");
}

TEST_F(FileLog, ThreadsSettingTheContextAndWritingNeverInterleave) {
    xFileLog log(Folder(), L"threads");
    constexpr int kThreads = 8;
    constexpr int kLinesEach = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&log, t] {
            const std::string source = "src/worker" + std::to_string(t) + ".cpp";
            for (int i = 0; i < kLinesEach; ++i) {
                // Context and write are two separate calls, so other threads can get in between.
                // The test demands whole lines even so, not that a context stays paired with its
                // write.
                log.SetContext("Worker", source.c_str(), i);
                log.WriteA(1, source.c_str(), "thread %d line %d", t, i);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    const std::vector<std::string> lines = Lines(ReadFile(log.GetFilePath()));
    // One opening banner plus 8 * 200 lines; the logger is still open, so there is no closing
    // banner.
    ASSERT_EQ(lines.size(), 1u + kThreads * kLinesEach);
    std::map<std::pair<int, int>, int> seen;
    for (size_t i = 1; i < lines.size(); ++i) {
        // "yyyy-mm-dd hh:mm:ss mmm" has 23 characters. A torn prefix, or a thread id under five
        // digits, gives an empty time and fails here.
        EXPECT_EQ(TimeOf(lines[i]).size(), 23u) << lines[i];
        const std::string text = TextOf(lines[i]);
        int thread = -1;
        int line = -1;
        int length = 0;
        // %n stores how many characters were read and doesn't count in the result, so 2 means both
        // numbers were found. The length check then rules out anything stuck to the end of the
        // line.
        ASSERT_EQ(sscanf(text.c_str(), "thread %d line %d%n", &thread, &line, &length), 2) << text;
        EXPECT_EQ(static_cast<size_t>(length), text.size()) << text;
        ++seen[{thread, line}];
    }
    // With 1600 lines and 1600 different pairs, no line is missing and none appears twice.
    EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kLinesEach));
}

}  // namespace
