/*
 * Converts rows of 4-byte pixels between B, G, R, X and Y, Cb, Cr, X with integer weights and a
 * 16-bit shift. Both directions round by adding half before the shift; the forward one stays
 * within a byte by its weights, the inverse one has to clamp. Loops with 4-byte output load and
 * store whole words, which puts the first byte in the low bits and so relies on little-endian
 * order.
 */
#include "imaging/jpeg/ycc_alpha_rows.h"

#include <cstring>

#include "imaging/jpeg/avx2_clones.h"

namespace imvex {
namespace {

// Weights scaled by 2^16: forward rows sum to 65536 (Y) and 0 (Cb, Cr).
constexpr int32_t kYr = 19595, kYg = 38470, kYb = 7471;
constexpr int32_t kCbR = -11059, kCbG = -21709, kCbB = 32768;
constexpr int32_t kCrR = 32768, kCrG = -27439, kCrB = -5329;
// The JFIF factors 1.402, -0.34414, -0.71414 and 1.772 times 2^16.
constexpr int32_t kRCr = 91881, kGCb = -22554, kGCr = -46802, kBCb = 116130;
constexpr int32_t kHalf = 1 << 15;
// The chroma offset plus rounding that keeps 255.5 from rounding to 256.
constexpr int32_t kChromaBias = (128 << 16) + kHalf - 1;

// Inverse sums do leave the byte range: y = 255 with cb = 127 gives 255 + 225 = 480 for blue, and
// y = 0 with cb = -128 gives -227.
inline uint8_t ClampByte(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// Pixels are handled as 32-bit words so that the loops vectorise.
uint32_t LoadWord(const uint8_t* at) {
    uint32_t word;
    std::memcpy(&word, at, 4);
    return word;
}

void StoreWord(uint8_t* at, uint32_t word) { std::memcpy(at, &word, 4); }

IMVEX_AVX2_CLONES void InverseToWords(const uint8_t* __restrict yccx,
                                      uint8_t* __restrict out, int32_t width) {
    for (int32_t x = 0; x < width; ++x) {
        const uint32_t word = LoadWord(yccx + 4 * x);
        const int32_t y = static_cast<int32_t>(word & 0xFF);
        const int32_t cb = static_cast<int32_t>((word >> 8) & 0xFF) - 128;
        const int32_t cr = static_cast<int32_t>((word >> 16) & 0xFF) - 128;
        const uint32_t b = ClampByte(y + ((kBCb * cb + kHalf) >> 16));
        const uint32_t g = ClampByte(y + ((kGCb * cb + kGCr * cr + kHalf) >> 16));
        const uint32_t r = ClampByte(y + ((kRCr * cr + kHalf) >> 16));
        StoreWord(out + 4 * x, b | g << 8 | r << 16 | (word & 0xFF000000u));
    }
}

void InverseToTriples(const uint8_t* yccx, uint8_t* out, int32_t width) {
    for (int32_t x = 0; x < width; ++x) {
        const int32_t y = yccx[4 * x];
        const int32_t cb = yccx[4 * x + 1] - 128;
        const int32_t cr = yccx[4 * x + 2] - 128;
        out[3 * x] = ClampByte(y + ((kBCb * cb + kHalf) >> 16));
        out[3 * x + 1] = ClampByte(y + ((kGCb * cb + kGCr * cr + kHalf) >> 16));
        out[3 * x + 2] = ClampByte(y + ((kRCr * cr + kHalf) >> 16));
    }
}

}  // namespace

// The rows must not overlap, as __restrict promises the compiler. No clamp is needed because the
// weights bound each result.
IMVEX_AVX2_CLONES void BgrxToYccx(const uint8_t* __restrict bgrx,
                                  uint8_t* __restrict yccx, int32_t width) {
    for (int32_t x = 0; x < width; ++x) {
        const uint32_t word = LoadWord(bgrx + 4 * x);
        const int32_t b = static_cast<int32_t>(word & 0xFF);
        const int32_t g = static_cast<int32_t>((word >> 8) & 0xFF);
        const int32_t r = static_cast<int32_t>((word >> 16) & 0xFF);
        const uint32_t y = static_cast<uint32_t>((kYr * r + kYg * g + kYb * b + kHalf) >> 16);
        // Pure blue, the largest case, gives 32768 * 255 + 8421375 = 16777215, which shifts to
        // 255; one more would give 256 and spill into the next byte of the packed word. Pure
        // yellow, the smallest, gives 65535, which shifts to 0.
        const uint32_t cb = static_cast<uint32_t>((kCbR * r + kCbG * g + kCbB * b + kChromaBias) >> 16);
        const uint32_t cr = static_cast<uint32_t>((kCrR * r + kCrG * g + kCrB * b + kChromaBias) >> 16);
        StoreWord(yccx + 4 * x, y | cb << 8 | cr << 16 | (word & 0xFF000000u));
    }
}

// Each outChannels value other than 4 takes the 3-byte path. With 4, the two rows must not
// overlap.
void YccxToBgr(const uint8_t* yccx, uint8_t* out, int32_t width, int32_t outChannels) {
    if (outChannels == 4)
        InverseToWords(yccx, out, width);
    else
        InverseToTriples(yccx, out, width);
}

}  // namespace imvex
