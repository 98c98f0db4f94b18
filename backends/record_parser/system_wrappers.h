// The record parser's thin wrappers over the platform's events, semaphores,
// waits, threads, sleep and millisecond clock. Nothing in the parser's calls
// uses them yet.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/core/event.h"
#include "platform/core/thread.h"
#include "platform/core/win_types.h"

namespace recolt {

inline constexpr int kWaitSignalled = 0;
inline constexpr int kWaitTimedOut = 4098;

// A counting semaphore with a ceiling.
class Semaphore {
public:
    Semaphore(int initial, int maximum);
    // False, nothing changed, when the count would pass the ceiling.
    bool Release(int count);
    // Takes one unit; false after `milliseconds` (INFINITE: no limit).
    bool Take(DWORD milliseconds);

private:
    const int maximum_;
    int count_;
    std::mutex mutex_;
    std::condition_variable released_;
};

std::unique_ptr<core::Event> CreateEventObject(bool manualReset, bool initiallySet);
std::unique_ptr<Semaphore> CreateSemaphoreObject(int initial, int maximum);
// kWaitSignalled or kWaitTimedOut.
int WaitForEvent(core::Event& event, DWORD milliseconds);
int WaitForSemaphore(Semaphore& semaphore, DWORD milliseconds);
// Null when no thread could be started.
std::unique_ptr<core::Thread> StartThread(std::function<uint32_t()> body);
void SleepMs(DWORD milliseconds);
DWORD MillisecondClock();

}  // namespace recolt
