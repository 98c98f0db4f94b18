// A writer killed in the middle of its work leaves a sound file that holds
// every row it had reported as committed.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "tests/app/oplog/oplog_test_support.h"

extern char** environ;

namespace {

using CrashSafetyTest = oplogtest::OplogTest;

TEST_F(CrashSafetyTest, AKilledWriterLeavesEveryCommittedRow) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    const std::string program = std::string(CORVANE_BIN_DIR) + "/oplog_crash_writer";
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t child = -1;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    ASSERT_EQ(spawned, 0) << program;

    // Read reports until enough rows are committed; the writer never stops
    // on its own, so only a failure of it ends the reports early.
    FILE* reports = fdopen(pipeEnds[0], "r");
    long committed = 0;
    char line[64];
    while (committed < 300 && std::fgets(line, sizeof line, reports))
        committed = std::strtol(line, nullptr, 10);
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    std::fclose(reports);
    ASSERT_GE(committed, 300) << "the writer stopped early, status " << status;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    oplogtest::RawDb raw(DefaultPath());
    EXPECT_EQ(raw.Value("pragma integrity_check"), "ok");
    EXPECT_GE(std::stol(raw.Value("select count(*) from userlog")), committed);
    EXPECT_EQ(raw.Value("select description from userlog where id = 300"), "row 300");
}

}  // namespace
