/*
 * Owns one bitmap for the length of a test and gives access to its bytes. The constructor creates
 * and fills the block or throws, and the destructor frees whichever block the record holds by
 * then. Byte positions go through the pitch, because rows are padded and do not follow each other
 * directly.
 */
#include "tests/imaging/bitmap/bitmap_fixture.h"

#include <cstring>
#include <stdexcept>

namespace pixmoratest {

OwnedBitmap::OwnedBitmap(uint32_t format, int32_t width, int32_t height, float x, float y, uint8_t fill) {
    // The last argument asks for no clearing, since the fill below writes the whole block.
    if (_bitmap_create(&bitmap_, format, x, y, width, height, 0) != 1)
        throw std::runtime_error("bitmap not created");
    // Fills pitch times height, so the padding after each row gets the value too.
    std::memset(bitmap_.pixels, fill, static_cast<size_t>(bitmap_.pitch) * bitmap_.height);
}

OwnedBitmap::~OwnedBitmap() {
    // Reads the pointer at the end of the scope, because operations such as the blur may have
    // replaced the block.
    _bitmap_free(bitmap_.pixels);
}

uint8_t& OwnedBitmap::at(int32_t x, int32_t y, int32_t channel) {
    // In an IMGE bitmap 3 pixels wide, (2, 1, 3) is byte 64 + 2·4 + 3 = 75.
    return bitmap_.pixels[y * bitmap_.pitch + x * _bitmap_pixel(bitmap_.format, bitmap_.bits) + channel];
}

// Nothing checks the rows against the bitmap, so the caller must not pass more rows or longer ones
// than it holds.
void OwnedBitmap::SetRows(std::initializer_list<std::vector<uint8_t>> rows) {
    int32_t y = 0;
    for (const std::vector<uint8_t>& row : rows)
        std::memcpy(bitmap_.pixels + y++ * bitmap_.pitch, row.data(), row.size());
}

std::vector<uint8_t> OwnedBitmap::Row(int32_t y) const {
    // Counts pixel bytes only, so comparisons leave out the padding: 3 IMGE pixels give 12 bytes
    // of a 64-byte row.
    const int32_t bytes = bitmap_.width * _bitmap_pixel(bitmap_.format, bitmap_.bits);
    return {bitmap_.pixels + y * bitmap_.pitch, bitmap_.pixels + y * bitmap_.pitch + bytes};
}

} // namespace pixmoratest
