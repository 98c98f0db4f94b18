// compress_bgra_to_size: averaging passes until the next one would pass the
// target, then a nearest-neighbour step to the exact size.
#include <cstddef>
#include <cstring>
#include <utility>

#include "imaging/bitmap/compress_passes.h"
#include "imaging/bitmap/pixmora.h"

extern "C" uint8_t* compress_bgra_to_size(uint8_t* src, int32_t srcPitch, int32_t srcWidth, int32_t srcHeight,
                                          uint8_t* buf, int32_t bufPitch, int32_t targetWidth,
                                          int32_t targetHeight) {
    // A target below 1 pixel would never end the passes.
    if (src == nullptr || buf == nullptr || srcWidth < 1 || srcHeight < 1 || targetWidth < 1 || targetHeight < 1)
        return nullptr;
    pixmora::PixelPlane current{src, srcPitch}, other{buf, bufPitch};
    int64_t w = srcWidth, h = srcHeight;
    const int64_t tw = targetWidth, th = targetHeight;
    for (;;) {
        const int32_t width = static_cast<int32_t>(w), height = static_cast<int32_t>(h);
        if (w >= 4 * tw && h >= 4 * th) {
            pixmora::QuarterBoth(current, other, width, height);
            w /= 4, h /= 4;
        } else if (w >= 2 * tw && h >= 2 * th) {
            pixmora::HalveBoth(current, other, width, height);
            w /= 2, h /= 2;
        } else if (w >= 2 * tw) {
            pixmora::HalveAcross(current, other, width, height);
            w /= 2;
        } else if (h >= 2 * th) {
            pixmora::HalveDown(current, other, width, height);
            h /= 2;
        } else {
            break;
        }
        std::swap(current, other);
    }
    // Result rows are packed, 4 × targetWidth bytes apart.
    for (int64_t y = 0; y < th; ++y) {
        const uint8_t* from = current.pixels + (y * h / th) * current.pitch;
        uint8_t* to = other.pixels + y * 4 * tw;
        for (int64_t x = 0; x < tw; ++x)
            std::memcpy(to + 4 * x, from + 4 * (x * w / tw), 4);
    }
    return other.pixels;
}
