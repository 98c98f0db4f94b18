// Children held through a pidfd, for real: /bin/sh scripts that show what
// they were given, their statuses, signals and the destructor's reaping.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/core/child_process.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"
#include "tests/support/test_processes.h"

namespace {

using testsupport::HomeRoot;
using testsupport::ReadFile;

TEST(ChildProcess, ArgumentsArriveVerbatimAndStdinIsThePipe) {
    const std::string folder = HomeRoot() + "/child_args";
    std::filesystem::create_directories(folder);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    // After the script, sh -c takes the next argument as $0, so the folder becomes $1. The printf
    // repeats its format for each argument and puts a | behind it, which shows where one ends,
    // even with a space inside.
    auto child = core::ChildProcess::Start(
        "/bin/sh", {"sh", "-c", "cd \"$1\" && printf '%s|' \"$@\" > args && cat > input", "sh", folder, "$(touch x)", "a b"},
        pipeEnds[0]);
    // The parent has no use for the read end once the child has been started.
    close(pipeEnds[0]);
    ASSERT_TRUE(child);
    ASSERT_EQ(write(pipeEnds[1], "through stdin", 13), 13);
    // cat reads until end of file, which it sees when the write end is closed. Waiting before this
    // close would leave both sides waiting.
    close(pipeEnds[1]);
    ASSERT_TRUE(child->WaitExit(60000));
    EXPECT_TRUE(testsupport::ExitedCleanly(*child->Status()));
    EXPECT_EQ(ReadFile(folder + "/args"), folder + "|$(touch x)|a b|");
    EXPECT_EQ(ReadFile(folder + "/input"), "through stdin");
    // The script changes into the folder first, so a shell that expanded $(touch x) there would
    // have left this file.
    EXPECT_FALSE(std::filesystem::exists(folder + "/x"));
}

TEST(ChildProcess, StatusesSignalsAndTheDestructorLeaveNoZombie) {
    auto exits = core::ChildProcess::Start("/bin/sh", {"sh", "-c", "exit 3"});
    ASSERT_TRUE(exits);
    ASSERT_TRUE(exits->WaitExit(60000));
    EXPECT_TRUE(WIFEXITED(*exits->Status()) && WEXITSTATUS(*exits->Status()) == 3);
    EXPECT_FALSE(exits->Signal(SIGTERM)) << "a reaped child is never signalled";

    auto sleeper = core::ChildProcess::Start("/bin/sleep", {"sleep", "600"});
    ASSERT_TRUE(sleeper);
    EXPECT_NE(getpgid(sleeper->Pid()), getpgid(0)) << "a group of its own";
    // The child sleeps for 600 seconds, so the short wait runs out and there is nothing to reap
    // yet.
    EXPECT_FALSE(sleeper->WaitExit(10));
    EXPECT_FALSE(sleeper->TryReap());
    ASSERT_TRUE(sleeper->Signal(SIGTERM));
    ASSERT_TRUE(sleeper->WaitExit(60000));
    EXPECT_TRUE(WIFSIGNALED(*sleeper->Status()) && WTERMSIG(*sleeper->Status()) == SIGTERM);

    // The pid is copied out because the object that holds it is gone when the check runs.
    pid_t abandoned = -1;
    {
        auto left = core::ChildProcess::Start("/bin/sleep", {"sleep", "600"});
        ASSERT_TRUE(left);
        abandoned = left->Pid();
    }
    EXPECT_TRUE(testsupport::IsReaped(abandoned));

    // Cleared so that ENOENT can only come from the start below.
    errno = 0;
    EXPECT_FALSE(core::ChildProcess::Start(HomeRoot() + "/no-such-program", {}));
    EXPECT_EQ(errno, ENOENT);
}

}  // namespace
