/*
 * Counts sleepers in waiting_ and granted wake-ups in pending_, both guarded by mutex_. Signal and
 * SignalAll grant no more wake-ups than there are waiters, and Wait takes one grant on its way
 * out, so a spurious wake-up finds none and sleeps on.
 */
#include "backends/record_parser/synchronized.h"

#include <algorithm>
#include <chrono>

int CSynchronized::Create() {
    created_ = true;
    return kOk;
}

int CSynchronized::Wait(DWORD milliseconds) {
    if (!created_) return kError;
    // The caller holds the lock; the wait borrows it and hands it back.
    std::unique_lock hold(mutex_, std::adopt_lock);
    ++waiting_;
    const auto signalled = [this] { return pending_ > 0; };
    bool woken = true;
    if (milliseconds == INFINITE)
        condition_.wait(hold, signalled);
    else
        woken = condition_.wait_for(hold, std::chrono::milliseconds(milliseconds), signalled);
    --waiting_;
    if (woken) --pending_;
    // Gives up ownership without unlocking; otherwise the destructor would unlock a mutex the
    // caller still counts on holding.
    hold.release();
    return woken ? kOk : kTimedOut;
}

int CSynchronized::Signal() {
    if (!created_) return kError;
    if (waiting_ > pending_) {
        ++pending_;
        condition_.notify_one();
    }
    return kOk;
}

int CSynchronized::SignalAll() {
    if (!created_) return kError;
    // With 3 waiting and 1 already signalled, 2 more are granted.
    const int woken = std::min(waiting_ - pending_, kMaxWoken);
    if (woken > 0) {
        pending_ += woken;
        condition_.notify_all();
    }
    return kOk;
}

int CSynchronized::Lock() {
    if (!created_) return kError;
    mutex_.lock();
    return kOk;
}

int CSynchronized::Unlock() {
    if (!created_) return kError;
    mutex_.unlock();
    return kOk;
}
