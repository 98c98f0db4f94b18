// A child process held through a pidfd: started from an argument list (no
// shell, no search of PATH) in a process group of its own, with the given
// descriptor as its standard input and /dev/null as its output. Whoever owns
// the object reaps the child; the destructor kills a child still running
// and reaps it, so none is left a zombie. One thread uses an object at a time.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace core {

class ChildProcess {
public:
    // nullopt (errno set) when the program cannot be started. `stdinFd` -1
    // gives /dev/null. The child sees only descriptors 0-2.
    static std::optional<ChildProcess> Start(const std::string& path, const std::vector<std::string>& argv,
                                             int stdinFd = -1);

    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    pid_t Pid() const { return pid_; }
    bool Reaped() const { return status_.has_value(); }
    // The wait status once reaped.
    std::optional<int> Status() const { return status_; }

    // Reaps the child when it has ended; never blocks.
    bool TryReap();
    // Waits at most `milliseconds` for the end and reaps; true when reaped.
    bool WaitExit(int milliseconds);
    // Sends `signal` unless the child is already reaped (the pidfd never
    // reaches a recycled pid).
    bool Signal(int signal);

private:
    ChildProcess(pid_t pid, int pidfd) : pid_(pid), pidfd_(pidfd) {}
    void Release();

    pid_t pid_ = -1;
    int pidfd_ = -1;
    std::optional<int> status_;
};

// Opens a pidfd for `pid` (a parent, say, to notice its end); -1 on failure.
int OpenPidFd(pid_t pid);
// True when the process behind the pidfd has ended, waiting at most `milliseconds`.
bool PidFdEnded(int pidfd, int milliseconds);

}  // namespace core
