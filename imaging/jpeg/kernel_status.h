// What a kernel reports; the exported wrappers turn it into 1 or 0.
#pragma once

#include <cstdint>

namespace imvex {

enum class KernelStatus {
    Ok,
    BadSize,      // a size <= 0, or a region smaller than the kernel needs
    NullPointer,
    BadPitch,     // a pitch below the row bytes
    BadKernel,    // taps, anchor, divisor or weights out of range
    BadGeometry,  // a non-finite or non-invertible quad
};

inline int32_t ToResult(KernelStatus status) { return status == KernelStatus::Ok ? 1 : 0; }

}  // namespace imvex
