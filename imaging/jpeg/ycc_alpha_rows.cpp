#include "imaging/jpeg/ycc_alpha_rows.h"

namespace imvex {
namespace {

// Weights scaled by 2^16: forward rows sum to 65536 (Y) and 0 (Cb, Cr).
constexpr int32_t kYr = 19595, kYg = 38470, kYb = 7471;
constexpr int32_t kCbR = -11059, kCbG = -21709, kCbB = 32768;
constexpr int32_t kCrR = 32768, kCrG = -27439, kCrB = -5329;
constexpr int32_t kRCr = 91881, kGCb = -22554, kGCr = -46802, kBCb = 116130;
constexpr int32_t kHalf = 1 << 15;
// The chroma offset plus rounding that keeps 255.5 from rounding to 256.
constexpr int32_t kChromaBias = (128 << 16) + kHalf - 1;

inline uint8_t ClampByte(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

template <int OutChannels>
void Inverse(const uint8_t* yccx, uint8_t* out, int32_t width) {
    for (int32_t x = 0; x < width; ++x) {
        const int32_t y = yccx[4 * x];
        const int32_t cb = yccx[4 * x + 1] - 128;
        const int32_t cr = yccx[4 * x + 2] - 128;
        out[OutChannels * x] = ClampByte(y + ((kBCb * cb + kHalf) >> 16));
        out[OutChannels * x + 1] = ClampByte(y + ((kGCb * cb + kGCr * cr + kHalf) >> 16));
        out[OutChannels * x + 2] = ClampByte(y + ((kRCr * cr + kHalf) >> 16));
        if constexpr (OutChannels == 4) out[4 * x + 3] = yccx[4 * x + 3];
    }
}

}  // namespace

void BgrxToYccx(const uint8_t* bgrx, uint8_t* yccx, int32_t width) {
    for (int32_t x = 0; x < width; ++x) {
        const int32_t b = bgrx[4 * x], g = bgrx[4 * x + 1], r = bgrx[4 * x + 2];
        yccx[4 * x] = static_cast<uint8_t>((kYr * r + kYg * g + kYb * b + kHalf) >> 16);
        yccx[4 * x + 1] = static_cast<uint8_t>((kCbR * r + kCbG * g + kCbB * b + kChromaBias) >> 16);
        yccx[4 * x + 2] = static_cast<uint8_t>((kCrR * r + kCrG * g + kCrB * b + kChromaBias) >> 16);
        yccx[4 * x + 3] = bgrx[4 * x + 3];
    }
}

void YccxToBgr(const uint8_t* yccx, uint8_t* out, int32_t width, int32_t outChannels) {
    if (outChannels == 4)
        Inverse<4>(yccx, out, width);
    else
        Inverse<3>(yccx, out, width);
}

}  // namespace imvex
