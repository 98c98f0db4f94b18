#include "platform/core/child_reaper.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace core {

namespace {

// One thread watches every handed-over child through a pidfd, so that it can
// wait for many children at once and still be woken to stop at exit; a
// blocking waitpid() per child could not be interrupted.
class ChildReaper {
public:
    static ChildReaper& Instance() {
        static ChildReaper reaper;
        return reaper;
    }

    bool Add(pid_t pid) {
        // Called through syscall(): this glibc declares pidfd_open without C linkage.
        const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
        if (pidfd < 0) {
            return false;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        if (wakeFd_ < 0) {
            wakeFd_ = eventfd(0, EFD_CLOEXEC);
            if (wakeFd_ < 0) {
                close(pidfd);
                return false;
            }
            thread_ = std::thread(&ChildReaper::Run, this);
        }
        children_.push_back({pid, pidfd});
        Wake();
        return true;
    }

    ~ChildReaper() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (wakeFd_ < 0) {
                return;
            }
            stopping_ = true;
            Wake();
        }
        thread_.join();
        for (const Child& child : children_) {
            close(child.pidfd);
        }
        close(wakeFd_);
    }

    ChildReaper(const ChildReaper&) = delete;
    ChildReaper& operator=(const ChildReaper&) = delete;

private:
    struct Child {
        pid_t pid;
        int pidfd;
    };

    ChildReaper() = default;

    void Wake() {
        const uint64_t one = 1;
        // A full counter still wakes the thread, so a failed write is harmless.
        [[maybe_unused]] const ssize_t written = write(wakeFd_, &one, sizeof(one));
    }

    void Run() {
        std::vector<pollfd> watched;
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (stopping_) {
                    return;
                }
                CollectEnded(watched);
                watched.assign(1, pollfd{wakeFd_, POLLIN, 0});
                for (const Child& child : children_) {
                    watched.push_back(pollfd{child.pidfd, POLLIN, 0});
                }
            }
            if (poll(watched.data(), watched.size(), -1) < 0 && errno != EINTR) {
                return;
            }
            if (watched[0].revents & POLLIN) {
                uint64_t count = 0;
                [[maybe_unused]] const ssize_t got = read(wakeFd_, &count, sizeof(count));
            }
        }
    }

    // Called with the mutex held: waits for the children whose pidfd polled
    // readable in the previous round.
    void CollectEnded(const std::vector<pollfd>& polled) {
        for (size_t i = 1; i < polled.size(); ++i) {
            if (polled[i].revents == 0) {
                continue;
            }
            for (auto child = children_.begin(); child != children_.end(); ++child) {
                if (child->pidfd != polled[i].fd) {
                    continue;
                }
                const pid_t waited = waitpid(child->pid, nullptr, WNOHANG);
                if (waited == child->pid || (waited < 0 && errno == ECHILD)) {
                    close(child->pidfd);
                    children_.erase(child);
                }
                break;
            }
        }
    }

    std::mutex mutex_;
    std::vector<Child> children_;
    int wakeFd_ = -1;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace

bool ReapInBackground(pid_t pid) {
    return pid > 0 && ChildReaper::Instance().Add(pid);
}

}  // namespace core
