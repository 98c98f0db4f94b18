/*
 * Derives the bytes per pixel from a format, and from them the row pitch.
 */
#include "imaging/bitmap/pixel_format.h"

#include "imaging/bitmap/pixmora.h"

namespace pixmora {

int32_t BytesPerPixel(uint32_t format, int32_t bits) noexcept {
    // Part bytes round up: 12 bits take 2 bytes.
    if (format <= 64)
        return static_cast<int32_t>((format + 7) / 8);
    int64_t components = 0;
    if (format == ALPH)
        components = 1;
    else if (format == IMGE || format == PREI || format == SOLI)
        components = 4;
    return static_cast<int32_t>(components * bits / 8);
}

int64_t RowPitch(int32_t width, uint32_t format, int32_t bits) noexcept {
    // For 17 pixels of 4 bytes, 68 rounds up to 128.
    return (int64_t{BytesPerPixel(format, bits)} * width + 63) / 64 * 64;
}

} // namespace pixmora
