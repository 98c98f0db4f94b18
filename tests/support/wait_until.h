// Polls a condition that another thread or process makes true, and runs a
// call that might hang under a watchdog.
#pragma once

#include <functional>
#include <optional>

namespace testsupport {

// True once `condition` holds. The minute it may take is an upper bound for
// a broken run only: no expectation depends on the speed.
bool WaitUntil(const std::function<bool()>& condition);

// Runs `call` on a thread of its own and returns its result, or nullopt when
// it has not returned within the same minute. A call that hangs is left
// running detached (the test fails and the process ends it), so `call`
// must own everything it touches.
std::optional<int> ReturnsUnderWatchdog(std::function<int()> call);

}  // namespace testsupport
