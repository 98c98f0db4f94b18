// Pixel-centred resizing of 1- and 4-channel 8-bit planes: nearest neighbour
// and point-sampled bilinear (the arithmetic is the contract in imvex.h).
// Stateless; calls on distinct buffers may run on any threads.
#pragma once

#include <vector>

#include "imaging/jpeg/bilinear.h"
#include "imaging/jpeg/plane.h"

namespace imvex {

// Where each of `dstCount` pixel centres falls among `srcCount` source pixels,
// computed in exact integers.
std::vector<LinearTap> LinearTaps(int32_t srcCount, int32_t dstCount);

KernelStatus ResizeNearest(const ConstPlane& src, const Plane& dst);
KernelStatus ResizeLinear(const ConstPlane& src, const Plane& dst);

}  // namespace imvex
