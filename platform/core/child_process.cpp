/*
 * Starts a program with posix_spawn and then follows it through two values, its pid and a pidfd.
 * An open pidfd_ means the object still owns a child, and a set status_ means that child has been
 * reaped. TryReap stores the status, and WaitExit, Signal and Release look at it first, so a pid
 * is not waited for or signalled again once its status is in.
 */
#include "platform/core/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

extern char** environ;

namespace core {

int OpenPidFd(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

bool PidFdEnded(int pidfd, int milliseconds) {
    pollfd entry{pidfd, POLLIN, 0};
    for (;;) {
        const int ready = poll(&entry, 1, milliseconds);
        if (ready >= 0) return ready > 0;
        if (errno != EINTR) return false;
    }
}

std::optional<ChildProcess> ChildProcess::Start(const std::string& path, const std::vector<std::string>& argv,
                                                int stdinFd) {
    // The pointers borrow from path and argv, which outlive the spawn call. An empty argv still
    // gives the program its path as argv[0].
    std::vector<char*> arguments;
    if (argv.empty()) arguments.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (int error = posix_spawn_file_actions_init(&actions); error != 0) {
        errno = error;
        return std::nullopt;
    }
    posix_spawnattr_init(&attributes);
    // Each step runs only while error is 0, so the first failure falls through to the single
    // cleanup below.
    int error = 0;
    if (stdinFd >= 0)
        error = posix_spawn_file_actions_adddup2(&actions, stdinFd, 0);
    else
        error = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // File actions run in the order added: stdin is in place before 1 and 2 are overwritten, and
    // the closing of 3 and up comes last, or stdinFd would be gone before its copy.
    if (error == 0) error = posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (error == 0) error = posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (error == 0) error = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (error == 0) error = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    // An empty mask keeps the child from inheriting signals the calling thread blocks.
    sigset_t none;
    sigemptyset(&none);
    if (error == 0) error = posix_spawnattr_setsigmask(&attributes, &none);
    if (error == 0) error = posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    if (error == 0) error = posix_spawn(&pid, path.c_str(), &actions, &attributes, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        errno = error;
        return std::nullopt;
    }
    // Not reaped yet, so the pid cannot have been reused.
    const int pidfd = OpenPidFd(pid);
    // Without a pidfd no object can own the child, so it is killed and reaped here; errno is kept
    // aside because both calls may change it.
    if (pidfd < 0) {
        const int openError = errno;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        errno = openError;
        return std::nullopt;
    }
    return ChildProcess(pid, pidfd);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), pidfd_(std::exchange(other.pidfd_, -1)),
      status_(std::exchange(other.status_, std::nullopt)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        // The current child is ended first, since its pid would otherwise be lost.
        Release();
        pid_ = std::exchange(other.pid_, -1);
        pidfd_ = std::exchange(other.pidfd_, -1);
        status_ = std::exchange(other.status_, std::nullopt);
    }
    return *this;
}

ChildProcess::~ChildProcess() { Release(); }

void ChildProcess::Release() {
    if (pidfd_ < 0) return;
    if (!status_) {
        Signal(SIGKILL);
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    close(pidfd_);
    pidfd_ = -1;
}

bool ChildProcess::TryReap() {
    if (status_) return true;
    if (pidfd_ < 0) return false;
    int status = 0;
    const pid_t reaped = waitpid(pid_, &status, WNOHANG);
    // 0 means still running and -1 failure; neither sets the status.
    if (reaped != pid_) return false;
    status_ = status;
    return true;
}

bool ChildProcess::WaitExit(int milliseconds) {
    if (TryReap()) return true;
    if (pidfd_ < 0) return false;
    return PidFdEnded(pidfd_, milliseconds) && TryReap();
}

bool ChildProcess::Signal(int signal) {
    if (pidfd_ < 0 || status_) return false;
    return syscall(SYS_pidfd_send_signal, pidfd_, signal, nullptr, 0) == 0;
}

}  // namespace core
