#include "imaging/jpeg/linear_filters.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace imvex {
namespace {

KernelStatus CheckFilter(const ConstPlane& src, const Plane& dst, const FilterKernel& kernel) {
    if (const KernelStatus status = CheckPlane(src); status != KernelStatus::Ok) return status;
    if (const KernelStatus status = CheckPlane(dst); status != KernelStatus::Ok) return status;
    return CheckFilterKernel(kernel);
}

// The sums are at most 255 * sum |kernel| < 2^31, so they fit an int32; the
// rounding term is added in 64 bits.
void StoreSums(const int32_t* sums, int32_t count, int32_t divisor, uint8_t* out) {
    const int64_t half = divisor / 2;
    for (int32_t x = 0; x < count; ++x) {
        const int64_t numerator = sums[x] + half;
        int64_t quotient = numerator / divisor;
        if (numerator % divisor != 0 && numerator < 0) --quotient;  // floor, not toward zero
        out[x] = static_cast<uint8_t>(quotient < 0 ? 0 : quotient > 255 ? 255 : quotient);
    }
}

}  // namespace

KernelStatus CheckFilterKernel(const FilterKernel& kernel) {
    if (kernel.taps == nullptr) return KernelStatus::NullPointer;
    if (kernel.size < 1 || kernel.anchor < 0 || kernel.anchor >= kernel.size || kernel.divisor <= 0)
        return KernelStatus::BadKernel;
    int64_t magnitude = 0;
    for (int32_t k = 0; k < kernel.size; ++k) {
        magnitude += std::llabs(static_cast<int64_t>(kernel.taps[k]));
        if (255 * magnitude >= (int64_t{1} << 31)) return KernelStatus::BadKernel;
    }
    return KernelStatus::Ok;
}

KernelStatus FilterRow(const ConstPlane& src, const Plane& dst, const FilterKernel& kernel) {
    if (const KernelStatus status = CheckFilter(src, dst, kernel); status != KernelStatus::Ok) return status;
    const int32_t width = dst.width;
    std::vector<int32_t> sums(width);
    for (int32_t y = 0; y < dst.height; ++y) {
        // Tap by tap over the whole row, so that the inner loop runs along
        // contiguous pixels.
        const uint8_t* row = src.Row(y) + kernel.anchor;
        std::fill(sums.begin(), sums.end(), 0);
        for (int32_t k = 0; k < kernel.size; ++k) {
            const int32_t weight = kernel.taps[k];
            if (weight == 0) continue;
            const uint8_t* in = row - k;
            int32_t* acc = sums.data();
            for (int32_t x = 0; x < width; ++x) acc[x] += weight * in[x];
        }
        StoreSums(sums.data(), width, kernel.divisor, dst.Row(y));
    }
    return KernelStatus::Ok;
}

KernelStatus FilterColumn(const ConstPlane& src, const Plane& dst, const FilterKernel& kernel) {
    if (const KernelStatus status = CheckFilter(src, dst, kernel); status != KernelStatus::Ok) return status;
    const int32_t width = dst.width;
    std::vector<int32_t> sums(width);
    for (int32_t y = 0; y < dst.height; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int32_t k = 0; k < kernel.size; ++k) {
            const int32_t weight = kernel.taps[k];
            if (weight == 0) continue;
            const uint8_t* in = src.Row(y + kernel.anchor - k);
            int32_t* acc = sums.data();
            for (int32_t x = 0; x < width; ++x) acc[x] += weight * in[x];
        }
        StoreSums(sums.data(), width, kernel.divisor, dst.Row(y));
    }
    return KernelStatus::Ok;
}

}  // namespace imvex
