// The straight-alpha "source over destination" blend of 4-byte B, G, R, A
// pixels, with and without the division by the resulting alpha. Used by the
// raw exports, the blitter and the layered list's flattening.
#pragma once

#include <cstdint>

namespace pixmora {

// Blends `width` pixels of each of `height` rows; a result colour above 255
// (possible when both alphas are partial) is clamped to 255.
void BlendForeRows(uint8_t* dst, int32_t dstPitch, const uint8_t* src, int32_t srcPitch, int32_t width,
                   int32_t height) noexcept;

// The same blend leaving the colour multiplied by the resulting alpha (it cannot exceed 255).
void BlendForeRowsPremultiplied(uint8_t* dst, int32_t dstPitch, const uint8_t* src, int32_t srcPitch,
                                int32_t width, int32_t height) noexcept;

} // namespace pixmora
