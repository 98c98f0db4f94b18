#include "imaging/bitmap/border_fill.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace pixmora {

void FillOutsideRect(uint8_t* pixels, int32_t pitch, int32_t height, int32_t left, int32_t top, int32_t right,
                     int32_t bottom, uint8_t value) noexcept {
    if (pixels == nullptr || pitch < 1 || height < 1)
        return;
    const ptrdiff_t stride = pitch;
    const ptrdiff_t total = stride * height;
    const ptrdiff_t top1 = std::max(top, 0);
    const ptrdiff_t bottom1 = std::min(bottom, height);
    const ptrdiff_t left1 = std::max(left, 0);
    const ptrdiff_t right1 = std::min(right, pitch);
    if (bottom1 - top1 < 1 || right1 <= left1) {
        std::memset(pixels, value, static_cast<size_t>(total));
        return;
    }
    // Above the rectangle and left of its first row.
    std::memset(pixels, value, static_cast<size_t>(stride * top1 + left1));
    // From the end of one row's span to the start of the next.
    for (ptrdiff_t row = top1; row + 1 < bottom1; ++row)
        std::memset(pixels + row * stride + right1, value, static_cast<size_t>(stride - (right1 - left1)));
    // From the end of the last row's span to the end of the image.
    const ptrdiff_t tail = (bottom1 - 1) * stride + right1;
    std::memset(pixels + tail, value, static_cast<size_t>(total - tail));
}

} // namespace pixmora
