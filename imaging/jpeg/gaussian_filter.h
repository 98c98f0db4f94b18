// Binomial Gaussian smoothing of 1- or 4-channel 8-bit planes on the inner
// region r = 1 (3 x 3) or r = 2 (5 x 5) pixels in from each edge, in exact
// integers rounded half up. Out of place the destination's frame is zeroed;
// in place (same pointer) it keeps its pixels and the result is the same.
#pragma once

#include "imaging/jpeg/plane.h"

namespace imvex {

// `size` 0 or 1 gives the 3 x 3 mask, 2 or more the 5 x 5 one.
KernelStatus GaussianFilter(const ConstPlane& src, const Plane& dst, int32_t size);

}  // namespace imvex
