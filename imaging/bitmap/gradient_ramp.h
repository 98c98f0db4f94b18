// GradientRamp: 256 colours (four float channels in pixel byte order) built
// from colour stops, with two guard entries at each end so that a read at
// any index from −1 to 256 can take the entry after it.
#pragma once

#include <array>
#include <cstdint>

namespace pixmora {

struct GradientStops {
    int32_t count;           // at least the first stop is read
    const uint8_t* colours;  // four bytes per stop
    const float* positions;  // 0..1 (clamped)
    const float* midpoints;  // one per interval, clamped to 0.001..0.999
};

class GradientRamp {
public:
    // Linear segments between the stops, bent by each interval's midpoint,
    // then repeated `repeat` times (mirrored when wrapMode is 0).
    GradientRamp(const GradientStops& stops, int32_t repeat, int32_t wrapMode);

    // The colour at ramp position f (0 at the start, 256 at the end), each
    // channel truncated from the linear mix of entries trunc(f) and the next;
    // ramp entry 0 for a NaN or a position outside −1 < trunc(f) < 257.
    uint32_t At(double f) const;
    // Entry k (0..255) with its channels truncated, packed as a pixel.
    uint32_t Packed(int k) const;
    const std::array<float, 4>& Entry(int k) const { return entries_[k + 2]; }

private:
    std::array<std::array<float, 4>, 260> entries_{};
};

// The four bytes of a 32-bit pixel value as it lies in memory.
uint32_t PackChannels(const float channels[4]);

} // namespace pixmora
