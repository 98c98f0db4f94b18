// Processes are started, found, timed and ended for real: children are /bin/sh
// scripts and renamed copies of /bin/sleep in the private test home.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/child_reaper.h"
#include "platform/core/folders.h"
#include "platform/core/process.h"
#include "platform/core/single_instance_lock.h"
#include "platform/core/windows_command_line.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"
#include "tests/support/test_processes.h"
#include "tests/support/wait_until.h"

namespace {

using testsupport::CopySleep;
using testsupport::IsReaped;
using testsupport::RandomSuffix;
using testsupport::ReadFile;
using testsupport::WaitUntil;

namespace fs = std::filesystem;

// Blocks until the child ends and returns the raw wait status, to be taken apart with WIFEXITED
// and the like. It collects the child, so it can succeed only once per pid and not for one that
// was handed to the reaper.
int WaitForExit(pid_t pid) {
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    return status;
}

TEST(SpawnProcess, PassesEveryArgumentUnchanged) {
    const std::string out = testsupport::HomeRoot() + "/arguments.txt";
    const std::vector<std::string> tricky = {"a b", "\"q\"", "$(x);", "*", "'", "\\", "", "`id`|&"};
    // With sh -c the first argument after the script becomes $0, here the output file, and the
    // rest become "$@". printf repeats its format for each argument, so every one ends up on its
    // own line and the empty one as an empty line.
    std::vector<std::string> argv = {"sh", "-c", "printf '%s\\n' \"$@\" > \"$0\"", out};
    argv.insert(argv.end(), tricky.begin(), tricky.end());

    const pid_t pid = core::SpawnProcess("/bin/sh", argv);
    ASSERT_GT(pid, 0);
    const int status = WaitForExit(pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::string expected;
    for (const std::string& argument : tricky) {
        expected += argument + "\n";
    }
    EXPECT_EQ(ReadFile(out), expected);
}

TEST(SpawnProcess, InheritableDescriptorsDoNotReachTheChild) {
    const int file = open((testsupport::HomeRoot() + "/held.txt").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(file, 0);
    // dup2 gives descriptors without close-on-exec at numbers the shell
    // leaves alone (it keeps its own at 10 and above).
    ASSERT_EQ(dup2(file, 9), 9);
    ASSERT_EQ(dup2(file, 100), 100);
    // Makes sure the descriptor really would be inherited; with close-on-exec set, the test would
    // pass without proving anything.
    ASSERT_EQ(fcntl(9, F_GETFD) & FD_CLOEXEC, 0);

    const std::string out = testsupport::HomeRoot() + "/descriptors.txt";
    // The shell looks at its own descriptors. 1 is open through the redirection of the loop, which
    // shows that the check can find an open one.
    const std::string script =
        "for fd in 1 9 100; do"
        "  if [ -e /proc/$$/fd/$fd ]; then echo \"$fd open\"; else echo \"$fd closed\"; fi;"
        "done > \"$0\"";
    const pid_t pid = core::SpawnProcess("/bin/sh", {"sh", "-c", script, out});
    // All three are closed before the first assertion on the pid, so a failure does not leave them
    // open for later tests.
    close(100);
    close(9);
    close(file);
    ASSERT_GT(pid, 0);
    WaitForExit(pid);

    EXPECT_EQ(ReadFile(out), "1 open\n9 closed\n100 closed\n");
}

TEST(SpawnProcess, MissingProgramFails) {
    const std::string missing = testsupport::HomeRoot() + "/no-such-program";
    // The failure has to reach the caller as -1, not as a pid whose child ends at once.
    EXPECT_EQ(core::SpawnProcess(missing, {}), -1);
}

TEST(SpawnProcess, EmptyArgumentListPassesThePathAsArgv0) {
    const std::string script = testsupport::HomeRoot() + "/argv0.sh";
    const std::string out = testsupport::HomeRoot() + "/argv0.txt";
    // The stream is a temporary that closes at the end of this statement. The script must not be
    // open for writing when it is started, since Linux refuses to execute such a file.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s %s' \"$0\" \"$#\" > '" << out << "'\n";
    fs::permissions(script, fs::perms::owner_all);

    const pid_t pid = core::SpawnProcess(script, {});
    ASSERT_GT(pid, 0);
    WaitForExit(pid);
    EXPECT_EQ(ReadFile(out), script + " 0");
}

// The name holds ") " so that a stat parser that stops at the first ')'
// reads the wrong fields, and is longer than the kernel's 15-byte task name.
TEST(Processes, FoundNamedTimedAndKilledByTheirExecutable) {
    const std::string name = "sleep) 1 2 3 (" + RandomSuffix();
    const std::string path = testsupport::HomeRoot() + "/" + name;
    CopySleep(path);
    // The first argument differs from the file name, so a match below shows that the name comes
    // from the executable and not from the argument list. The 600 seconds keep the child alive
    // during the checks.
    const pid_t pid = core::SpawnProcess(path, {"some-other-argv0", "600"});
    ASSERT_GT(pid, 0);

    const auto processes = core::EnumProcesses();
    ASSERT_TRUE(processes.has_value());
    int matches = 0;
    for (const core::ProcessEntry& process : *processes) {
        if (process.exeName == name) {
            ++matches;
            EXPECT_EQ(process.pid, pid);
        }
    }
    EXPECT_EQ(matches, 1);
    EXPECT_EQ(core::ProcessExePath(pid), path);

    const auto started = core::ProcessStartTime(pid);
    const auto ownStart = core::ProcessStartTime(getpid());
    const auto uptime = core::ProcessUptimeSeconds(pid);
    ASSERT_TRUE(started && ownStart && uptime);
    // The child was started by this process, so it cannot have started earlier or have run longer.
    // Its uptime is read before the parent's, which keeps the second comparison true however slow
    // the test is.
    EXPECT_GE(*started, *ownStart);
    EXPECT_GE(*uptime, 0.0);
    EXPECT_LE(*uptime, *core::ProcessUptimeSeconds(getpid()));

    // A running program whose file was removed keeps its path, without the
    // kernel's mark.
    fs::remove(path);
    // On Linux the /proc link to a removed executable ends in " (deleted)"; that suffix must not
    // show up in the path or in the name.
    EXPECT_EQ(core::ProcessExePath(pid), path);
    EXPECT_EQ(core::ProcessExeName(pid), name);

    EXPECT_TRUE(core::KillProcess(pid));
    // A killed child stays in /proc with its start time until it is collected, so this wait has to
    // come before the check that the start time is gone.
    const int status = WaitForExit(pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(core::ProcessExePath(pid), "");
    EXPECT_FALSE(core::ProcessStartTime(pid).has_value());
}

TEST(ReapInBackground, CollectsHandedOverChildrenOnly) {
    // This child is not handed over. A reaper that waits for any child would take its status, and
    // the wait at the end would fail.
    const pid_t kept = core::SpawnProcess("/bin/sh", {"sh", "-c", "exit 7"});
    ASSERT_GT(kept, 0);
    std::vector<pid_t> handedOver;
    for (int i = 0; i < 8; ++i) {
        const pid_t pid = core::SpawnProcess("/bin/sh", {"sh", "-c", "exit 0"});
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(core::ReapInBackground(pid));
        handedOver.push_back(pid);
    }
    for (const pid_t pid : handedOver) {
        // Collection happens in the background at no fixed moment, so the state is polled.
        EXPECT_TRUE(WaitUntil([pid] { return IsReaped(pid); })) << pid;
    }
    const int status = WaitForExit(kept);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7);
}

TEST(ReapInBackground, CollectsAChildThatIsKilledLater) {
    const std::string path = testsupport::HomeRoot() + "/reaped-sleep-" + RandomSuffix();
    CopySleep(path);
    const pid_t pid = core::SpawnProcess(path, {"sleep", "600"});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(core::ReapInBackground(pid));
    // The child is still asleep, so handing it over must neither end it nor count it as collected.
    EXPECT_FALSE(IsReaped(pid));
    ASSERT_TRUE(core::KillProcess(pid));
    EXPECT_TRUE(WaitUntil([pid] { return IsReaped(pid); }));
}

TEST(SingleInstanceLock, OnlyOneHolderAtATime) {
    const std::string name = "instance-" + RandomSuffix();
    {
        core::SingleInstanceLock first(name);
        EXPECT_EQ(first.state(), core::SingleInstanceLock::State::Held);
        // Both objects live in the same process, yet the second is refused. A lock owned by the
        // process as a whole, such as an fcntl record lock, would let it in.
        core::SingleInstanceLock second(name);
        EXPECT_EQ(second.state(), core::SingleInstanceLock::State::HeldElsewhere);
        EXPECT_TRUE(fs::is_regular_file(core::RuntimeDir() + name + ".lock"));
    }
    // The holder went out of scope with the block above, so the same name can be taken again.
    core::SingleInstanceLock again(name);
    EXPECT_TRUE(again.held());
}

// The holder is another process; when it dies, however it dies, the lock
// is free again.
TEST(SingleInstanceLock, HeldByAnotherProcessUntilItEnds) {
    const std::string name = "instance-" + RandomSuffix();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    // The child takes the lock, reports the outcome as one byte and then sleeps until it is
    // killed. It leaves with _exit, so it never returns into the test runner it was forked from.
    if (holder == 0) {
        core::SingleInstanceLock lock(name);
        const char state = lock.held() ? 'H' : 'F';
        if (write(ready[1], &state, 1) != 1) {
            _exit(1);
        }
        pause();
        _exit(0);
    }
    // With its own write end closed, the parent's read returns 0 if the child dies before writing;
    // otherwise it would block for good.
    close(ready[1]);
    char state = 0;
    ASSERT_EQ(read(ready[0], &state, 1), 1);
    close(ready[0]);
    EXPECT_EQ(state, 'H');

    EXPECT_EQ(core::SingleInstanceLock(name).state(),
              core::SingleInstanceLock::State::HeldElsewhere);
    ASSERT_TRUE(core::KillProcess(holder));
    // The signal alone does not mean that the holder is gone. Only after the wait are its
    // descriptors closed and the lock is free.
    WaitForExit(holder);
    EXPECT_TRUE(core::SingleInstanceLock(name).held());
}

TEST(SingleInstanceLock, NamesThatAreNoFileNameAreRefused) {
    // None of these can name a file inside the runtime folder: they are empty, stand for a folder,
    // or contain a slash. The state is Failed, which is distinct from a lock that someone else
    // holds.
    for (const char* name : {"", ".", "..", "a/b", "/abs"}) {
        EXPECT_EQ(core::SingleInstanceLock(name).state(), core::SingleInstanceLock::State::Failed)
            << name;
    }
}

TEST(SplitWindowsCommandLine, FollowsTheWindowsQuotingRules) {
    using Arguments = std::vector<std::string>;
    // Before a quote, each pair of backslashes gives one, and an odd one left over makes the quote
    // literal: three and a quote give \". Inside a quoted run a doubled quote gives one quote and
    // also ends the run, so in p """ x the blank separates again and x is an argument of its own.
    // Leading blanks give an empty program name.
    const struct {
        const char* text;
        Arguments expected;
    } cases[] = {
        {"", {}},
        {"prog", {"prog"}},
        {"prog a  b\tc", {"prog", "a", "b", "c"}},
        {"prog a b   ", {"prog", "a", "b"}},
        // The program part keeps its backslashes and ends at the next quote.
        {R"("C:\Program Files\app.exe" x)", {R"(C:\Program Files\app.exe)", "x"}},
        {R"(C:\dir\app.exe\ x)", {R"(C:\dir\app.exe\)", "x"}},
        {R"("a b"c d)", {"a b", "c", "d"}},
        {R"(p\"q r)", {R"(p\"q)", "r"}},
        {R"(   p x)", {"", "p", "x"}},
        // Quoted runs, empty arguments and runs of quotes.
        {R"(p "a b" c)", {"p", "a b", "c"}},
        {R"(p x"y z"w)", {"p", "xy zw"}},
        {R"(p "" x)", {"p", "", "x"}},
        {R"(p "")", {"p", ""}},
        {R"(p "a""b")", {"p", "a\"b"}},
        {R"(p """")", {"p", "\""}},
        {R"(p """ x)", {"p", "\"", "x"}},
        {R"(p "a b)", {"p", "a b"}},
        // Backslashes count only in front of a quote.
        {R"(p a\\b c\)", {"p", R"(a\\b)", R"(c\)"}},
        {R"(p a\"b)", {"p", R"(a"b)"}},
        {R"(p a\\"b c")", {"p", R"(a\b c)"}},
        {R"(p a\\\"b)", {"p", R"(a\"b)"}},
        {R"(p "a\\" b)", {"p", R"(a\)", "b"}},
        {R"(p "C:\dir\\")", {"p", R"(C:\dir\)"}},
        {R"(p \"a b\")", {"p", R"("a)", R"(b")"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::SplitWindowsCommandLine(c.text), c.expected) << c.text;
    }
}

}  // namespace

