// Lets the first call into a module run alone. A module builds its search
// object on first use without a lock, so two first calls must not race; once
// the first call has returned, every later one runs concurrently.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>

namespace zentho {

class FirstCallGate {
public:
    // Runs `body`, alone while no call through the gate has returned yet. A
    // call made from inside the first one (a search callback checking a
    // file) runs at once: waiting would be waiting for itself.
    template <typename Body>
    auto Pass(Body&& body) {
        if (!open_.load(std::memory_order_acquire) && first_.load() != std::this_thread::get_id()) {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!open_.load(std::memory_order_relaxed)) {
                first_.store(std::this_thread::get_id());
                auto result = std::forward<Body>(body)();
                first_.store(std::thread::id());
                open_.store(true, std::memory_order_release);
                return result;
            }
        }
        return std::forward<Body>(body)();
    }

private:
    std::mutex mutex_;
    std::atomic<bool> open_{false};
    std::atomic<std::thread::id> first_{};
};

}  // namespace zentho
