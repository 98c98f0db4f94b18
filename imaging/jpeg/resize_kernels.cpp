#include "imaging/jpeg/resize_kernels.h"

#include <cstring>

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

// One source row blended across, each destination byte before the final shift.
void BlendAcross(const uint8_t* row, const std::vector<LinearTap>& taps, int32_t channels, uint32_t* out) {
    const int32_t count = static_cast<int32_t>(taps.size());
    for (int32_t x = 0; x < count; ++x) {
        const uint8_t* a = row + taps[x].lower * channels;
        const uint8_t* b = row + taps[x].upper * channels;
        for (int32_t c = 0; c < channels; ++c) out[x * channels + c] = BlendPair(a[c], b[c], taps[x].weight);
    }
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
    for (int32_t y = 0; y < dst.height; ++y) {
        const uint8_t* in = src.Row(NearestIndex(y, src.height, dst.height));
        uint8_t* out = dst.Row(y);
        if (channels == 4) {
            for (int32_t x = 0; x < dst.width; ++x) std::memcpy(out + 4 * x, in + offsets[x], 4);
        } else {
            for (int32_t x = 0; x < dst.width; ++x)
                for (int32_t c = 0; c < channels; ++c) out[x * channels + c] = in[offsets[x] + c];
        }
    }
    return KernelStatus::Ok;
}

KernelStatus ResizeLinear(const ConstPlane& src, const Plane& dst) {
    if (const KernelStatus status = CheckResize(src, dst); status != KernelStatus::Ok) return status;
    if (SameSize(src, dst)) {
        CopyRows(src, dst);
        return KernelStatus::Ok;
    }
    const std::vector<LinearTap> across = LinearTaps(src.width, dst.width);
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
        BlendAcross(src.Row(sourceRow), across, src.channels, blended[slot].data());
        blendedRow[slot] = sourceRow;
        return blended[slot].data();
    };
    for (int32_t y = 0; y < dst.height; ++y) {
        const uint32_t* top = across_row(down[y].lower);
        const uint32_t* bottom = across_row(down[y].upper);
        const uint32_t wy = down[y].weight;
        uint8_t* out = dst.Row(y);
        for (size_t i = 0; i < rowValues; ++i) out[i] = BlendRows(top[i], bottom[i], wy);
    }
    return KernelStatus::Ok;
}

}  // namespace imvex
