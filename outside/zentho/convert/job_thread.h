// The thread of a conversion or combining job: one run at a time, a stop
// that cancels and joins, and the progress callback, which is never called
// once a cancel was asked for.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "outside/zentho/include/avplay.h"

namespace zentho {

class JobThread {
public:
    JobThread() = default;
    ~JobThread();  // stops
    JobThread(const JobThread&) = delete;
    JobThread& operator=(const JobThread&) = delete;

    void SetCallback(void* context, AVPLAY_PROGRESS_CALLBACK callback);
    // Runs `body` on a new thread; false while a run is still going.
    bool Start(std::function<void()> body);
    // Cancels and joins; no callback runs once it returns.
    void Stop();
    bool Running() const { return running_.load(); }
    bool Cancelled() const { return cancel_.load(); }
    // True on the job's thread (its callbacks).
    bool OnOwnThread() const { return jobThread_.load() == std::this_thread::get_id(); }
    // Calls the callback unless a cancel was asked for.
    void Report(int state, int value);

private:
    std::mutex callbackMutex_;
    void* context_ = nullptr;
    AVPLAY_PROGRESS_CALLBACK callback_ = nullptr;

    std::mutex controlMutex_;  // Start and Stop
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> cancel_{false};
    std::atomic<std::thread::id> jobThread_{};  // while the body runs
};

}  // namespace zentho
