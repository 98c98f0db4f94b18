// The barrier at the system's C interfaces: an exported call, or a callback
// handed through one, runs its body inside it, so nothing thrown there
// reaches a caller that cannot catch it. Each interface keeps its own failure
// value and its own way of logging. An interface that answers only one kind
// of exception (a failed allocation, say) uses the narrow form.
#pragma once

#include <concepts>
#include <utility>

namespace core {

// body(), or `failure` when it throws. onThrow() runs first, inside the
// handler, where `throw;` shows it the exception (to log it or to undo a
// half-done step).
template <typename Result, std::invocable Body, std::invocable OnThrow>
    requires(!std::invocable<Result>)
Result GuardedCall(Result failure, Body&& body, OnThrow&& onThrow) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        onThrow();
        return failure;
    }
}

template <typename Result, std::invocable Body>
    requires(!std::invocable<Result>)
Result GuardedCall(Result failure, Body&& body) noexcept {
    return GuardedCall(failure, std::forward<Body>(body), [] {});
}

// What the exception being handled says: what() of a standard exception,
// null for any other. Call only inside a handler, such as an onThrow.
const char* CaughtExceptionText() noexcept;

// The same for a call without a result.
template <std::invocable Body, std::invocable OnThrow>
void GuardedCall(Body&& body, OnThrow&& onThrow) noexcept {
    GuardedCall(
        false,
        [&body] {
            std::forward<Body>(body)();
            return true;
        },
        std::forward<OnThrow>(onThrow));
}

template <std::invocable Body>
void GuardedCall(Body&& body) noexcept {
    GuardedCall(std::forward<Body>(body), [] {});
}

// What the narrow form does with an exception of another type: end the
// program (the call is noexcept), or let it pass on to the caller, for an
// interface whose callers' callbacks throw through it on purpose.
enum class Uncaught { Terminate, PassOn };

// body(), or `failure` when it throws a Caught; any other exception is left
// to `others`.
template <typename Caught, Uncaught others = Uncaught::Terminate, typename Result, std::invocable Body>
    requires(!std::invocable<Result>)
Result GuardedCallOn(Result failure, Body&& body) noexcept(others == Uncaught::Terminate) {
    try {
        return std::forward<Body>(body)();
    } catch (const Caught&) {
        return failure;
    }
}

// The same for a call without a result.
template <typename Caught, Uncaught others = Uncaught::Terminate, std::invocable Body>
void GuardedCallOn(Body&& body) noexcept(others == Uncaught::Terminate) {
    GuardedCallOn<Caught, others>(false, [&body] {
        std::forward<Body>(body)();
        return true;
    });
}

}  // namespace core
