#include "imaging/bitmap/separable_blur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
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

// Work buffers above this size are given back after each blur.
constexpr size_t kKeptWorkBytes = size_t{32} << 20;

// This thread's work buffer of at least `bytes`, kept for the next blur:
// blurs come in runs of one size, and a fresh buffer of this size reaches
// the process page by page through the kernel. Null when it cannot grow.
class BlurWorkBuffer {
public:
    static uint8_t* Get(size_t bytes) {
        BlurWorkBuffer& kept = Kept();
        if (bytes > kept.capacity_) {
            kept.bytes_.reset(new (std::nothrow) uint8_t[bytes]);
            kept.capacity_ = kept.bytes_ ? bytes : 0;
        }
        return kept.bytes_.get();
    }
    // After the blur: a very large buffer is not kept.
    static void Done() {
        BlurWorkBuffer& kept = Kept();
        if (kept.capacity_ <= kKeptWorkBytes) return;
        kept.bytes_.reset();
        kept.capacity_ = 0;
    }

private:
    static BlurWorkBuffer& Kept() {
        thread_local BlurWorkBuffer kept;
        return kept;
    }
    std::unique_ptr<uint8_t[]> bytes_;
    size_t capacity_ = 0;
};

// The row pass from A (src with zero margins) into B, then the column pass
// from B into dst.
bool FilterPasses(const HCBITMAP& dst, const HCBITMAP& src, const std::vector<int32_t>& kernel, uint8_t* a,
                  uint8_t* b, int32_t pitchA, int32_t pitchB) {
    const int32_t size = static_cast<int32_t>(kernel.size());
    const int64_t r = (size - 1) / 2;
    const int64_t w = src.width, h = src.height;
    const int64_t wide = w + 2 * r, tall = h + 2 * r;
    for (int64_t y = 0; y < h; ++y) {
        uint8_t* row = a + y * pitchA;
        std::memset(row, 0, static_cast<size_t>(2 * r));
        std::memcpy(row + 2 * r, src.pixels + y * src.pitch, static_cast<size_t>(w));
        std::memset(row + 2 * r + w, 0, static_cast<size_t>(2 * r));
    }
    std::memset(b, 0, static_cast<size_t>(pitchB) * static_cast<size_t>(2 * r));
    std::memset(b + (2 * r + h) * pitchB, 0, static_cast<size_t>(pitchB) * static_cast<size_t>(2 * r));
    // B column j sums A columns j .. j + 2r; dst row i sums B rows i .. i + 2r.
    return Imvex_FilterRow8(a, pitchA, b + 2 * r * pitchB, pitchB, static_cast<int32_t>(wide),
                            static_cast<int32_t>(h), kernel.data(), size, static_cast<int32_t>(2 * r),
                            kBlurDivisor) == 1 &&
           Imvex_FilterColumn8(b, pitchB, dst.pixels, dst.pitch, static_cast<int32_t>(wide),
                               static_cast<int32_t>(tall), kernel.data(), size, static_cast<int32_t>(2 * r),
                               kBlurDivisor) == 1;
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
    const int64_t wide = w + 2 * r, tall = h + 2 * r;
    if (dst.width < wide || dst.height < tall)
        return false;
    const int32_t pitchA = PitchOf16(w + 4 * r), pitchB = PitchOf16(wide);
    // Work buffers A and B, one after the other, written before they are
    // read: the source with its zero margins in A, the zero bands above and
    // below the row pass's output in B.
    const size_t bytesA = static_cast<size_t>(pitchA) * static_cast<size_t>(h);
    uint8_t* const work = BlurWorkBuffer::Get(bytesA + static_cast<size_t>(pitchB) * static_cast<size_t>(h + 4 * r));
    if (work == nullptr)
        return false;
    const bool blurred = FilterPasses(dst, src, kernel, work, work + bytesA, pitchA, pitchB);
    BlurWorkBuffer::Done();
    if (!blurred)
        return false;

    if (strength <= 0.01f)
        return true;
    const uint32_t factor = static_cast<uint32_t>(65536.0f / (1.0f - std::min(strength, 0.99f)));
    std::array<uint8_t, 256> gain;
    for (uint32_t v = 0; v < 256; ++v)
        gain[v] = static_cast<uint8_t>(std::min<uint64_t>(255, (uint64_t{v} * factor) >> 16));
    for (int64_t y = 0; y < tall; ++y) {
        uint8_t* row = dst.pixels + y * dst.pitch;
        for (int64_t i = 0; i < wide; ++i)
            row[i] = gain[row[i]];
    }
    return true;
}

} // namespace pixmora
