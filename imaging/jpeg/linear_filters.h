// One-dimensional integer convolution of 8-bit planes along rows or columns:
// dst[x] = sat(floor((sum of kernel[k] * src[x + anchor - k] + divisor / 2) /
// divisor)). The source must hold the pixels the taps reach; no border is
// added. Stateless.
#pragma once

#include "imaging/jpeg/plane.h"

namespace imvex {

struct FilterKernel {
    const int32_t* taps = nullptr;
    int32_t size = 0;
    int32_t anchor = 0;
    int32_t divisor = 1;
};

// Taps, anchor, divisor, and that every sum of 8-bit pixels fits 31 bits.
KernelStatus CheckFilterKernel(const FilterKernel& kernel);

// `src` and `dst` are the regions' first pixels; only dst's width x height
// pixels are written.
KernelStatus FilterRow(const ConstPlane& src, const Plane& dst, const FilterKernel& kernel);
KernelStatus FilterColumn(const ConstPlane& src, const Plane& dst, const FilterKernel& kernel);

}  // namespace imvex
