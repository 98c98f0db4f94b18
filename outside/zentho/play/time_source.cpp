/*
 * Gives the engine its time in two forms: a steady clock that runs by itself, and a manual one
 * that moves only when told. A waiter blocks on its own condition variable and checks again after
 * each wake. With manual time, Advance stores the new time and then tells the listeners, while
 * CountBusy keeps the tally WaitUntilIdle waits on.
 */
#include "outside/zentho/play/time_source.h"

#include <algorithm>
#include <chrono>

namespace zentho {

void TimeSource::AddListener(TimeListener*) {}
void TimeSource::RemoveListener(TimeListener*) {}
void TimeSource::CountBusy(int) {}

namespace {

class SteadySource final : public TimeSource {
public:
    int64_t NowUs() const override {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                   int64_t deadlineUs) const override {
        // The largest int64_t in microseconds would overflow when converted to a nanosecond clock,
        // so "no deadline" needs its own wait.
        if (deadlineUs == kNever) {
            wake.wait(lock);
            return;
        }
        const std::chrono::steady_clock::time_point deadline{std::chrono::microseconds(deadlineUs)};
        wake.wait_until(lock, deadline);
    }
};

}  // namespace

std::shared_ptr<TimeSource> SteadyTimeSource() {
    static const std::shared_ptr<TimeSource> source = std::make_shared<SteadySource>();
    return source;
}

ManualTimeSource::ManualTimeSource(int64_t startUs) : nowUs_(startUs) {}

int64_t ManualTimeSource::NowUs() const {
    std::lock_guard<std::mutex> lock(timeMutex_);
    return nowUs_;
}

// Time moves only through Advance, which notifies through the listeners.
void ManualTimeSource::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                                 int64_t) const {
    wake.wait(lock);
}

void ManualTimeSource::AddListener(TimeListener* listener) {
    std::lock_guard<std::mutex> lock(listenersMutex_);
    listeners_.push_back(listener);
}

void ManualTimeSource::RemoveListener(TimeListener* listener) {
    std::lock_guard<std::mutex> lock(listenersMutex_);
    // Taking the same mutex as Advance means that no call into the listener is running or can
    // start once this returns. TimeMoved must therefore not add or remove listeners itself.
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void ManualTimeSource::CountBusy(int delta) {
    std::lock_guard<std::mutex> lock(busyMutex_);
    busy_ += delta;
    if (busy_ == 0) idle_.notify_all();
}

void ManualTimeSource::Advance(int64_t us) {
    std::lock_guard<std::mutex> lock(listenersMutex_);
    {
        // Released before the listeners are told, so they can call NowUs without a deadlock.
        std::lock_guard<std::mutex> timeLock(timeMutex_);
        nowUs_ += us;
    }
    // Each listener marks its pipelines busy before this returns, so a
    // WaitUntilIdle right after sees the work the move gave them.
    for (TimeListener* listener : listeners_) listener->TimeMoved();
}

bool ManualTimeSource::WaitUntilIdle(int timeoutMs) {
    std::unique_lock<std::mutex> lock(busyMutex_);
    // Returns at once when the tally is already 0; on a timeout the result is the condition's last
    // value.
    return idle_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return busy_ == 0; });
}

}  // namespace zentho
