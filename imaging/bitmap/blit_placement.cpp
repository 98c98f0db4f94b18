/*
 * Turns the float positions of two bitmaps into a pixel rectangle for blitting: the difference on
 * each axis is rounded to an offset, which is then clipped against both sizes.
 */
#include "imaging/bitmap/blit_placement.h"

#include <algorithm>
#include <cmath>

#include "imaging/bitmap/pixmora.h"

namespace pixmora {

std::optional<int32_t> PlaneOffset(float a, float b) noexcept {
    const float sum = static_cast<float>(static_cast<double>(a) - static_cast<double>(b) + 0.5);
    const double offset = std::floor(static_cast<double>(sum));
    // Written as a negated range test so that NaN, which fails both comparisons, is refused before
    // the cast.
    if (!(offset >= -2147483648.0 && offset <= 2147483647.0))
        return std::nullopt;
    return static_cast<int32_t>(offset);
}

std::optional<BlitPlacement> PlaceBlit(const HCBITMAP& dst, const HCBITMAP& src) noexcept {
    const std::optional<int32_t> ox = PlaneOffset(src.x, dst.x);
    const std::optional<int32_t> oy = PlaneOffset(src.y, dst.y);
    if (!ox || !oy)
        return std::nullopt;
    const int64_t dx0 = std::max(*ox, 0), dy0 = std::max(*oy, 0);
    // Negated in 64 bits because the lowest int32 has no positive counterpart. Offset -3 with
    // widths 10 and 8 starts at source column 3 and leaves 5 columns.
    const int64_t sx0 = *ox < 0 ? -int64_t{*ox} : 0, sy0 = *oy < 0 ? -int64_t{*oy} : 0;
    const int64_t w = std::min(dst.width - dx0, src.width - sx0);
    const int64_t h = std::min(dst.height - dy0, src.height - sy0);
    if (w < 1 || h < 1)
        return std::nullopt;
    return BlitPlacement{static_cast<int32_t>(dx0), static_cast<int32_t>(dy0), static_cast<int32_t>(sx0),
                         static_cast<int32_t>(sy0), static_cast<int32_t>(w), static_cast<int32_t>(h)};
}

} // namespace pixmora
