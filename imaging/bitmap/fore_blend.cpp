#include "imaging/bitmap/fore_blend.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstddef>

#include "imaging/bitmap/exact_division.h"

namespace pixmora {
namespace {

void BlendForePixel(uint8_t* d, const uint8_t* s) {
    const uint32_t sA = s[3];
    const uint32_t k = (255 - sA) * d[3];
    const uint32_t a = Divide255(k) + sA;
    if (a == 0) {
        d[0] = d[1] = d[2] = d[3] = 0;
        return;
    }
    for (int c = 0; c < 3; ++c)
        d[c] = static_cast<uint8_t>(std::min<uint32_t>(255, DivideSmall(Divide255(k * d[c]) + sA * s[c], a)));
    d[3] = static_cast<uint8_t>(a);
}

void BlendForePixelPremultiplied(uint8_t* d, const uint8_t* s) {
    const uint32_t sA = s[3];
    const uint32_t k = (255 - sA) * d[3];
    for (int c = 0; c < 3; ++c)
        d[c] = static_cast<uint8_t>(Divide255(Divide255(k * d[c]) + sA * s[c]));
    d[3] = static_cast<uint8_t>(Divide255(k) + sA);
}

// floor(n / divisor) for integers n < 2^24 held as floats, from the
// divisor's reciprocal: the float quotient is off by at most one, which the
// exact float remainder corrects.
__m128i FloorDivide(__m128 n, __m128 divisor, __m128 reciprocal) {
    __m128i q = _mm_cvttps_epi32(_mm_mul_ps(n, reciprocal));
    const __m128 remainder = _mm_sub_ps(n, _mm_mul_ps(_mm_cvtepi32_ps(q), divisor));
    q = _mm_add_epi32(q, _mm_castps_si128(_mm_cmplt_ps(remainder, _mm_setzero_ps())));
    return _mm_sub_epi32(q, _mm_castps_si128(_mm_cmpge_ps(remainder, divisor)));
}

// The straight blend of four pixels at once, equal to BlendForePixel for every input.
__m128i BlendFore4(__m128i d, __m128i s) {
    const __m128i byteMask = _mm_set1_epi32(0xFF), white = _mm_set1_epi32(255);
    const __m128i sA = _mm_srli_epi32(s, 24), dA = _mm_srli_epi32(d, 24);
    // Products below 2^16 fit the 16-bit multiply of each lane's low half.
    const __m128i k = _mm_mullo_epi16(_mm_sub_epi32(white, sA), dA);
    const __m128i a = _mm_add_epi32(_mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(k, _mm_set1_epi32(1)), _mm_srli_epi32(k, 8)), 8), sA);
    const __m128 kf = _mm_cvtepi32_ps(k), af = _mm_cvtepi32_ps(a), f255 = _mm_set1_ps(255.0f);
    const __m128 inverse = _mm_div_ps(_mm_set1_ps(1.0f), af), inverse255 = _mm_set1_ps(1.0f / 255.0f);
    __m128i result = _mm_slli_epi32(a, 24);
    for (int c = 0; c < 3; ++c) {
        const __m128i dc = _mm_and_si128(_mm_srli_epi32(d, 8 * c), byteMask);
        const __m128i sc = _mm_and_si128(_mm_srli_epi32(s, 8 * c), byteMask);
        const __m128i kept = FloorDivide(_mm_mul_ps(kf, _mm_cvtepi32_ps(dc)), f255, inverse255); // k·dc < 2^24
        const __m128i n = _mm_add_epi32(kept, _mm_mullo_epi16(sA, sc));
        __m128i q = FloorDivide(_mm_cvtepi32_ps(n), af, inverse);
        const __m128i over = _mm_cmpgt_epi32(q, white);
        q = _mm_or_si128(_mm_and_si128(over, white), _mm_andnot_si128(over, q));
        result = _mm_or_si128(result, _mm_slli_epi32(q, 8 * c));
    }
    // a = 0 makes the whole pixel 0 (its quotients above were divisions by 0).
    return _mm_andnot_si128(_mm_cmpeq_epi32(a, _mm_setzero_si128()), result);
}

void BlendForeRowsFast(uint8_t* dst, int32_t dstPitch, const uint8_t* src, int32_t srcPitch, int32_t width,
                       int32_t height) {
    for (int32_t row = 0; row < height; ++row) {
        uint8_t* d = dst + static_cast<ptrdiff_t>(row) * dstPitch;
        const uint8_t* s = src + static_cast<ptrdiff_t>(row) * srcPitch;
        int32_t x = 0;
        for (; x + 4 <= width; x += 4) {
            const __m128i blended = BlendFore4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 4 * x)),
                                               _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * x)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * x), blended);
        }
        for (; x < width; ++x)
            BlendForePixel(d + 4 * x, s + 4 * x);
    }
}

// An opaque source replaces the pixel (as the formula does); anything else
// is blended, a transparent source included, since it still premultiplies.
void BlendRowsPremultiplied(uint8_t* dst, int32_t dstPitch, const uint8_t* src, int32_t srcPitch, int32_t width,
                            int32_t height) {
    for (int32_t row = 0; row < height; ++row) {
        uint8_t* d = dst + static_cast<ptrdiff_t>(row) * dstPitch;
        const uint8_t* s = src + static_cast<ptrdiff_t>(row) * srcPitch;
        for (int32_t x = 0; x < width; ++x) {
            if (s[4 * x + 3] == 255)
                std::copy_n(s + 4 * x, 4, d + 4 * x);
            else
                BlendForePixelPremultiplied(d + 4 * x, s + 4 * x);
        }
    }
}

} // namespace

void BlendForeRows(uint8_t* dst, int32_t dstPitch, const uint8_t* src, int32_t srcPitch, int32_t width,
                   int32_t height) noexcept {
    if (dst == nullptr || src == nullptr || width < 1 || height < 1)
        return;
    BlendForeRowsFast(dst, dstPitch, src, srcPitch, width, height);
}

void BlendForeRowsPremultiplied(uint8_t* dst, int32_t dstPitch, const uint8_t* src, int32_t srcPitch,
                                int32_t width, int32_t height) noexcept {
    if (dst == nullptr || src == nullptr || width < 1 || height < 1)
        return;
    BlendRowsPremultiplied(dst, dstPitch, src, srcPitch, width, height);
}

} // namespace pixmora
