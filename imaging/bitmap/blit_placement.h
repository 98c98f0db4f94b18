// Where one bitmap lands on another: the source's offset in the destination,
// rounded as the placement plane rounds (floor of the difference + 0.5), and
// the overlap of the two clipped to both.
#pragma once

#include <cstdint>
#include <optional>

struct HCBITMAP;

namespace pixmora {

struct BlitPlacement {
    int32_t dstX;
    int32_t dstY;
    int32_t srcX;
    int32_t srcY;
    int32_t width;
    int32_t height;
};

// Nothing when the overlap is empty or an offset is not finite or beyond int32.
std::optional<BlitPlacement> PlaceBlit(const HCBITMAP& dst, const HCBITMAP& src) noexcept;

// Rounds the plane's coordinate difference (a − b + 0.5, formed in double and
// rounded to float) down to a pixel offset; nothing for NaN or out of range.
std::optional<int32_t> PlaneOffset(float a, float b) noexcept;

} // namespace pixmora
