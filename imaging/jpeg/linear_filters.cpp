#include "imaging/jpeg/linear_filters.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "imaging/jpeg/avx2_clones.h"

namespace imvex {
namespace {

KernelStatus CheckFilter(const ConstPlane& src, const Plane& dst, const FilterKernel& kernel) {
    if (const KernelStatus status = CheckPlane(src); status != KernelStatus::Ok) return status;
    if (const KernelStatus status = CheckPlane(dst); status != KernelStatus::Ok) return status;
    return CheckFilterKernel(kernel);
}

// One tap over a row of sums: the loop the filters spend their time in, built
// for AVX2 as well where the processor has it.
IMVEX_AVX2_CLONES void AccumulateTap(int32_t* __restrict sums,
                                     const uint8_t* __restrict in, int32_t weight,
                                     int32_t count) {
    for (int32_t x = 0; x < count; ++x) sums[x] += weight * in[x];
}

// The sums are at most 255 * sum |kernel| < 2^31, so they fit an int32. The
// quotient is taken in doubles: below 256 its rounding cannot reach the next
// integer, so truncating the clamped value is the exact floor.
void StoreSums(const int32_t* sums, int32_t count, int32_t divisor, uint8_t* out) {
    const double half = divisor / 2;
    const double d = divisor;
    for (int32_t x = 0; x < count; ++x) {
        double quotient = (sums[x] + half) / d;
        quotient = quotient < 0 ? 0 : quotient > 255 ? 255 : quotient;
        out[x] = static_cast<uint8_t>(static_cast<int32_t>(quotient));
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
            AccumulateTap(sums.data(), row - k, weight, width);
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
            AccumulateTap(sums.data(), src.Row(y + kernel.anchor - k), weight, width);
        }
        StoreSums(sums.data(), width, kernel.divisor, dst.Row(y));
    }
    return KernelStatus::Ok;
}

}  // namespace imvex
