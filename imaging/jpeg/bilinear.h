// The fixed-point bilinear blend shared by the resize and the warp: weights
// in 1/2048, one rounding at the end.
#pragma once

#include <cmath>
#include <cstdint>

namespace imvex {

inline constexpr uint32_t kWeightOne = 2048;
inline constexpr int kWeightBits = 11;

// a(1 - w) + b w before the final shift; at most 255 * 2048.
inline uint32_t BlendPair(uint32_t a, uint32_t b, uint32_t w) { return a * (kWeightOne - w) + b * w; }

// Two blended rows combined down the column and rounded half up.
inline uint8_t BlendRows(uint32_t top, uint32_t bottom, uint32_t wy) {
    return static_cast<uint8_t>((top * (kWeightOne - wy) + bottom * wy + (1u << (2 * kWeightBits - 1))) >>
                                (2 * kWeightBits));
}

// A source coordinate split into its lower neighbour, the upper one (clamped
// to the last index) and the weight of the upper one.
struct LinearTap {
    int32_t lower = 0;
    int32_t upper = 0;
    uint32_t weight = 0;
};

// The tap of an already clamped coordinate 0 <= x <= last.
inline LinearTap TapAt(double x, int32_t last) {
    int32_t lower = static_cast<int32_t>(x);
    uint32_t weight = static_cast<uint32_t>(std::floor((x - lower) * kWeightOne + 0.5));
    if (weight >= kWeightOne) {
        ++lower;
        weight = 0;
    }
    if (lower >= last) return {last, last, 0};
    return {lower, lower + 1, weight};
}

}  // namespace imvex
