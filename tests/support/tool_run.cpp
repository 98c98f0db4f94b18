/*
 * Spawns a program with its output sent to two files, waits for it to end, then reads the files
 * back and deletes them. Files, unlike pipes, cannot fill up and block a tool that prints a lot
 * while nobody reads. The files lie under HomeRoot(), so a TestHome has to exist first.
 */
#include "tests/support/tool_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <cerrno>
#include <iterator>

#include "tests/support/test_home.h"

extern char** environ;

namespace testsupport {
namespace {

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

ToolOutput RunTool(const std::vector<std::string>& argv) {
    static int runs = 0;
    // The counter keeps runs of one process apart: the first uses tool.1.out and tool.1.err.
    const std::string base = testsupport::HomeRoot() + "/tool." + std::to_string(++runs);
    const std::string outPath = base + ".out";
    const std::string errPath = base + ".err";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A tool that reads its input meets end of file at once instead of waiting.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> args;
    // The pointers refer to the strings in argv, which outlive the spawn; the list must end with a
    // null pointer.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    ToolOutput output;
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return output;
    int status = 0;
    // A signal may interrupt the wait, which is then simply repeated.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // After a death by signal exitCode stays -1, yet the output is still collected.
    if (WIFEXITED(status)) output.exitCode = WEXITSTATUS(status);
    output.out = Slurp(outPath);
    output.err = Slurp(errPath);
    unlink(outPath.c_str());
    unlink(errPath.c_str());
    return output;
}

}  // namespace testsupport
