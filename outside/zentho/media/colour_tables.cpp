/*
 * Computes the colour adjustment once for every possible sample, so that mapping a picture takes
 * only lookups. The constructor fills a table for Y and one for the pairs of U and V; MapLuma and
 * MapChroma then run rows of samples through them. Both only read the tables, which do not change
 * after construction.
 */
#include "outside/zentho/media/colour_tables.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "platform/core/round_half_away.h"

namespace zentho {

namespace {

// Clamps before the cast, because converting a double outside the range of uint8_t is undefined.
uint8_t ToSample(double value) {
    return static_cast<uint8_t>(std::clamp(core::RoundHalfAway(value), 0.0, 255.0));
}

}  // namespace

ColourValues ColourValues::Clamped(int hue, int saturation, int brightness, int contrast) {
    ColourValues values;
    values.hue = std::clamp(hue, 0, 360);
    values.saturation = std::clamp(saturation, 0, 255);
    values.brightness = std::clamp(brightness, -255, 255);
    values.contrast = std::clamp(contrast, -100, 100);
    return values;
}

ColourTables::ColourTables(const ColourValues& values) : values_(values), chroma_(256 * 256) {
    const double gain = 1.0 + values.contrast / 100.0;
    const double lift = values.brightness / 2.0;
    // Contrast pivots on 128 and brightness shifts the result. With contrast 50 and brightness 20,
    // Y 200 gives 72 x 1.5 + 128 + 10 = 246, while Y 20 gives -24 and becomes 0.
    for (int y = 0; y < 256; ++y) luma_[static_cast<std::size_t>(y)] = ToSample((y - 128) * gain + 128 + lift);

    const double angle = values.hue * std::numbers::pi / 180.0;
    const double scale = 1.0 + values.saturation / 255.0;
    const double cosine = std::cos(angle) * scale;
    const double sine = std::sin(angle) * scale;
    for (int u = 0; u < 256; ++u) {
        for (int v = 0; v < 256; ++v) {
            const double du = u - 128;
            const double dv = v - 128;
            // Rotates around the neutral point 128, 128, so grey stays grey at any hue or
            // saturation. With hue 90 and saturation 0, the pair 148, 128 becomes 128, 148. U is
            // the high byte of the index, and the lookups must build it the same way.
            chroma_[static_cast<std::size_t>(u << 8 | v)] = {ToSample(du * cosine - dv * sine + 128),
                                                        ToSample(du * sine + dv * cosine + 128)};
        }
    }
}

void ColourTables::MapLuma(const uint8_t* from, int fromStride, uint8_t* to, int toStride, int width,
                           int height) const {
    for (int row = 0; row < height; ++row) {
        // The offset is computed in ptrdiff_t, so it cannot overflow an int on large planes and a
        // negative stride also works.
        const uint8_t* in = from + static_cast<std::ptrdiff_t>(row) * fromStride;
        uint8_t* out = to + static_cast<std::ptrdiff_t>(row) * toStride;
        for (int x = 0; x < width; ++x) out[x] = luma_[in[x]];
    }
}

void ColourTables::MapChroma(const uint8_t* fromU, const uint8_t* fromV, int fromStrideU, int fromStrideV,
                             uint8_t* toU, uint8_t* toV, int toStride, int width, int height) const {
    for (int row = 0; row < height; ++row) {
        const uint8_t* inU = fromU + static_cast<std::ptrdiff_t>(row) * fromStrideU;
        const uint8_t* inV = fromV + static_cast<std::ptrdiff_t>(row) * fromStrideV;
        uint8_t* outU = toU + static_cast<std::ptrdiff_t>(row) * toStride;
        uint8_t* outV = toV + static_cast<std::ptrdiff_t>(row) * toStride;
        for (int x = 0; x < width; ++x) {
            // Both inputs are read before either output is written, since each new value depends
            // on U and V together.
            const std::array<uint8_t, 2>& pair = chroma_[std::size_t{inU[x]} << 8 | inV[x]];
            outU[x] = pair[0];
            outV[x] = pair[1];
        }
    }
}

}  // namespace zentho
