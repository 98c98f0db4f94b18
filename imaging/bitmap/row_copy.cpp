/*
 * Copies rows between two buffers that must not overlap, in one block or row by row.
 */
#include "imaging/bitmap/row_copy.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace pixmora {

void CopyRows(uint8_t* dst, int32_t dstPitch, const uint8_t* src, int32_t srcPitch, int32_t rows) noexcept {
    if (dst == nullptr || src == nullptr || rows < 1 || dstPitch < 1 || srcPitch < 1)
        return;
    if (dstPitch == srcPitch) {
        std::memcpy(dst, src, static_cast<size_t>(dstPitch) * static_cast<size_t>(rows));
        return;
    }
    const size_t common = static_cast<size_t>(std::min(dstPitch, srcPitch));
    // From pitch 64 to 128, each row gets 64 copied bytes and 64 zeros; a shorter destination has
    // a tail of 0.
    const size_t tail = static_cast<size_t>(dstPitch) - common;
    for (int32_t row = 0; row < rows; ++row) {
        std::memcpy(dst, src, common);
        std::memset(dst + common, 0, tail);
        dst += dstPitch;
        src += srcPitch;
    }
}

} // namespace pixmora
