/*
 * Smooths an image with a 3 x 3 or 5 x 5 binomial mask in integers, first down the columns of a
 * row's neighbourhood, then across. Pixels whose mask would leave the image are not filtered: they
 * become zero in a separate destination and keep their values in place. Source and destination
 * must be the same block or not overlap, as just equal start addresses are recognised.
 */
#include "imaging/jpeg/gaussian_filter.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace imvex {
namespace {

constexpr uint16_t kBinomial3[] = {1, 2, 1};
constexpr uint16_t kBinomial5[] = {1, 4, 6, 4, 1};

}  // namespace

KernelStatus GaussianFilter(const ConstPlane& src, const Plane& dst, int32_t size) {
    if (src.channels != dst.channels || src.width != dst.width || src.height != dst.height)
        return KernelStatus::BadSize;
    if (const KernelStatus status = CheckPlane(src); status != KernelStatus::Ok) return status;
    if (const KernelStatus status = CheckPlane(dst); status != KernelStatus::Ok) return status;
    const int32_t radius = size > 1 ? 2 : 1;
    // At least one pixel must have its whole mask inside, so each side needs 3 or 5 pixels.
    if (src.width - 2 * radius < 1 || src.height - 2 * radius < 1) return KernelStatus::BadSize;

    const int32_t taps = 2 * radius + 1;
    const uint16_t* weights = radius == 2 ? kBinomial5 : kBinomial3;
    const int shift = radius == 2 ? 8 : 4;  // the mask sums to 16 or 256
    const int32_t channels = src.channels;
    const size_t rowBytes = static_cast<size_t>(src.RowBytes());
    const bool inPlace = static_cast<const void*>(src.pixels) == static_cast<const void*>(dst.pixels);
    if (!inPlace)
        for (int32_t y = 0; y < dst.height; ++y) std::memset(dst.Row(y), 0, rowBytes);

    // In place, the inner rows above the current one are already overwritten:
    // their originals wait in a ring of radius + 1 rows.
    std::vector<uint8_t> ring(inPlace ? rowBytes * (radius + 1) : 0);
    auto source_row = [&](int32_t row, int32_t current) -> const uint8_t* {
        // Rows above radius are never overwritten and come straight from src. With radius 2 and
        // current 5, rows 3 and 4 come from slots 0 and 1.
        if (inPlace && row >= radius && row < current) return ring.data() + rowBytes * (row % (radius + 1));
        return src.Row(row);
    };
    // Column sums fit 16 bits: 255 * 16 down, then at most 255 * 256 across.
    std::vector<uint16_t> down(rowBytes);
    std::vector<uint8_t> out(rowBytes);
    const int32_t innerFirst = radius * channels;
    const int32_t innerEnd = static_cast<int32_t>(rowBytes) - radius * channels;
    const uint16_t half = static_cast<uint16_t>(1u << (shift - 1));
    for (int32_t y = radius; y < src.height - radius; ++y) {
        std::fill(down.begin(), down.end(), 0);
        for (int32_t j = 0; j < taps; ++j) {
            const uint8_t* in = source_row(y - radius + j, y);
            const uint16_t weight = weights[j];
            for (size_t i = 0; i < rowBytes; ++i) down[i] = static_cast<uint16_t>(down[i] + weight * in[i]);
        }
        for (int32_t i = innerFirst; i < innerEnd; ++i) {
            // Starting from half rounds to nearest; the largest sum, 65280 + 128 = 65408, still
            // fits 16 bits.
            uint16_t sum = half;
            // Neighbouring samples of one channel lie `channels` bytes apart.
            for (int32_t k = 0; k < taps; ++k)
                sum = static_cast<uint16_t>(sum + weights[k] * down[i + (k - radius) * channels]);
            out[i] = static_cast<uint8_t>(sum >> shift);
        }
        // Must come before the copy below, which destroys the row that the next `radius` rows
        // still need.
        if (inPlace) std::memcpy(ring.data() + rowBytes * (y % (radius + 1)), src.Row(y), rowBytes);
        std::memcpy(dst.Row(y) + innerFirst, out.data() + innerFirst, innerEnd - innerFirst);
    }
    return KernelStatus::Ok;
}

}  // namespace imvex
