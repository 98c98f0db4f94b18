#include "imaging/bitmap/separable_blur.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>

#include "imaging/bitmap/pixmora.h"
#include "imaging/jpeg/imvex.h"

namespace pixmora {
namespace {

constexpr int32_t kBlurDivisor = 2048;
constexpr int32_t kMaxTaps = 512;

int32_t PitchOf16(int64_t width) {
    return static_cast<int32_t>((width + 15) / 16 * 16);
}

} // namespace

std::vector<int32_t> BlurKernel(int32_t taps) {
    taps = std::clamp(taps, 1, kMaxTaps);
    const int32_t r = (taps - 1) / 2;
    std::vector<double> falloff(static_cast<size_t>(r) + 1, 1.0);
    double sum = 0;
    for (int32_t d = 1; d <= r; ++d) {
        falloff[d] = std::exp(-static_cast<double>(d) * d * std::log(16.0) / (static_cast<double>(r) * r));
        sum += falloff[d];
    }
    const double gain = static_cast<double>(1.4f) / (2 * sum + 1);
    std::vector<int32_t> kernel(static_cast<size_t>(2 * r + 1));
    for (int32_t d = 0; d <= r; ++d)
        kernel[r + d] = kernel[r - d] = static_cast<int32_t>(falloff[d] * gain * kBlurDivisor);
    return kernel;
}

bool BlurSeparable(const HCBITMAP& dst, const HCBITMAP& src, int32_t taps, float strength) {
    if (dst.pixels == nullptr || src.pixels == nullptr || src.width < 1 || src.height < 1)
        return false;
    const std::vector<int32_t> kernel = BlurKernel(taps);
    const int32_t size = static_cast<int32_t>(kernel.size());
    const int64_t r = (size - 1) / 2;
    const int64_t w = src.width, h = src.height;
    const int32_t pitchA = PitchOf16(w + 4 * r), pitchB = PitchOf16(w + 2 * r);
    std::vector<uint8_t> a, b, c;
    try {
        a.assign(static_cast<size_t>(pitchA) * h, 0);
        b.assign(static_cast<size_t>(pitchB) * (h + 4 * r), 0);
        c.assign(static_cast<size_t>(pitchB) * (h + 2 * r), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int64_t y = 0; y < h; ++y)
        std::memcpy(a.data() + y * pitchA + 2 * r, src.pixels + y * src.pitch, static_cast<size_t>(w));
    const int32_t wide = static_cast<int32_t>(w + 2 * r);
    // B column j sums A columns j .. j + 2r; C row i sums B rows i .. i + 2r.
    if (Imvex_FilterRow8(a.data(), pitchA, b.data() + 2 * r * pitchB, pitchB, wide, static_cast<int32_t>(h),
                         kernel.data(), size, static_cast<int32_t>(2 * r), kBlurDivisor) != 1 ||
        Imvex_FilterColumn8(b.data(), pitchB, c.data(), pitchB, wide, static_cast<int32_t>(h + 2 * r),
                            kernel.data(), size, static_cast<int32_t>(2 * r), kBlurDivisor) != 1)
        return false;

    const int64_t rowBytes = std::min<int64_t>(dst.width, wide);
    const int64_t rows = std::min<int64_t>(dst.height, h + 2 * r);
    const bool gain = strength > 0.01f;
    const uint32_t factor =
        gain ? static_cast<uint32_t>(65536.0f / (1.0f - std::min(strength, 0.99f))) : 65536;
    for (int64_t y = 0; y < rows; ++y) {
        const uint8_t* from = c.data() + y * pitchB;
        uint8_t* to = dst.pixels + y * dst.pitch;
        if (!gain) {
            std::memcpy(to, from, static_cast<size_t>(rowBytes));
            continue;
        }
        for (int64_t i = 0; i < rowBytes; ++i)
            to[i] = static_cast<uint8_t>(std::min<uint64_t>(255, (uint64_t{from[i]} * factor) >> 16));
    }
    return true;
}

} // namespace pixmora
