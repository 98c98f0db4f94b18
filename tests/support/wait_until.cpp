/*
 * Bounds two kinds of waiting: polling on the caller's thread, and a blocking call moved to a
 * thread of its own.
 */
#include "tests/support/wait_until.h"

#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace testsupport {

bool WaitUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        // The condition is tested before the clock, so one that already holds returns without any
        // sleep.
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::optional<int> ReturnsUnderWatchdog(std::function<int()> call) {
    // Shared with the thread, so the promise outlives this function when the wait times out.
    auto result = std::make_shared<std::promise<int>>();
    std::future<int> answer = result->get_future();
    std::thread([result, call = std::move(call)] { result->set_value(call()); }).detach();
    if (answer.wait_for(std::chrono::seconds(60)) != std::future_status::ready) return std::nullopt;
    return answer.get();
}

}  // namespace testsupport
