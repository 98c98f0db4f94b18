/*
 * Independent helpers around wait statuses, file copies and Linux's /proc, with no state shared
 * between them.
 */
#include "tests/support/test_processes.h"

#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <sstream>

namespace testsupport {

bool ExitedCleanly(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

std::string RandomSuffix() {
    std::random_device random;
    std::ostringstream text;
    text << std::hex << random() << random();
    return text.str();
}

void CopySleep(const std::string& path) {
    namespace fs = std::filesystem;
    fs::copy_file("/bin/sleep", path, fs::copy_options::overwrite_existing);
    fs::permissions(path, fs::perms::owner_all);
}

bool IsReaped(pid_t pid) {
    siginfo_t info{};
    // A running child gives 0 through WNOHANG, and WNOWAIT keeps an ended one collectable. Only a
    // pid that is no longer a waitable child fails with ECHILD.
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) < 0 &&
           errno == ECHILD;
}

int ThreadCount() {
    int count = 0;
    // Linux lists one entry per thread here, so the calling thread counts too.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

}  // namespace testsupport
