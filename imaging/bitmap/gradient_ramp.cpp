/*
 * Builds the colour table behind the ramp fills and reads it back as packed pixels. The
 * constructor lays segments from left to right, never going back over entries already filled, then
 * applies the repeat, and copies the end colours into the guard entries last. At mixes two
 * neighbouring entries, while Packed takes one as it is.
 */
#include "imaging/bitmap/gradient_ramp.h"

#include <algorithm>
#include <cmath>

#include "imaging/bitmap/float_conversions.h"

namespace pixmora {
namespace {

// Stop positions outside 0..1 (and NaN) would write entries outside the ramp.
float StopPosition(float p) {
    return std::isnan(p) ? 0.0f : std::clamp(p, 0.0f, 1.0f);
}

// Staying away from 0 and 1 keeps both divisors of the midpoint curve above zero.
float Midpoint(float m) {
    return std::isnan(m) ? 0.5f : std::clamp(m, 0.001f, 0.999f);
}

// Gives the first entry past the stop, 0 to 256; position 0.3 gives 76.8, rounded up to 77.
int EntryEnd(float position) {
    return static_cast<int>(std::ceil(256.0f * StopPosition(position)));
}

} // namespace

GradientRamp::GradientRamp(const GradientStops& stops, int32_t repeat, int32_t wrapMode) {
    const int32_t count = std::max(stops.count, 1);
    const auto stopColour = [&](int32_t i) {
        std::array<float, 4> colour;
        for (int c = 0; c < 4; ++c)
            colour[c] = stops.colours[4 * i + c];
        return colour;
    };
    std::array<float, 4> current = stopColour(0);
    int end = EntryEnd(stops.positions[0]);
    for (int k = 0; k < end; ++k)
        entries_[k + 2] = current;
    for (int32_t i = 1; i < count; ++i) {
        const std::array<float, 4> next = stopColour(i);
        const int e = EntryEnd(stops.positions[i]);
        if (e > end) {
            const float m = Midpoint(stops.midpoints[i - 1]);
            const int n = e - end;
            for (int k = 0; k < n; ++k) {
                // One entry alone takes the stop's colour.
                const float s = n == 1 ? 1.0f : static_cast<float>(k) / static_cast<float>(n - 1);
                // The curve passes through one half at s = m. With m = 0.25, s = 0.125 gives 0.25
                // and s = 0.25 gives 0.5.
                const float t = s < m ? 0.5f * s / m : 1.0f - 0.5f * (1.0f - s) / (1.0f - m);
                for (int c = 0; c < 4; ++c)
                    entries_[end + k + 2][c] = current[c] + (next[c] - current[c]) * t;
            }
            end = e;
        }
        current = next; // a stop at or before the end is a hard step
    }
    for (int k = end; k < 256; ++k)
        entries_[k + 2] = current;
    if (repeat > 1) {
        // The copy is needed because the loop overwrites entries it would otherwise read later.
        const auto built = entries_;
        for (int64_t k = 0; k < 256; ++k) {
            // Mirrored, repeat 2 takes entry 128 from 256, folded to 255, and entry 255 from 510,
            // folded to 1. Unmirrored, entry 128 starts again at 0.
            int64_t j = wrapMode == 0 ? (k * repeat) % 511 : (k * repeat) % 256;
            if (wrapMode == 0 && j >= 256)
                j = 511 - j;
            entries_[k + 2] = built[j + 2];
        }
    }
    // The guards must follow the repeat, which can change both ends.
    entries_[0] = entries_[1] = entries_[2];
    entries_[258] = entries_[259] = entries_[257];
}

uint32_t GradientRamp::At(double f) const {
    const std::optional<int32_t> index = TruncToInt32(f);
    if (!index || *index < -1 || *index > 256)
        return Packed(0);
    const int i = *index;
    // Position 10.25 takes three quarters of entry 10 and one quarter of entry 11.
    const double r = f - i;
    float channels[4];
    for (int c = 0; c < 4; ++c)
        channels[c] = static_cast<float>(entries_[i + 2][c] + (entries_[i + 3][c] - entries_[i + 2][c]) * r);
    return PackChannels(channels);
}

uint32_t GradientRamp::Packed(int k) const {
    return PackChannels(entries_[k + 2].data());
}

uint32_t PackChannels(const float channels[4]) {
    uint32_t value = 0;
    for (int c = 0; c < 4; ++c)
        value |= uint32_t{TruncToByte(channels[c])} << (8 * c);
    return value;
}

} // namespace pixmora
