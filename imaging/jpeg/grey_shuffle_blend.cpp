/*
 * Weighs pairs of source bytes into unshifted 32-bit sums, one per destination pixel. The
 * constructor turns each group of eight pixels into a shuffle mask and weight pairs, or marks the
 * group for the scalar route; Blend then picks the vector or scalar method by processor. Both must
 * give identical sums. The three input vectors are held by reference, so they must outlive the
 * object and stay unchanged.
 */
#include "imaging/jpeg/grey_shuffle_blend.h"

#include <tmmintrin.h>

#include <algorithm>

#include "imaging/jpeg/bilinear.h"

namespace imvex {

GreyShuffleBlend::GreyShuffleBlend(const std::vector<int32_t>& lower, const std::vector<int32_t>& upper,
                                   const std::vector<int32_t>& weight, int32_t rowBytes)
    : lower_(lower), upper_(upper), weight_(weight) {
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    canShuffle_ = ssse3;
    const int32_t count = static_cast<int32_t>(weight.size());
    // Rounds up: 20 pixels make 3 blocks, the last with 4 pixels, which goes pixel by pixel.
    blocks_.resize((count + 7) / 8);
    for (size_t b = 0; b < blocks_.size(); ++b) {
        Block& block = blocks_[b];
        const int32_t first = static_cast<int32_t>(b) * 8;
        block.start = lower[first];
        // A shuffled block stores eight sums and loads 16 bytes, so it needs eight pixels and a
        // window inside the row. With rowBytes 100, start 84 qualifies and 85 does not.
        block.shuffled = first + 8 <= count && block.start + 16 <= rowBytes;
        for (int32_t i = 0; i < 8 && block.shuffled; ++i) {
            const int32_t a = lower[first + i] - block.start, c = upper[first + i] - block.start;
            // Offsets must index the 16-byte window. Lower offsets 0, 3, ... 21 reach past 15, so
            // that block falls back and its half-filled tables stay unread.
            if (a < 0 || c < 0 || a > 15 || c > 15) {
                block.shuffled = false;
                break;
            }
            block.shuffle[2 * i] = static_cast<uint8_t>(a);
            block.shuffle[2 * i + 1] = static_cast<uint8_t>(c);
            // The weights follow the byte order of the mask. For a = 100, b = 200, w = 512 the sum
            // is 100 * 1536 + 200 * 512 = 256000, which is 125 * 2048.
            block.weights[2 * i] = static_cast<int16_t>(kWeightOne - weight[first + i]);
            block.weights[2 * i + 1] = static_cast<int16_t>(weight[first + i]);
        }
    }
}

void GreyShuffleBlend::BlendPixels(const uint8_t* row, int32_t first, int32_t end, uint32_t* out) const {
    for (int32_t x = first; x < end; ++x) out[x] = BlendPair(row[lower_[x]], row[upper_[x]], weight_[x]);
}

// Compiled for SSSE3 regardless of the build's baseline, so it may run only when canShuffle_ is
// true.
__attribute__((target("ssse3"))) void GreyShuffleBlend::BlendShuffled(const uint8_t* row, uint32_t* out) const {
    const int32_t count = static_cast<int32_t>(weight_.size());
    const __m128i zero = _mm_setzero_si128();
    for (size_t b = 0; b < blocks_.size(); ++b) {
        const Block& block = blocks_[b];
        const int32_t first = static_cast<int32_t>(b) * 8;
        if (!block.shuffled) {
            BlendPixels(row, first, std::min(first + 8, count), out);
            continue;
        }
        const __m128i window = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + block.start));
        const __m128i pairs =
            _mm_shuffle_epi8(window, _mm_load_si128(reinterpret_cast<const __m128i*>(block.shuffle)));
        const __m128i* weights = reinterpret_cast<const __m128i*>(block.weights);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + first),
                         _mm_madd_epi16(_mm_unpacklo_epi8(pairs, zero), _mm_load_si128(weights)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + first + 4),
                         _mm_madd_epi16(_mm_unpackhi_epi8(pairs, zero), _mm_load_si128(weights + 1)));
    }
}

void GreyShuffleBlend::Blend(const uint8_t* row, uint32_t* out) const {
    if (canShuffle_)
        BlendShuffled(row, out);
    else
        BlendPixels(row, 0, static_cast<int32_t>(weight_.size()), out);
}

}  // namespace imvex
