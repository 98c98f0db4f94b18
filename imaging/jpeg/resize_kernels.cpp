#include "imaging/jpeg/resize_kernels.h"

#include <cstring>

#include "imaging/jpeg/avx2_clones.h"
#include "imaging/jpeg/grey_shuffle_blend.h"

namespace imvex {
namespace {

KernelStatus CheckResize(const ConstPlane& src, const Plane& dst) {
    if (src.channels != dst.channels) return KernelStatus::BadSize;
    const KernelStatus status = CheckPlane(src);
    return status != KernelStatus::Ok ? status : CheckPlane(dst);
}

bool SameSize(const ConstPlane& src, const Plane& dst) {
    return src.width == dst.width && src.height == dst.height;
}

void CopyRows(const ConstPlane& src, const Plane& dst) {
    for (int32_t y = 0; y < src.height; ++y) std::memcpy(dst.Row(y), src.Row(y), src.RowBytes());
}

// Source index of destination pixel i: floor((i + 0.5) * src / dst).
int32_t NearestIndex(int64_t i, int64_t srcCount, int64_t dstCount) {
    return static_cast<int32_t>(((2 * i + 1) * srcCount) / (2 * dstCount));
}

// The taps of one axis split into plain arrays, byte offsets included, so
// that the blend across a row is a short loop without branches.
struct AcrossTaps {
    std::vector<int32_t> lower;
    std::vector<int32_t> upper;
    std::vector<int32_t> weight;

    AcrossTaps(const std::vector<LinearTap>& taps, int32_t channels) {
        for (const LinearTap& tap : taps) {
            lower.push_back(tap.lower * channels);
            upper.push_back(tap.upper * channels);
            weight.push_back(static_cast<int32_t>(tap.weight));
        }
    }
};

// One 4-channel source row blended across, each destination byte before the
// final shift: a(2048 - w) + b w, written as a 2048 + (b - a) w.
void BlendAcrossFour(const uint8_t* row, const AcrossTaps& taps, uint32_t* out) {
    constexpr int Channels = 4;
    const int32_t count = static_cast<int32_t>(taps.weight.size());
    const int32_t* lower = taps.lower.data();
    const int32_t* upper = taps.upper.data();
    const int32_t* weight = taps.weight.data();
    for (int32_t x = 0; x < count; ++x)
        for (int32_t c = 0; c < Channels; ++c) {
            const int32_t a = row[lower[x] + c], b = row[upper[x] + c];
            out[x * Channels + c] = static_cast<uint32_t>(a * static_cast<int32_t>(kWeightOne) + (b - a) * weight[x]);
        }
}

// Two rows blended across, combined down: the resize's widest loop, built for
// AVX2 as well where the processor has it.
IMVEX_AVX2_CLONES void BlendDown(const uint32_t* __restrict top,
                                 const uint32_t* __restrict bottom, uint32_t wy,
                                 uint8_t* __restrict out, size_t count) {
    for (size_t i = 0; i < count; ++i) out[i] = BlendRows(top[i], bottom[i], wy);
}

template <int Channels>
void PickAcross(const uint8_t* in, const int32_t* offsets, int32_t count, uint8_t* out) {
    for (int32_t x = 0; x < count; ++x)
        for (int32_t c = 0; c < Channels; ++c) out[x * Channels + c] = in[offsets[x] + c];
}

}  // namespace

std::vector<LinearTap> LinearTaps(int32_t srcCount, int32_t dstCount) {
    // x = ((2i + 1) src - dst) / (2 dst); the weight is its fraction in 1/2048,
    // rounded half up, all in integers so that equal sizes and halving are exact.
    std::vector<LinearTap> taps(dstCount);
    const int64_t denominator = 2 * static_cast<int64_t>(dstCount);
    for (int32_t i = 0; i < dstCount; ++i) {
        const int64_t numerator = (2 * static_cast<int64_t>(i) + 1) * srcCount - dstCount;
        if (numerator <= 0) {
            taps[i] = {0, srcCount > 1 ? 1 : 0, 0};
            continue;
        }
        int64_t lower = numerator / denominator;
        const int64_t remainder = numerator % denominator;
        int64_t weight = (remainder * kWeightOne * 2 + denominator) / (2 * denominator);
        if (weight >= kWeightOne) {
            ++lower;
            weight = 0;
        }
        if (lower >= srcCount - 1) {
            taps[i] = {srcCount - 1, srcCount - 1, 0};
        } else {
            taps[i] = {static_cast<int32_t>(lower), static_cast<int32_t>(lower + 1), static_cast<uint32_t>(weight)};
        }
    }
    return taps;
}

KernelStatus ResizeNearest(const ConstPlane& src, const Plane& dst) {
    if (const KernelStatus status = CheckResize(src, dst); status != KernelStatus::Ok) return status;
    if (SameSize(src, dst)) {
        CopyRows(src, dst);
        return KernelStatus::Ok;
    }
    const int32_t channels = src.channels;
    std::vector<int32_t> offsets(dst.width);
    for (int32_t x = 0; x < dst.width; ++x) offsets[x] = NearestIndex(x, src.width, dst.width) * channels;
    int32_t previous = -1;
    for (int32_t y = 0; y < dst.height; ++y) {
        const int32_t sourceRow = NearestIndex(y, src.height, dst.height);
        uint8_t* out = dst.Row(y);
        if (sourceRow == previous) {
            // An enlarged picture repeats rows: copy the one just made.
            std::memcpy(out, dst.Row(y - 1), dst.RowBytes());
            continue;
        }
        previous = sourceRow;
        if (channels == 4)
            PickAcross<4>(src.Row(sourceRow), offsets.data(), dst.width, out);
        else
            PickAcross<1>(src.Row(sourceRow), offsets.data(), dst.width, out);
    }
    return KernelStatus::Ok;
}

KernelStatus ResizeLinear(const ConstPlane& src, const Plane& dst) {
    if (const KernelStatus status = CheckResize(src, dst); status != KernelStatus::Ok) return status;
    if (SameSize(src, dst)) {
        CopyRows(src, dst);
        return KernelStatus::Ok;
    }
    const AcrossTaps across(LinearTaps(src.width, dst.width), src.channels);
    const GreyShuffleBlend grey(across.lower, across.upper, across.weight, static_cast<int32_t>(src.RowBytes()));
    const std::vector<LinearTap> down = LinearTaps(src.height, dst.height);
    const size_t rowValues = static_cast<size_t>(dst.RowBytes());
    // The two source rows last blended across, kept while the destination
    // rows step between them.
    std::vector<uint32_t> blended[2] = {std::vector<uint32_t>(rowValues), std::vector<uint32_t>(rowValues)};
    int32_t blendedRow[2] = {-1, -1};
    auto across_row = [&](int32_t sourceRow) -> const uint32_t* {
        for (int slot = 0; slot < 2; ++slot)
            if (blendedRow[slot] == sourceRow) return blended[slot].data();
        // Replace the slot that the coming rows no longer need: rows only go down.
        const int slot = blendedRow[0] < blendedRow[1] ? 0 : 1;
        if (src.channels == 4)
            BlendAcrossFour(src.Row(sourceRow), across, blended[slot].data());
        else
            grey.Blend(src.Row(sourceRow), blended[slot].data());
        blendedRow[slot] = sourceRow;
        return blended[slot].data();
    };
    for (int32_t y = 0; y < dst.height; ++y) {
        const uint32_t* top = across_row(down[y].lower);
        const uint32_t* bottom = across_row(down[y].upper);
        BlendDown(top, bottom, down[y].weight, dst.Row(y), rowValues);
    }
    return KernelStatus::Ok;
}

}  // namespace imvex
