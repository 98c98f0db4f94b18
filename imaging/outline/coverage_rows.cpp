/*
 * Copies a bitmap upside down and inverted into a mask whose rows may be longer or shorter than
 * the bitmap's.
 */
#include "imaging/outline/coverage_rows.h"

#include <algorithm>
#include <cstring>

namespace glyphar {

void CopyCoverageRows(const EngineBitmap& bitmap, uint8_t* mask, int32_t pitch) {
    // Engine rows are length / height bytes, so height must not be 0. With length 80, height 10
    // and pitch 12, each row copies 8 bytes and clears 4.
    const int32_t rowBytes = std::min(bitmap.length / bitmap.height, pitch);
    for (int32_t r = 0; r < bitmap.height; ++r) {
        const uint8_t* from =
            bitmap.memory + static_cast<size_t>(bitmap.height - 1 - r) * (bitmap.length / bitmap.height);
        uint8_t* to = mask + static_cast<size_t>(r) * pitch;
        // 255 - x is x ^ 255: eight samples at a time.
        int32_t i = 0;
        for (; i + 8 <= rowBytes; i += 8) {
            uint64_t word;
            std::memcpy(&word, from + i, 8);
            word = ~word;
            std::memcpy(to + i, &word, 8);
        }
        for (; i < rowBytes; ++i) to[i] = static_cast<uint8_t>(255 - from[i]);
        std::memset(to + rowBytes, 0, static_cast<size_t>(pitch - rowBytes));
    }
}

}  // namespace glyphar
