// A view of an 8-bit pixel buffer as the kernels take it: rows `pitch` bytes
// apart, `channels` bytes per pixel. The view neither owns nor checks memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/jpeg/kernel_status.h"

namespace imvex {

template <typename Byte>
struct PlaneOf {
    Byte* pixels = nullptr;
    int32_t pitch = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t channels = 1;

    Byte* Row(int32_t y) const { return pixels + static_cast<ptrdiff_t>(y) * pitch; }
    int64_t RowBytes() const { return static_cast<int64_t>(width) * channels; }
};

using Plane = PlaneOf<uint8_t>;
using ConstPlane = PlaneOf<const uint8_t>;

// The checks every kernel makes of each buffer: positive size, a pointer, a
// pitch that holds the row.
template <typename Byte>
KernelStatus CheckPlane(const PlaneOf<Byte>& plane) {
    if (plane.width <= 0 || plane.height <= 0) return KernelStatus::BadSize;
    if (plane.pixels == nullptr) return KernelStatus::NullPointer;
    if (plane.pitch < plane.RowBytes()) return KernelStatus::BadPitch;
    return KernelStatus::Ok;
}

}  // namespace imvex
