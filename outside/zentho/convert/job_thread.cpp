/*
 * Runs one job body at a time on its own thread. One mutex makes Start and Stop exclude each
 * other; a separate one guards the callback pair, so Report can still finish while Stop holds the
 * first and waits in join.
 */
#include "outside/zentho/convert/job_thread.h"

#include <utility>

namespace zentho {

JobThread::~JobThread() { Stop(); }

void JobThread::SetCallback(void* context, AVPLAY_PROGRESS_CALLBACK callback) {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    context_ = context;
    callback_ = callback;
}

bool JobThread::Start(std::function<void()> body) {
    std::lock_guard<std::mutex> lock(controlMutex_);
    if (running_.load()) return false;
    // Assigning to a std::thread that is still joinable ends the program, so the finished one is
    // joined first.
    if (thread_.joinable()) thread_.join();  // the last run ended on its own
    cancel_ = false;
    running_ = true;
    thread_ = std::thread([this, body = std::move(body)] {
        jobThread_ = std::this_thread::get_id();
        body();
        jobThread_ = std::thread::id();
        running_ = false;
    });
    return true;
}

void JobThread::Stop() {
    std::lock_guard<std::mutex> lock(controlMutex_);
    cancel_ = true;
    if (thread_.joinable()) thread_.join();
}

void JobThread::Report(int state, int value) {
    void* context = nullptr;
    AVPLAY_PROGRESS_CALLBACK callback = nullptr;
    {
        std::lock_guard<std::mutex> lock(callbackMutex_);
        context = context_;
        callback = callback_;
    }
    // Called with the lock released, so a callback may itself call SetCallback.
    if (callback && !cancel_.load()) callback(state, value, context);
}

}  // namespace zentho
