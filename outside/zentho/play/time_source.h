// The engine's media time: microseconds on a monotonic source. Production
// uses the steady clock; tests and the benchmark drive a ManualTimeSource,
// whose Advance wakes every waiting pipeline at once, so nothing sleeps.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

namespace zentho {

// Told when time moved by other means than passing (a manual advance).
class TimeListener {
public:
    virtual ~TimeListener() = default;
    // Called on the advancing thread; wakes the listener's waiters.
    virtual void TimeMoved() = 0;
};

class TimeSource {
public:
    static constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

    virtual ~TimeSource() = default;
    virtual int64_t NowUs() const = 0;

    // Blocks on `wake` (its mutex held by `lock`) until it is notified or, at
    // the latest, until NowUs() reaches `deadlineUs` (kNever: no deadline).
    // May return early; the caller checks again.
    virtual void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                           int64_t deadlineUs) const = 0;

    // Listeners are told of every manual move of time. Remove before the
    // listener goes away.
    virtual void AddListener(TimeListener* listener);
    virtual void RemoveListener(TimeListener* listener);

    // Idle accounting for ManualTimeSource::WaitUntilIdle: a pipeline turned
    // busy (+1) or blocked again with nothing due (-1).
    virtual void CountBusy(int delta);
};

// The steady clock in µs.
std::shared_ptr<TimeSource> SteadyTimeSource();

class ManualTimeSource : public TimeSource {
public:
    explicit ManualTimeSource(int64_t startUs = 0);

    int64_t NowUs() const override;
    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                   int64_t deadlineUs) const override;
    void AddListener(TimeListener* listener) override;
    void RemoveListener(TimeListener* listener) override;
    void CountBusy(int delta) override;

    // Moves time on and wakes every waiter; does not wait.
    void Advance(int64_t us);
    // Returns once every pipeline of every open session using this source is
    // idle: waiting for a time that has not come, paused, stopped or at its
    // end, with no command or seek pending and nothing left to present or
    // dispatch for the current time. False after `timeoutMs` (a test's upper
    // bound, never reached when things work).
    bool WaitUntilIdle(int timeoutMs = 30000);

private:
    mutable std::mutex timeMutex_;
    int64_t nowUs_;

    std::mutex listenersMutex_;  // held while listeners are told, so removal waits for that
    std::vector<TimeListener*> listeners_;

    std::mutex busyMutex_;
    std::condition_variable idle_;
    int64_t busy_ = 0;
};

}  // namespace zentho
