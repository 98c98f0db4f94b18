/*
 * Semaphore keeps its free units in count_ under mutex_, and Take sleeps on released_ until
 * Release adds some. The free functions build these objects, start threads and turn the boolean
 * outcome of a wait into the kWait codes.
 */
#include "backends/record_parser/system_wrappers.h"

#include <chrono>
#include <thread>

#include "platform/core/clock.h"

namespace recolt {

Semaphore::Semaphore(int initial, int maximum) : maximum_(maximum), count_(initial) {}

bool Semaphore::Release(int count) {
    std::lock_guard guard(mutex_);
    // Subtracting from the ceiling avoids the overflow that adding to count_ could cause: with a
    // maximum of 5 and a count of 3, 2 is accepted and 3 refused.
    if (count <= 0 || count > maximum_ - count_) return false;
    count_ += count;
    // One call may add several units, so all sleepers wake, and those that find the count back at
    // zero sleep on.
    released_.notify_all();
    return true;
}

bool Semaphore::Take(DWORD milliseconds) {
    std::unique_lock hold(mutex_);
    const auto available = [this] { return count_ > 0; };
    if (milliseconds == INFINITE)
        released_.wait(hold, available);
    else if (!released_.wait_for(hold, std::chrono::milliseconds(milliseconds), available))
        return false;
    --count_;
    return true;
}

std::unique_ptr<core::Event> CreateEventObject(bool manualReset, bool initiallySet) {
    return std::make_unique<core::Event>(manualReset, initiallySet);
}

std::unique_ptr<Semaphore> CreateSemaphoreObject(int initial, int maximum) {
    // The constructor checks nothing, so impossible counts are turned away here.
    if (maximum <= 0 || initial < 0 || initial > maximum) return nullptr;
    return std::make_unique<Semaphore>(initial, maximum);
}

int WaitForEvent(core::Event& event, DWORD milliseconds) {
    return event.Wait(milliseconds) ? kWaitSignalled : kWaitTimedOut;
}

int WaitForSemaphore(Semaphore& semaphore, DWORD milliseconds) {
    return semaphore.Take(milliseconds) ? kWaitSignalled : kWaitTimedOut;
}

std::unique_ptr<core::Thread> StartThread(std::function<uint32_t()> body) {
    auto thread = std::make_unique<core::Thread>();
    if (!thread->Start(std::move(body))) return nullptr;
    return thread;
}

void SleepMs(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

DWORD MillisecondClock() { return GetTickCount(); }

}  // namespace recolt
