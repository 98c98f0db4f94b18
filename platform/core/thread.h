// A worker thread over std::thread that keeps its kernel thread id and exit
// code, can be waited on with a time-out, and is never killed or detached.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "platform/core/event.h"
#include "platform/core/win_types.h"

namespace core {

// The kernel id (gettid) of the calling thread.
uint32_t CurrentThreadId();

// Runs first on every thread that core::Thread starts; the crash reporter
// uses it to give each thread its own alternate signal stack. Null clears it.
using ThreadStartHook = void (*)();
void SetThreadStartHook(ThreadStartHook hook);

class Thread {
public:
    Thread();
    // Joins a thread still held, waiting without limit.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts `body` on a new thread. False when a thread is already held
    // (until Join) or the system cannot create one. Id() is valid on return.
    bool Start(std::function<uint32_t()> body);
    // True from a successful Start until Join, even after the body returned.
    bool Joinable() const;
    // True when the body has returned (or no thread is held) within
    // `milliseconds` (INFINITE allowed).
    bool WaitFor(DWORD milliseconds);
    // Waits for the thread and releases it. False, doing nothing, when no
    // thread is held or when called from the thread itself.
    bool Join();
    // What the last body returned; valid once WaitFor returned true.
    uint32_t ExitCode() const;
    // The thread's kernel id while it is held, 0 otherwise.
    uint32_t Id() const;
    // True when called from this object's own thread.
    bool IsCurrent() const;

private:
    std::thread thread_;
    Event finished_{true, false};
    std::atomic<uint32_t> id_{0};
    std::atomic<uint32_t> exitCode_{0};
};

enum class StopOutcome {
    NoThread,       // nothing held; the stop signal was left alone
    FromOwnThread,  // refused: a thread cannot wait for itself
    Joined,         // ended within the time-out
    JoinedLate,     // overran the time-out, was reported, then joined
};

// The no-kill stop: sets `stopSignal`, waits up to `timeoutMs` (INFINITE
// allowed) for the thread to end, calls `onOverrun` once if it is still
// running, then joins it however long that takes.
StopOutcome StopThread(Thread& thread, Event& stopSignal, DWORD timeoutMs,
                       const std::function<void()>& onOverrun);

}  // namespace core
