/*
 * Callers append jobs under a mutex and a single worker thread takes them from the front. The
 * queue is a function-local static, so its thread starts with the first HandToReaper call; its
 * destructor sets ending_ and joins, and the worker returns only once the queue is empty.
 */
#include "foundation/xlib/thread_reaper.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace xlib {
namespace {

class ThreadReaperQueue {
public:
    ThreadReaperQueue() : thread_([this] { Loop(); }) {}
    ~ThreadReaperQueue() {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            ending_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    void Hand(std::function<void()> job) {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            jobs_.push_back(std::move(job));
        }
        wake_.notify_one();
    }

private:
    void Loop() {
        std::unique_lock<std::mutex> hold(mutex_);
        for (;;) {
            wake_.wait(hold, [this] { return ending_ || !jobs_.empty(); });
            if (jobs_.empty()) return;
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            // Jobs run unlocked, so a job may itself hand over another one without deadlock.
            hold.unlock();
            job();
            hold.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool ending_ = false;
    // Declared last because the thread starts in the constructor and uses the members above at
    // once.
    std::thread thread_;
};

}  // namespace

void HandToReaper(std::function<void()> job) {
    static ThreadReaperQueue reaper;
    reaper.Hand(std::move(job));
}

}  // namespace xlib
