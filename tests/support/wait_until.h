// Polls a condition that another thread or process makes true.
#pragma once

#include <functional>

namespace testsupport {

// True once `condition` holds. The minute it may take is an upper bound for
// a broken run only: no expectation depends on the speed.
bool WaitUntil(const std::function<bool()>& condition);

}  // namespace testsupport
