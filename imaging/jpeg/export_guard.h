// Runs a kernel as an export: no exception crosses the library's boundary,
// and the kernel's status becomes 1 or 0.
#pragma once

#include <cstdint>

#include "imaging/jpeg/kernel_status.h"
#include "platform/core/call_guard.h"

namespace imvex {

template <typename Kernel>
int32_t RunKernel(Kernel&& kernel) noexcept {
    return core::GuardedCall(int32_t{0}, [&] { return ToResult(kernel()); });
}

}  // namespace imvex
