// The integer Gaussian blur of one-byte masks: a kernel of 2r + 1 weights in
// 1/2048 summing to about 1.4, a row pass and a column pass of the JPEG/
// imaging library's filters over zero-padded work buffers, and a gain on
// the way out. The result grows by r on every side.
#pragma once

#include <cstdint>
#include <vector>

struct HCBITMAP;

namespace pixmora {

// Weights for taps (odd, at most 512): w(d) = 16^(−d²/r²) scaled so that
// the sum of the real weights is 1.4, each truncated after × 2048.
std::vector<int32_t> BlurKernel(int32_t taps);

// The blur in two steps, so that the source's block may become the
// result's in between: Stage copies the source into this thread's work
// buffers, Finish filters that copy into the destination.
class SeparableBlur {
public:
    SeparableBlur(int32_t taps, float strength);
    ~SeparableBlur();
    SeparableBlur(const SeparableBlur&) = delete;
    SeparableBlur& operator=(const SeparableBlur&) = delete;

    // False when src has no pixels or the work buffers cannot be had.
    bool Stage(const HCBITMAP& src);
    // As BlurSeparable from the staged source; false before a Stage.
    bool Finish(const HCBITMAP& dst) const;
    // Writes the staged source back into `original`, a record of its size
    // over a block that may have been reused for a failed Finish.
    void Unstage(const HCBITMAP& original) const;

private:
    int64_t Radius() const;

    std::vector<int32_t> kernel_;
    float strength_;
    int64_t w_ = 0, h_ = 0;
    int32_t pitchA_ = 0, pitchB_ = 0;
    uint8_t* work_ = nullptr;
};

// Blurs the one-byte src into dst, whose pixel (X, Y) is the blur centred on
// src pixel (X − r, Y − r); strength above 0.01 multiplies by 1 / (1 − s)
// with s at most 0.99. dst holds at least (w + 2r) x (h + 2r) pixels; the
// column pass writes there directly. False when dst is smaller or the work
// buffers cannot be had (dst untouched), or the filters refuse.
bool BlurSeparable(const HCBITMAP& dst, const HCBITMAP& src, int32_t taps, float strength);

} // namespace pixmora
