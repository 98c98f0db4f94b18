/*
 * Shrinks rows of 4-byte pixels with rounded byte averages, four output pixels per vector step and
 * then one at a time for the rest of the row. The scalar tail nests its averages in the same order
 * as the vector loop, because each average rounds up and another order could change the result at
 * the seam. Output sizes are integer quotients, so leftover source columns and rows are ignored.
 */
#include "imaging/bitmap/compress_passes.h"

#include <emmintrin.h>

#include <cstddef>

namespace pixmora {
namespace {

const uint8_t* ConstRow(const PixelPlane& plane, int32_t row) {
    // Widened before the multiply, since row times pitch can pass 32 bits.
    return plane.pixels + static_cast<ptrdiff_t>(row) * plane.pitch;
}

// The const covers the plane's pointer and pitch, not the pixels it points to.
uint8_t* MutableRow(const PixelPlane& plane, int32_t row) {
    return plane.pixels + static_cast<ptrdiff_t>(row) * plane.pitch;
}

__m128i Load(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

void Store(uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// The sum is taken as int, so 255 + 255 + 1 does not wrap. It rounds halves up as _mm_avg_epu8
// does: 1 and 2 give 2.
uint8_t Average(uint8_t a, uint8_t b) {
    return static_cast<uint8_t>((a + b + 1) >> 1);
}

// Pixels 0, 2, 4, 6 and 1, 3, 5, 7 of two 4-pixel vectors.
__m128i EvenPixels(__m128i a, __m128i b) {
    // The casts only relabel the bits. The float shuffle is used because SSE2 has no integer
    // shuffle that takes 32-bit lanes from two registers.
    return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(2, 0, 2, 0)));
}

__m128i OddPixels(__m128i a, __m128i b) {
    return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(3, 1, 3, 1)));
}

// Output pixel k = avg(row[2k], row[2k + 1]) for `outWidth` pixels.
void HalveRowAcross(const uint8_t* row, uint8_t* out, int32_t outWidth) {
    int32_t k = 0;
    // Each step reads 32 source bytes for 16 written. With outWidth 5 the vector loop makes pixels
    // 0 to 3 and the tail makes pixel 4.
    for (; k + 4 <= outWidth; k += 4) {
        const __m128i a = Load(row + 8 * k), b = Load(row + 8 * k + 16);
        Store(out + 4 * k, _mm_avg_epu8(EvenPixels(a, b), OddPixels(a, b)));
    }
    for (; k < outWidth; ++k)
        for (int c = 0; c < 4; ++c)
            out[4 * k + c] = Average(row[8 * k + c], row[8 * k + 4 + c]);
}

// Byte-wise average of two rows of `bytes` bytes.
void AverageRows(const uint8_t* a, const uint8_t* b, uint8_t* out, ptrdiff_t bytes) {
    ptrdiff_t i = 0;
    for (; i + 16 <= bytes; i += 16)
        Store(out + i, _mm_avg_epu8(Load(a + i), Load(b + i)));
    for (; i < bytes; ++i)
        out[i] = Average(a[i], b[i]);
}

} // namespace

void HalveAcross(const PixelPlane& src, const PixelPlane& dst, int32_t width, int32_t height) noexcept {
    for (int32_t y = 0; y < height; ++y)
        HalveRowAcross(ConstRow(src, y), MutableRow(dst, y), width / 2);
}

void HalveDown(const PixelPlane& src, const PixelPlane& dst, int32_t width, int32_t height) noexcept {
    // A height of 7 gives 3 rows, and source row 6 is not read.
    for (int32_t y = 0; y < height / 2; ++y)
        AverageRows(ConstRow(src, 2 * y), ConstRow(src, 2 * y + 1), MutableRow(dst, y), ptrdiff_t{4} * width);
}

void HalveBoth(const PixelPlane& src, const PixelPlane& dst, int32_t width, int32_t height) noexcept {
    const int32_t outWidth = width / 2;
    for (int32_t y = 0; y < height / 2; ++y) {
        const uint8_t* a = ConstRow(src, 2 * y);
        const uint8_t* b = ConstRow(src, 2 * y + 1);
        uint8_t* out = MutableRow(dst, y);
        int32_t k = 0;
        for (; k + 4 <= outWidth; k += 4) {
            // Rows are averaged first, then neighbouring columns; the tail below keeps that order.
            const __m128i first = _mm_avg_epu8(Load(a + 8 * k), Load(b + 8 * k));
            const __m128i second = _mm_avg_epu8(Load(a + 8 * k + 16), Load(b + 8 * k + 16));
            Store(out + 4 * k, _mm_avg_epu8(EvenPixels(first, second), OddPixels(first, second)));
        }
        for (; k < outWidth; ++k)
            for (int c = 0; c < 4; ++c)
                out[4 * k + c] = Average(Average(a[8 * k + c], b[8 * k + c]), Average(a[8 * k + 4 + c], b[8 * k + 4 + c]));
    }
}

void QuarterBoth(const PixelPlane& src, const PixelPlane& dst, int32_t width, int32_t height) noexcept {
    const int32_t outWidth = width / 4;
    for (int32_t y = 0; y < height / 4; ++y) {
        const uint8_t* r0 = ConstRow(src, 4 * y);
        const uint8_t* r1 = ConstRow(src, 4 * y + 1);
        const uint8_t* r2 = ConstRow(src, 4 * y + 2);
        const uint8_t* r3 = ConstRow(src, 4 * y + 3);
        uint8_t* out = MutableRow(dst, y);
        // Averages four rows at a byte offset, giving four source pixels reduced to one row.
        const auto column = [&](ptrdiff_t at) {
            return _mm_avg_epu8(_mm_avg_epu8(Load(r0 + at), Load(r1 + at)), _mm_avg_epu8(Load(r2 + at), Load(r3 + at)));
        };
        int32_t k = 0;
        for (; k + 4 <= outWidth; k += 4) {
            __m128 q0 = _mm_castsi128_ps(column(16 * k));
            __m128 q1 = _mm_castsi128_ps(column(16 * k + 16));
            __m128 q2 = _mm_castsi128_ps(column(16 * k + 32));
            __m128 q3 = _mm_castsi128_ps(column(16 * k + 48));
            // After the transpose q0..q3 hold columns 4k, 4k + 1, 4k + 2, 4k + 3 of each output pixel.
            _MM_TRANSPOSE4_PS(q0, q1, q2, q3);
            // Folding left to right weights the four columns about 1/8, 1/8, 1/4 and 1/2. Values
            // 0, 0, 0, 100 give 50, while 100, 0, 0, 0 give 13. The tail must fold in the same
            // order.
            const __m128i folded = _mm_avg_epu8(
                _mm_avg_epu8(_mm_avg_epu8(_mm_castps_si128(q0), _mm_castps_si128(q1)), _mm_castps_si128(q2)),
                _mm_castps_si128(q3));
            Store(out + 4 * k, folded);
        }
        for (; k < outWidth; ++k) {
            for (int c = 0; c < 4; ++c) {
                uint8_t q[4];
                for (int i = 0; i < 4; ++i) {
                    // Byte c of source pixel 4k + i.
                    const ptrdiff_t at = 16 * k + 4 * i + c;
                    q[i] = Average(Average(r0[at], r1[at]), Average(r2[at], r3[at]));
                }
                out[4 * k + c] = Average(Average(Average(q[0], q[1]), q[2]), q[3]);
            }
        }
    }
}

} // namespace pixmora
