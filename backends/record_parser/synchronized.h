// A monitor for the record parser's own threads: a lock with a condition
// that waiters sleep on. Wait, Signal and SignalAll are called with the lock
// held; Wait lets go of it while sleeping and holds it again on return.
// Nothing in the parser's calls uses it yet.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/core/win_types.h"

class CSynchronized {
public:
    static constexpr int kOk = 0;
    static constexpr int kError = 4;
    static constexpr int kTimedOut = 4098;
    // SignalAll wakes at most this many waiters.
    static constexpr int kMaxWoken = 128;

    int Create();
    // kOk when signalled, kTimedOut after `milliseconds` (INFINITE: no
    // limit), kError before Create.
    int Wait(DWORD milliseconds = INFINITE);
    // Wakes one waiter; a signal with nobody waiting is lost. kOk or kError.
    int Signal();
    int SignalAll();
    int Lock();
    int Unlock();

private:
    bool created_ = false;
    std::mutex mutex_;
    std::condition_variable condition_;
    int waiting_ = 0;
    int pending_ = 0;  // signals given and not yet taken by a waiter
};
