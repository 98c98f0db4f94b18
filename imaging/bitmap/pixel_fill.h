// Writes every pixel of a 4-byte bitmap from a function of its column and row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "imaging/bitmap/pixmora.h"

namespace pixmora {

// Calls pixel(x, y) for each of `width` pixels of each row and stores the
// 32-bit value it gives; the bytes after a row's last pixel stay.
template <typename PixelOf>
void FillPixels(HCBITMAP& b, PixelOf pixel) {
    for (int32_t y = 0; y < b.height; ++y) {
        uint8_t* row = b.pixels + static_cast<ptrdiff_t>(y) * b.pitch;
        for (int32_t x = 0; x < b.width; ++x) {
            const uint32_t value = pixel(x, y);
            std::memcpy(row + ptrdiff_t{4} * x, &value, 4);
        }
    }
}

} // namespace pixmora
