// The averaging passes behind compress_bgra_to_size: 4-byte pixels halved or
// quartered with (a + b + 1) >> 1 per byte. SSE2 with unaligned loads and a
// scalar tail, so no pass reads or writes beyond `width` pixels of a row.
#pragma once

#include <cstdint>

namespace pixmora {

struct PixelPlane {
    uint8_t* pixels;
    int32_t pitch;
};

// Each reads `width` × `height` source pixels of `src` and writes the reduced
// rows into `dst`.
void HalveAcross(const PixelPlane& src, const PixelPlane& dst, int32_t width, int32_t height) noexcept;
void HalveDown(const PixelPlane& src, const PixelPlane& dst, int32_t width, int32_t height) noexcept;
void HalveBoth(const PixelPlane& src, const PixelPlane& dst, int32_t width, int32_t height) noexcept;
void QuarterBoth(const PixelPlane& src, const PixelPlane& dst, int32_t width, int32_t height) noexcept;

} // namespace pixmora
