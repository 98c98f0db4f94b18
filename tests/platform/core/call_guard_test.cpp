// The C-interface barrier: a body's result passes, anything thrown becomes
// the failure value after the handler has seen what was thrown.
#include "platform/core/call_guard.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

TEST(CallGuard, AThrowBecomesTheFailureAfterOnThrowSawIt) {
    struct Case {
        const char* name;
        std::function<int()> body;
        int expected;
        std::optional<std::string> seen;  // nullopt: onThrow must not run
    };
    const Case cases[] = {
        {"returns", [] { return 7; }, 7, std::nullopt},
        {"standard", []() -> int { throw std::runtime_error("disk gone"); }, -1, "disk gone"},
        {"other", []() -> int { throw 42; }, -1, ""},
    };
    for (const Case& c : cases) {
        std::optional<std::string> seen;
        const int result = core::GuardedCall(-1, c.body, [&] {
            const char* what = core::CaughtExceptionText();
            seen = what != nullptr ? what : "";
        });
        EXPECT_EQ(result, c.expected) << c.name;
        EXPECT_EQ(seen, c.seen) << c.name;
    }
}

TEST(CallGuard, ACallWithoutAResultIsGuardedAlike) {
    int steps = 0;
    int handled = 0;
    core::GuardedCall(
        [&] {
            ++steps;
            throw std::bad_alloc();
        },
        [&] { ++handled; });
    core::GuardedCall([&] { ++steps; });
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(handled, 1);
}
