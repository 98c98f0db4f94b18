// The C-interface barrier: a body's result passes, anything thrown becomes
// the failure value after the handler has seen what was thrown; the narrow
// form answers only its named type.
#include "platform/core/call_guard.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

TEST(CallGuard, AThrowBecomesTheFailureAfterOnThrowSawIt) {
    struct Case {
        const char* name;
        // std::function lets lambdas that return, throw a standard exception or throw an int share
        // one table.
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
        // The failure value -1 differs from the 7 a normal body returns, so the result alone shows
        // which path was taken.
        const int result = core::GuardedCall(-1, c.body, [&] {
            const char* what = core::CaughtExceptionText();
            // A thrown int carries no text. A null pointer and an empty text both become "", which
            // still differs from nullopt, the sign that the handler did not run.
            seen = what != nullptr ? what : "";
        });
        EXPECT_EQ(result, c.expected) << c.name;
        EXPECT_EQ(seen, c.seen) << c.name;
    }
}

TEST(CallGuard, ACallWithoutAResultIsGuardedAlike) {
    int steps = 0;
    int handled = 0;
    // The body counts before it throws, so steps proves that it ran and handled that the throw was
    // noticed.
    core::GuardedCall(
        [&] {
            ++steps;
            throw std::bad_alloc();
        },
        [&] { ++handled; });
    // Without a handler, a body that returns normally is just run; steps reaches 2 and handled
    // stays at 1.
    core::GuardedCall([&] { ++steps; });
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(handled, 1);
}

TEST(CallGuard, TheNarrowFormAnswersOnlyItsNamedType) {
    struct Case {
        const char* name;
        std::function<int()> body;
        int expected;
        bool passesOn;
    };
    // std::bad_array_new_length derives from std::bad_alloc, so the handler for the base type must
    // answer it as well. The last two rows throw unrelated types, which have to reach the caller.
    const Case cases[] = {
        {"returns", [] { return 7; }, 7, false},
        {"named", []() -> int { throw std::bad_alloc(); }, -1, false},
        {"derived", []() -> int { throw std::bad_array_new_length(); }, -1, false},
        {"standard", []() -> int { throw std::runtime_error("disk gone"); }, 0, true},
        {"other", []() -> int { throw 42; }, 0, true},
    };
    for (const Case& c : cases) {
        bool passedOn = false;
        // When an exception passes on, the assignment in the try block never happens. The 0
        // therefore stays, distinct from both the result 7 and the failure value -1.
        int result = 0;
        try {
            result = core::GuardedCallOn<std::bad_alloc, core::Uncaught::PassOn>(-1, c.body);
        } catch (...) {
            passedOn = true;
        }
        EXPECT_EQ(passedOn, c.passesOn) << c.name;
        EXPECT_EQ(result, c.expected) << c.name;
    }

    int steps = 0;
    // No try block here: a bad_alloc that escaped would fail the test.
    core::GuardedCallOn<std::bad_alloc, core::Uncaught::PassOn>([&] {
        ++steps;
        throw std::bad_alloc();
    });
    // Wrapped in a lambda so that EXPECT_THROW gets a single call. The second increment shows that
    // the body ran before its exception came through.
    const auto callbackThrows = [&] {
        core::GuardedCallOn<std::bad_alloc, core::Uncaught::PassOn>([&] {
            ++steps;
            throw std::runtime_error("callback");
        });
    };
    EXPECT_THROW(callbackThrows(), std::runtime_error);
    EXPECT_EQ(steps, 2);
}

// Other exceptions end the program only where the interface promises that
// nothing leaves it.
static_assert(noexcept(core::GuardedCallOn<std::bad_alloc>(0, [] { return 1; })));
// noexcept does not evaluate its operand, so these are checks at compile time. In the default form
// a foreign exception meets the noexcept boundary and ends in std::terminate.
static_assert(noexcept(core::GuardedCallOn<std::bad_alloc>([] {})));
// Were this form noexcept, an exception passed on would end the program instead of reaching the
// caller's catch.
static_assert(!noexcept(core::GuardedCallOn<std::bad_alloc, core::Uncaught::PassOn>(0, [] { return 1; })));
static_assert(!noexcept(core::GuardedCallOn<std::bad_alloc, core::Uncaught::PassOn>([] {})));
