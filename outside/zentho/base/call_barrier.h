// The engine's exception barrier. Every entry point and every call into a
// module runs inside one, so nothing thrown crosses the C interface or ends
// a walk over the modules early.
#pragma once

#include <utility>

#include "platform/core/call_guard.h"

namespace zentho {

// Logs the exception being handled in one line: "<subject> <call> threw:
// <what>" (no subject for an entry point). Call only inside a handler.
void LogCaughtException(const char* subject, const char* call) noexcept;

// body(), or `failure` when it throws.
template <typename Result, typename Body>
Result Guarded(const char* subject, const char* call, Result failure, Body&& body) noexcept {
    return core::GuardedCall(failure, std::forward<Body>(body), [=] { LogCaughtException(subject, call); });
}

}  // namespace zentho
