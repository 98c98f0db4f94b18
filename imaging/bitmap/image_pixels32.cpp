// Raw exports on 4-byte B, G, R, A pixels: fills, alpha, mask colouring and
// premultiplied-to-straight conversion. Where a rule clears the bytes from
// 4 × width to the pitch, rows are padded with 0. Null pointers and sizes
// below 1 do nothing; otherwise the arguments are trusted.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "imaging/bitmap/exact_division.h"
#include "imaging/bitmap/pixmora.h"

namespace {

bool RawArgumentsUsable(const void* pixels, int32_t width, int32_t rows) {
    return pixels != nullptr && width >= 1 && rows >= 1;
}

// The row is widened before multiplying, since row 40000 at a pitch of 65536 is already 2621440000
// bytes and beyond int32.
uint8_t* RowAt(uint8_t* pixels, int32_t pitch, int32_t row) {
    return pixels + static_cast<ptrdiff_t>(row) * pitch;
}

const uint8_t* RowAt(const uint8_t* pixels, int32_t pitch, int32_t row) {
    return pixels + static_cast<ptrdiff_t>(row) * pitch;
}

// With width 3 and pitch 16, bytes 12 to 15 are cleared. The comparison also keeps a pitch below
// the used bytes from becoming a huge size_t.
void ClearRowTail(uint8_t* row, int32_t pitch, int32_t width) {
    const ptrdiff_t used = ptrdiff_t{4} * width;
    if (pitch > used)
        std::memset(row + used, 0, static_cast<size_t>(pitch - used));
}

} // namespace

extern "C" {

// The colour is copied in memory order, so on a little-endian machine 0xAARRGGBB lands as B, G, R,
// A. Using memcpy lets the rows start at any address.
void _image_setcolor_32(uint8_t* pixels, int32_t pitch, uint32_t colour, int32_t width, int32_t rows) {
    if (!RawArgumentsUsable(pixels, width, rows))
        return;
    for (int32_t row = 0; row < rows; ++row) {
        uint8_t* p = RowAt(pixels, pitch, row);
        for (int32_t x = 0; x < width; ++x)
            std::memcpy(p + 4 * x, &colour, 4);
        ClearRowTail(p, pitch, width);
    }
}

void _image_setalpha_32(uint8_t* pixels, int32_t pitch, uint8_t alpha, int32_t width, int32_t rows) {
    if (!RawArgumentsUsable(pixels, width, rows))
        return;
    for (int32_t row = 0; row < rows; ++row) {
        uint8_t* p = RowAt(pixels, pitch, row);
        for (int32_t x = 0; x < width; ++x)
            p[4 * x + 3] = alpha;
        ClearRowTail(p, pitch, width);
    }
}

void _image_multiplyalpha_32(uint8_t* pixels, int32_t pitch, uint8_t alpha, int32_t width, int32_t rows) {
    if (!RawArgumentsUsable(pixels, width, rows))
        return;
    // At alpha 255 the factor is exactly 1 and nothing changes. The product is truncated, not
    // rounded: a pixel alpha of 101 with alpha 128 gives about 50.7 and is stored as 50.
    const float k = static_cast<float>(alpha / 255.0);
    for (int32_t row = 0; row < rows; ++row) {
        uint8_t* p = RowAt(pixels, pitch, row);
        for (int32_t x = 0; x < width; ++x)
            p[4 * x + 3] = static_cast<uint8_t>(static_cast<float>(p[4 * x + 3]) * k);
        ClearRowTail(p, pitch, width);
    }
}

void _image_map_8_to_32(uint8_t* dst, int32_t dstPitch, const uint8_t* src8, int32_t srcPitch, int32_t width,
                        int32_t rows, uint32_t colour) {
    if (!RawArgumentsUsable(dst, width, rows) || src8 == nullptr)
        return;
    const uint32_t colourAlpha = colour >> 24;
    for (int32_t row = 0; row < rows; ++row) {
        uint8_t* d = RowAt(dst, dstPitch, row);
        const uint8_t* s = RowAt(src8, srcPitch, row);
        for (int32_t x = 0; x < width; ++x) {
            // Each pixel takes the colour's B, G and R unchanged, and only its alpha follows the
            // mask. For 0x80FF0000 a mask byte of 255 gives alpha 255 × 128 / 255 = 128, and a
            // mask byte of 0 gives 0x00FF0000. The quotient never exceeds 255, so it fits the top
            // byte.
            const uint32_t pixel = (colour & 0x00FFFFFFu) | pixmora::Divide255(s[x] * colourAlpha) << 24;
            std::memcpy(d + 4 * x, &pixel, 4);
        }
        ClearRowTail(d, dstPitch, width);
    }
}

// Scales the alpha already in dst by the mask: mask 51 on alpha 100 gives 5100 / 255 = 20. The
// colour bytes and, unlike in the mapping above, the bytes past the width stay as they were.
void _image_multiply_8_to_32(uint8_t* dst, int32_t dstPitch, const uint8_t* src8, int32_t srcPitch, int32_t width,
                             int32_t rows) {
    if (!RawArgumentsUsable(dst, width, rows) || src8 == nullptr)
        return;
    for (int32_t row = 0; row < rows; ++row) {
        uint8_t* d = RowAt(dst, dstPitch, row);
        const uint8_t* s = RowAt(src8, srcPitch, row);
        for (int32_t x = 0; x < width; ++x)
            d[4 * x + 3] = static_cast<uint8_t>(pixmora::Divide255(uint32_t{s[x]} * d[4 * x + 3]));
    }
}

void _image_shaped_to_unshaped(uint8_t* dst, int32_t dstPitch, const uint8_t* src, int32_t srcPitch, int32_t width,
                               int32_t rows) {
    if (!RawArgumentsUsable(dst, width, rows) || src == nullptr)
        return;
    for (int32_t row = 0; row < rows; ++row) {
        uint8_t* d = RowAt(dst, dstPitch, row);
        const uint8_t* s = RowAt(src, srcPitch, row);
        for (int32_t x = 0; x < width; ++x) {
            // Alpha is read before anything is written, and each colour byte is read before its
            // own place is stored, so src and dst may be the same buffer with the same pitch.
            const uint32_t a = s[4 * x + 3];
            for (int c = 0; c < 3; ++c) {
                const uint32_t value = s[4 * x + c];
                // The comparison also guards the division: value < a can hold only when a is at
                // least 1. A colour of 40 under alpha 100 becomes 10200 / 100 = 102; a colour at
                // or above its alpha saturates at 255, so a pixel with alpha 0 comes out white and
                // still transparent.
                d[4 * x + c] = static_cast<uint8_t>(value < a ? pixmora::DivideSmall(value * 255, a) : 255);
            }
            d[4 * x + 3] = static_cast<uint8_t>(a);
        }
        ClearRowTail(d, dstPitch, width);
    }
}

} // extern "C"
