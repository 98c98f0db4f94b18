/*
 * Keeps one flag under a mutex and wakes waiters through a condition variable. Wait checks the
 * flag under the same lock, so a Set that came earlier is not missed and a spurious wakeup does
 * not end the wait.
 */
#include "platform/core/event.h"

#include <chrono>

namespace core {

Event::Event(bool manualReset, bool initiallySet) : manualReset_(manualReset), set_(initiallySet) {}

void Event::Set() {
    // Notified under the lock: a waiter may destroy the event as soon as its
    // wait returns.
    std::lock_guard<std::mutex> guard(mutex_);
    set_ = true;
    if (manualReset_) {
        changed_.notify_all();
    } else {
        changed_.notify_one();
    }
}

void Event::Reset() {
    std::lock_guard<std::mutex> guard(mutex_);
    set_ = false;
}

bool Event::Wait(DWORD milliseconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto isSet = [this] { return set_; };
    if (milliseconds == INFINITE) {
        changed_.wait(lock, isSet);
    } else if (!changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), isSet)) {
        return false;
    }
    // Cleared before the lock is released, so no second waiter sees the same Set.
    if (!manualReset_) set_ = false;
    return true;
}

bool Event::IsSet() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return set_;
}

}  // namespace core
