// Runs an export's body so that no exception crosses the library's boundary:
// whatever escapes becomes the failure value.
#pragma once

#include <cstdint>

#include "imaging/jpeg/kernel_status.h"

namespace imvex {

template <typename Body>
auto CallGuarded(Body&& body, decltype(body()) failure) noexcept -> decltype(body()) {
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

// A kernel run as an export: its status becomes 1 or 0.
template <typename Kernel>
int32_t RunKernel(Kernel&& kernel) noexcept {
    return CallGuarded([&] { return ToResult(kernel()); }, 0);
}

}  // namespace imvex
