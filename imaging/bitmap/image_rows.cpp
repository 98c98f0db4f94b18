// Raw row exports: copies between pitches, the border fill and the byte scale.
// Like the rest of the raw layer they trust their arguments (every named row
// lies inside its buffer); null pointers and sizes below 1 do nothing.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "imaging/bitmap/border_fill.h"
#include "imaging/bitmap/pixmora.h"
#include "imaging/bitmap/row_copy.h"

extern "C" {

void _image_copy(uint8_t* dst, int32_t dstPitch, const uint8_t* src, int32_t srcPitch, int32_t rows) {
    pixmora::CopyRows(dst, dstPitch, src, srcPitch, rows);
}

void _image_copy_part(uint8_t* dst, int32_t dstPitch, const uint8_t* src, int32_t srcPitch, int32_t rowBytes,
                      int32_t rows) {
    if (dst == nullptr || src == nullptr || rows < 1 || rowBytes < 1 || dstPitch < 1)
        return;
    const size_t bytes = static_cast<size_t>(std::min(rowBytes, dstPitch));
    for (int32_t row = 0; row < rows; ++row)
        std::memcpy(dst + static_cast<ptrdiff_t>(row) * dstPitch, src + static_cast<ptrdiff_t>(row) * srcPitch, bytes);
}

void _image_copy_r(uint8_t* dst, int32_t dstPitch, const uint8_t* src, int32_t srcPitch, int32_t rows) {
    if (dst == nullptr || src == nullptr || rows < 1 || dstPitch < 1 || srcPitch < 1)
        return;
    for (int32_t row = 0; row < rows; ++row)
        pixmora::CopyRows(dst + static_cast<ptrdiff_t>(rows - 1 - row) * dstPitch,
                          dstPitch, src + static_cast<ptrdiff_t>(row) * srcPitch, srcPitch, 1);
}

void _image_setborder_r_8(uint8_t* pixels, int32_t pitch, int32_t height, int32_t left, int32_t top, int32_t right,
                          int32_t bottom, uint8_t value) {
    pixmora::FillOutsideRect(pixels, pitch, height, left, top, right, bottom, value);
}

void _image_multiply(uint8_t* pixels, int32_t pitch, int32_t rowBytes, int32_t rows, float factor) {
    if (pixels == nullptr || rowBytes < 1 || rows < 1 || std::isnan(factor))
        return;
    // The product saturates at 255 and a negative factor gives 0; 2^24 is
    // already large enough to turn every non-zero byte into 255.
    const double scaled = std::clamp(static_cast<double>(factor) * 65536.0 + 0.5, 0.0, 16777216.0);
    const uint32_t f = static_cast<uint32_t>(scaled);
    for (int32_t row = 0; row < rows; ++row) {
        uint8_t* p = pixels + static_cast<ptrdiff_t>(row) * pitch;
        for (int32_t i = 0; i < rowBytes; ++i)
            p[i] = static_cast<uint8_t>(std::min<uint64_t>(255, (uint64_t{p[i]} * f) >> 16));
    }
}

} // extern "C"
