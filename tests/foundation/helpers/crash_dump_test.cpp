/*
 * Makes child processes crash in several ways after they install the crash handler, then reads the
 * report each child left and checks its file name, its text and the signal that ended the child.
 * Every crash runs inside EXPECT_EXIT, so parent and child share just the file system below the
 * test home and the inherited environment. Old reports must go before a crash, because OnlyReport
 * accepts exactly one file in the folder. The frames in a report are turned back into function
 * names by running addr2line on this same program.
 */
#include "foundation/helpers/crash_dump.h"

#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/thread.h"
#include "tests/support/scoped_env.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"

namespace {

using testsupport::ReadFile;

// The crashing functions stay out of line so that the report's frames can
// name them.
// Not null, which the undefined-behaviour sanitizer would stop first, but
// just as unmapped.
__attribute__((noinline)) void CrashBySegfault() {
    // The outer volatile makes the compiler load the pointer at run time instead of reasoning
    // about a constant address. 16 is 0x10, the address the report must show.
    volatile int* volatile target = reinterpret_cast<volatile int*>(16);
    *target = 42;
}

__attribute__((noinline)) void CrashByAbort() { abort(); }

__attribute__((noinline)) void ThrowUncaught() { throw std::runtime_error("disk on fire"); }

// A death test catches what escapes its statement, so the exception leaves a
// thread's body instead.
void CrashByUncaughtException() {
    std::thread worker(ThrowUncaught);
    // Termination strikes while this thread waits here. Without the join, the destructor of the
    // still joinable thread could call std::terminate first, and the report would then lack the
    // exception.
    worker.join();
}

volatile int g_depth = 0;

// Each call holds at least the 512 bytes of `frame`, so an 8 MiB stack, for example, takes fewer
// than 16,384 calls. Adding frame[0] after the inner call keeps the frame in use and the call from
// becoming a loop, and the volatile g_depth leaves an exit that the compiler cannot rule out.
__attribute__((noinline)) int OverflowStack(int depth) {
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    g_depth = depth;
    if (g_depth < 0) return 0;
    return OverflowStack(depth + 1) + frame[0];
}

__attribute__((noinline)) void CrashByStackOverflowOnWorker() {
    core::Thread worker;
    worker.Start([] { return static_cast<uint32_t>(OverflowStack(0)); });
    // Holds the child's main thread inside the death statement until the worker has used up its
    // stack.
    worker.WaitFor(INFINITE);
}

std::string StateFolder() { return testsupport::HomeRoot() + "/state/CorvanePlayer/"; }
std::string ReportFolder() { return StateFolder() + "Mdump/"; }
std::string TempFolder() { return testsupport::HomeRoot() + "/tmp/"; }

// A folder that cannot be opened gives an empty list, just like one without reports. The names
// come in readdir order, which is unspecified, so callers must not depend on it.
std::vector<std::string> Reports(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dmp") == 0) names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

std::string SelfPath() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    // readlink adds no terminating zero, so the string is built from the returned length. Failure
    // gives an empty string.
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

// Function names that addr2line gives for the report's frames in this program.
std::string FunctionsOfFrames(const std::string& report) {
    // From "#2 0x7f10 /bin/t +0x1a2b" the groups take "/bin/t" and "0x1a2b". The offset within the
    // file is what addr2line needs, since the absolute address changes with where the program is
    // loaded.
    const std::regex frame("#\\d+ 0x[0-9a-f]+ (\\S+) \\+(0x[0-9a-f]+)");
    const std::string self = SelfPath();
    std::string offsets;
    for (std::sregex_iterator it(report.begin(), report.end(), frame), end; it != end; ++it)
        if ((*it)[1] == self) offsets += " " + (*it)[2].str();
    // addr2line without addresses on its command line would wait for them on standard input.
    if (offsets.empty()) return "";
    const std::string command = "addr2line -f -C -e '" + self + "'" + offsets;
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

class CrashDumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::RemoveTree(ReportFolder());
        for (const std::string& name : Reports(TempFolder())) unlink((TempFolder() + name).c_str());
    }

    // The single report in `folder`, checked for the name pattern.
    static std::string OnlyReport(const std::string& folder, const std::string& name) {
        const std::vector<std::string> reports = Reports(folder);
        // EXPECT with an early return stands in for ASSERT, which cannot be used in a function
        // that returns a value. The return also keeps reports[0] from being read in an empty list.
        EXPECT_EQ(reports.size(), 1u) << folder;
        if (reports.size() != 1) return "";
        const std::regex pattern(name + "_\\d{4}_\\d{2}_\\d{2} \\d{2}-\\d{2}-\\d{2}\\.dmp");
        EXPECT_TRUE(std::regex_match(reports[0], pattern)) << reports[0];
        return ReadFile(folder + reports[0]);
    }

private:
    // Sanitizers keep their hands off these signals in the child, which
    // inherits this environment.
    testsupport::ScopedEnv asanOptions_{
        "ASAN_OPTIONS",
        "handle_segv=0:handle_sigbus=0:handle_sigill=0:handle_sigfpe=0:handle_abort=0:"
        "allow_user_segv_handler=1:detect_leaks=0"};
};

TEST_F(CrashDumpTest, EachCrashLeavesAReportAndDiesByItsSignal) {
    // `extra` is the detail peculiar to each crash. abort() raises its signal with tgkill, which
    // Linux reports as code -6. The exception row expects ThrowUncaught among the frames, so the
    // stack must still be whole when the report is written.
    const struct {
        const char* kind;
        void (*crash)();
        int signal;
        const char* signalLine;
        const char* function;
        const char* extra;
    } cases[] = {
        {"segfault", CrashBySegfault, SIGSEGV, "Signal: 11 SIGSEGV", "CrashBySegfault",
         "Address: 0x0000000000000010"},
        {"abort", CrashByAbort, SIGABRT, "Signal: 6 SIGABRT", "CrashByAbort", "Code: -6"},
        {"exception", CrashByUncaughtException, SIGABRT, "Signal: 6 SIGABRT",
         "ThrowUncaught", "Uncaught exception: std::runtime_error: disk on fire"},
        {"stack overflow on a worker", CrashByStackOverflowOnWorker, SIGSEGV,
         "Signal: 11 SIGSEGV", "OverflowStack", "Thread: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // SetUp runs once for the whole table, so the previous row's report has to be removed
        // here.
        testsupport::RemoveTree(ReportFolder());
        // KilledBySignal demands that the handler let the signal end the process after reporting;
        // a plain exit would fail. The empty pattern accepts whatever the child prints.
        EXPECT_EXIT(
            {
                InstallCrashDumpHandler("Player");
                c.crash();
            },
            ::testing::KilledBySignal(c.signal), "");

        const std::string report = OnlyReport(ReportFolder(), "Player");
        EXPECT_NE(report.find("Crash report of Player\n"), std::string::npos) << report;
        EXPECT_NE(report.find(c.signalLine), std::string::npos) << report;
        EXPECT_NE(report.find(c.extra), std::string::npos) << report;
        EXPECT_TRUE(std::regex_search(report, std::regex("\nTime: \\d{4}-\\d{2}-\\d{2} "
                                                         "\\d{2}:\\d{2}:\\d{2} UTC\\+08:00\n")))
            << report;
        EXPECT_NE(report.find("\nMemory map:\n"), std::string::npos);
        EXPECT_NE(report.find(SelfPath()), std::string::npos);
        EXPECT_NE(FunctionsOfFrames(report).find(c.function), std::string::npos) << report;
    }
}

TEST_F(CrashDumpTest, ReportTimeMatchesItsFileName) {
    EXPECT_EXIT(
        {
            InstallCrashDumpHandler("Player");
            CrashBySegfault();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    const std::vector<std::string> reports = Reports(ReportFolder());
    ASSERT_EQ(reports.size(), 1u);
    std::smatch name;
    ASSERT_TRUE(std::regex_match(reports[0], name,
                                 std::regex("Player_(\\d{4})_(\\d{2})_(\\d{2}) "
                                            "(\\d{2})-(\\d{2})-(\\d{2})\\.dmp")));
    // "Player_2016_06_23 14-05-09.dmp" must go with "Time: 2016-06-23 14:05:09 ". The handler has
    // to use one clock reading for both, as two could fall into different seconds.
    const std::string expected = "\nTime: " + name[1].str() + "-" + name[2].str() + "-" +
                                 name[3].str() + " " + name[4].str() + ":" + name[5].str() + ":" +
                                 name[6].str() + " ";
    EXPECT_NE(ReadFile(ReportFolder() + reports[0]).find(expected), std::string::npos);
}

TEST_F(CrashDumpTest, NullNameGivesApplication) {
    EXPECT_EXIT(
        {
            InstallCrashDumpHandler(nullptr);
            CrashBySegfault();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    EXPECT_NE(OnlyReport(ReportFolder(), "Application").find("Crash report of Application\n"),
              std::string::npos);
}

TEST_F(CrashDumpTest, MissingFoldersAreCreatedAtCrashTime) {
    // The removal follows the installation, so a folder made while installing is gone again by the
    // time of the crash.
    EXPECT_EXIT(
        {
            InstallCrashDumpHandler("Player");
            testsupport::RemoveTree(StateFolder());
            CrashBySegfault();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    // The returned text is not needed; the expectations inside OnlyReport do the checking.
    OnlyReport(ReportFolder(), "Player");
}

TEST_F(CrashDumpTest, StatePathThatIsAFileSendsTheReportToTmpdir) {
    const std::string stateFile = testsupport::HomeRoot() + "/state-file";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // child starts. No folder can be created below a regular file.
    std::ofstream(stateFile) << "not a folder";
    // The variable is set inside the child, which leaves the parent's environment as it was for
    // later tests.
    EXPECT_EXIT(
        {
            setenv("XDG_STATE_HOME", stateFile.c_str(), 1);
            InstallCrashDumpHandler("Player");
            CrashBySegfault();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    EXPECT_NE(OnlyReport(TempFolder(), "Player").find("Signal: 11 SIGSEGV"), std::string::npos);
    unlink(stateFile.c_str());
}

}  // namespace
