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

SeparableBlur::SeparableBlur(int32_t taps, float strength) : kernel_(BlurKernel(taps)), strength_(strength) {}

SeparableBlur::~SeparableBlur() {
    if (work_ != nullptr)
        BlurWorkBuffer::Done();
}

bool SeparableBlur::Stage(const HCBITMAP& src) {
    if (src.pixels == nullptr || src.width < 1 || src.height < 1)
        return false;
    const int64_t r = Radius();
    w_ = src.width, h_ = src.height;
    pitchA_ = PitchOf16(w_ + 4 * r), pitchB_ = PitchOf16(w_ + 2 * r);
    // Work buffers A and B, one after the other, written before they are
    // read: the source with its zero margins in A, the zero bands above and
    // below the row pass's output in B.
    const size_t bytesA = static_cast<size_t>(pitchA_) * static_cast<size_t>(h_);
    work_ = BlurWorkBuffer::Get(bytesA + static_cast<size_t>(pitchB_) * static_cast<size_t>(h_ + 4 * r));
    if (work_ == nullptr)
        return false;
    for (int64_t y = 0; y < h_; ++y) {
        uint8_t* row = work_ + y * pitchA_;
        std::memset(row, 0, static_cast<size_t>(2 * r));
        std::memcpy(row + 2 * r, src.pixels + y * src.pitch, static_cast<size_t>(w_));
        std::memset(row + 2 * r + w_, 0, static_cast<size_t>(2 * r));
    }
    return true;
}

bool SeparableBlur::Finish(const HCBITMAP& dst) const {
    const int32_t size = static_cast<int32_t>(kernel_.size());
    const int64_t r = Radius();
    const int64_t wide = w_ + 2 * r, tall = h_ + 2 * r;
    if (work_ == nullptr || dst.pixels == nullptr || dst.width < wide || dst.height < tall)
        return false;
    uint8_t* const a = work_;
    uint8_t* const b = work_ + static_cast<size_t>(pitchA_) * static_cast<size_t>(h_);
    std::memset(b, 0, static_cast<size_t>(pitchB_) * static_cast<size_t>(2 * r));
    std::memset(b + (2 * r + h_) * pitchB_, 0, static_cast<size_t>(pitchB_) * static_cast<size_t>(2 * r));
    // B column j sums A columns j .. j + 2r; dst row i sums B rows i .. i + 2r.
    if (Imvex_FilterRow8(a, pitchA_, b + 2 * r * pitchB_, pitchB_, static_cast<int32_t>(wide),
                         static_cast<int32_t>(h_), kernel_.data(), size, static_cast<int32_t>(2 * r),
                         kBlurDivisor) != 1 ||
        Imvex_FilterColumn8(b, pitchB_, dst.pixels, dst.pitch, static_cast<int32_t>(wide),
                            static_cast<int32_t>(tall), kernel_.data(), size, static_cast<int32_t>(2 * r),
                            kBlurDivisor) != 1)
        return false;

    if (strength_ <= 0.01f)
        return true;
    const uint32_t factor = static_cast<uint32_t>(65536.0f / (1.0f - std::min(strength_, 0.99f)));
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

void SeparableBlur::Unstage(const HCBITMAP& original) const {
    const int64_t r = Radius();
    for (int64_t y = 0; y < h_; ++y)
        std::memcpy(original.pixels + y * original.pitch, work_ + y * pitchA_ + 2 * r, static_cast<size_t>(w_));
}

int64_t SeparableBlur::Radius() const {
    return static_cast<int64_t>(kernel_.size() - 1) / 2;
}

bool BlurSeparable(const HCBITMAP& dst, const HCBITMAP& src, int32_t taps, float strength) {
    SeparableBlur blur(taps, strength);
    return blur.Stage(src) && blur.Finish(dst);
}

} // namespace pixmora
