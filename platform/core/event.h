// A Windows-style event: a flag that threads wait on, either manual-reset
// (stays set and releases every waiter) or auto-reset (releases one waiter
// and clears itself).
#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/core/win_types.h"

namespace core {

class Event {
public:
    Event(bool manualReset, bool initiallySet);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    // Waits up to `milliseconds` (INFINITE allowed, 0 only tests); true when
    // the event was set. An auto-reset event is consumed by the waiter it
    // releases.
    bool Wait(DWORD milliseconds);
    bool IsSet() const;

private:
    const bool manualReset_;
    bool set_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
};

}  // namespace core
