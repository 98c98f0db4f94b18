/*
 * Composes source pixels over a destination of the same size, in place. Both entry points hand
 * their arguments to one row walker, which settles the simple pixels itself and passes the rest to
 * a per-pixel blend. The two blends build the same weighted sum and differ in the last divisor,
 * the resulting alpha or 255. Both read the destination colour as straight, so blending twice onto
 * a premultiplied result applies its alpha again.
 */
#include "imaging/bitmap/fore_blend.h"

#include <algorithm>
#include <cstddef>

#include "imaging/bitmap/exact_division.h"

namespace pixmora {
namespace {

// With alpha 105 over 85 and both colours 153, k is 150 × 85 = 12750 and a is 50 + 105 = 155. The
// sum 50 × 153 + 105 × 153 = 23715 divided by 155 gives 153 again.
void BlendForePixel(uint8_t* d, const uint8_t* s) {
    const uint32_t sA = s[3];
    const uint32_t k = (255 - sA) * d[3];
    const uint32_t a = Divide255(k) + sA;
    // Leaving here keeps a zero out of the division below.
    if (a == 0) {
        d[0] = d[1] = d[2] = d[3] = 0;
        return;
    }
    for (int c = 0; c < 3; ++c)
        d[c] = static_cast<uint8_t>(std::min<uint32_t>(255, DivideSmall(Divide255(k * d[c]) + sA * s[c], a)));
    d[3] = static_cast<uint8_t>(a);
}

// For the same pixels as above, 23715 is divided by 255 and gives 93, which is 153 × 155 / 255.
void BlendForePixelPremultiplied(uint8_t* d, const uint8_t* s) {
    const uint32_t sA = s[3];
    const uint32_t k = (255 - sA) * d[3];
    for (int c = 0; c < 3; ++c)
        d[c] = static_cast<uint8_t>(Divide255(Divide255(k * d[c]) + sA * s[c]));
    d[3] = static_cast<uint8_t>(Divide255(k) + sA);
}

// A transparent source leaves a straight destination pixel as it is, but
// still premultiplies a premultiplied one, so only the straight blend skips it.
template <void (*Blend)(uint8_t*, const uint8_t*), bool kSkipTransparent>
void BlendRows(uint8_t* dst, int32_t dstPitch, const uint8_t* src, int32_t srcPitch, int32_t width,
               int32_t height) {
    if (dst == nullptr || src == nullptr || width < 1 || height < 1)
        return;
    for (int32_t row = 0; row < height; ++row) {
        uint8_t* d = dst + static_cast<ptrdiff_t>(row) * dstPitch;
        const uint8_t* s = src + static_cast<ptrdiff_t>(row) * srcPitch;
        for (int32_t x = 0; x < width; ++x) {
            // In the straight blend an empty source over an empty destination still reaches Blend,
            // which zeroes the leftover colour.
            const uint8_t sA = s[4 * x + 3];
            // Opaque and empty sources are the common cases of masks and glyphs.
            if (sA == 255)
                std::copy_n(s + 4 * x, 4, d + 4 * x);
            else if (!kSkipTransparent || sA != 0 || d[4 * x + 3] == 0)
                Blend(d + 4 * x, s + 4 * x);
        }
    }
}

} // namespace

void BlendForeRows(uint8_t* dst, int32_t dstPitch, const uint8_t* src, int32_t srcPitch, int32_t width,
                   int32_t height) noexcept {
    BlendRows<BlendForePixel, true>(dst, dstPitch, src, srcPitch, width, height);
}

void BlendForeRowsPremultiplied(uint8_t* dst, int32_t dstPitch, const uint8_t* src, int32_t srcPitch,
                                int32_t width, int32_t height) noexcept {
    BlendRows<BlendForePixelPremultiplied, false>(dst, dstPitch, src, srcPitch, width, height);
}

} // namespace pixmora
