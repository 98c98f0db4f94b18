/*
 * Runs one callback on a worker thread and lets other threads stop it, wait for it or start it
 * again. Start clears the stop flag and the done event, the worker passes through Routine, and a
 * later call joins it. lock_ covers the flag and the heartbeat, while joinMutex_ keeps two threads
 * from starting or joining thread_ at once.
 */
#include "foundation/xlib/x_thread.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "foundation/xlib/process_and_uptime.h"
#include "foundation/xlib/thread_reaper.h"
#include "foundation/xlib/x_file_log.h"

xThread::xThread() : heartbeat_(GetUptimeMs()) {}

xThread::~xThread() {
    RequestStop();
    if (thread_.IsCurrent()) return;
    std::lock_guard<std::mutex> hold(joinMutex_);
    thread_.Join();
}

void xThread::SetCallback(Callback callback, void* user) {
    callback_ = callback;
    user_ = user;
}

bool xThread::Start() {
    if (thread_.IsCurrent()) return false;
    std::lock_guard<std::mutex> hold(joinMutex_);
    if (thread_.Joinable()) {
        if (!thread_.WaitFor(0)) return false;
        thread_.Join();
    }
    // Reset before the thread exists: a short callback could otherwise set the event first and
    // lose it to this reset, leaving waiters blocked.
    done_.Reset();
    {
        xAutoLock guard(&lock_);
        stopRequested_ = false;
        heartbeat_ = GetUptimeMs();
    }
    threadId_ = 0;
    if (!thread_.Start([this] { return Routine(); })) {
        RequestStop();
        done_.Set();
        return false;
    }
    threadId_ = thread_.Id();
    return true;
}

uint32_t xThread::Routine() {
    Run();
    RequestStop();
    OnExit();
    done_.Set();
    OnExited();
    if (!IsPersistent() && autoDelete_) {
        // This thread cannot join itself: the reaper joins it, then deletes.
        xlib::HandToReaper([this] {
            {
                // The inner braces release the mutex before the delete, because it is a member and
                // the destructor locks it again.
                std::lock_guard<std::mutex> hold(joinMutex_);
                thread_.Join();
            }
            delete this;
        });
    }
    return 0;
}

void xThread::Run() {
    if (callback_ != nullptr) callback_(this, user_);
}

void xThread::RequestStop() {
    xAutoLock guard(&lock_);
    stopRequested_ = true;
}

bool xThread::IsStopRequested() {
    xAutoLock guard(&lock_);
    heartbeat_ = GetUptimeMs();
    return stopRequested_;
}

bool xThread::IsStalled(uint64_t milliseconds) {
    xAutoLock guard(&lock_);
    const uint64_t now = GetUptimeMs();
    // The first test keeps the unsigned difference from wrapping. With a heartbeat of 1000 and a
    // limit of 500, 1500 is not stalled and 1501 is.
    return now > heartbeat_ && now - heartbeat_ > milliseconds;
}

void xThread::JoinEnded() {
    std::lock_guard<std::mutex> hold(joinMutex_);
    thread_.Join();
}

void xThread::WaitForExit(DWORD milliseconds) {
    if (thread_.IsCurrent()) return;
    {
        std::lock_guard<std::mutex> hold(joinMutex_);
        if (!thread_.Joinable()) return;
    }
    // joinMutex_ is free during this wait. The event is set before OnExited runs, so the join can
    // last beyond the timeout.
    if (done_.Wait(milliseconds)) JoinEnded();
}

void xThread::StopAndWait() {
    RequestStop();
    WaitForExit(INFINITE);
}

bool xThread::WaitForStop(int seconds) {
    bool stop = IsStopRequested();
    // 50 polls of 20 ms make a second, so 3 gives 150; zero or less reads the flag once.
    for (int poll = 0; !stop && poll < seconds * 50; ++poll) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        stop = IsStopRequested();
    }
    return stop;
}

void xThread::Terminate(uint32_t) {
    if (thread_.IsCurrent()) return;
    std::lock_guard<std::mutex> hold(joinMutex_);
    if (!thread_.Joinable()) return;
    RequestStop();
    if (!thread_.WaitFor(terminateGraceMs_)) {
        xFileLog::GetInstance().PrintA("xThread %u still runs %u ms after its stop request; waiting",
                                       threadId_, terminateGraceMs_);
    }
    thread_.Join();
    OnTerminate();
    done_.Set();
}

bool xThread::Restart(uint32_t exitCode) {
    Terminate(exitCode);
    return Start();
}

bool xThread::SetPriority(int priority) {
    if (threadId_ == 0) return false;
    // A higher priority is a lower nice value: 2 gives -4, 15 gives -30 cut to -20, and -15 gives
    // 30 cut to 19.
    const int nice = std::clamp(-priority * 2, -20, 19);
    return setpriority(PRIO_PROCESS, static_cast<id_t>(threadId_), nice) == 0;
}
