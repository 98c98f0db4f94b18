// The row and column filters against a plain scalar loop of the same
// convolution on a 1024 x 1024 picture.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/imvex_bench/bench_pictures.h"
#include "imaging/jpeg/imvex.h"

namespace {

constexpr int kSide = 1024;

struct Setup {
    int taps;
    std::vector<int32_t> kernel;
    // The sum of the weights, so that dividing by it leaves a flat area at its own brightness.
    int divisor = 0;
    // The picture with taps - 1 spare pixels on every side, which the taps reach.
    int side;
    // Built from side, which has to stay declared above it, because members are initialised in
    // order of declaration.
    std::vector<uint8_t> src;
    std::vector<uint8_t> dst;

    // The margin is taps pixels on each side: 3 taps give a side of 1024 + 6 = 1030. The output
    // keeps kSide squared, without a margin.
    explicit Setup(int t) : taps(t), kernel(t), side(kSide + 2 * t), src(imvexbench::MakePicture(side, side, 1)),
                            dst(static_cast<size_t>(kSide) * kSide) {
        for (int k = 0; k < t; ++k) {
            // The weights rise to the middle and fall again: 3 taps give 1, 2, 1 with divisor 4,
            // and 17 taps peak at 9 with divisor 81.
            kernel[k] = 1 + (k < t / 2 ? k : t - 1 - k);
            divisor += kernel[k];
        }
    }
    // The first filtered pixel, at row taps and column taps of the padded picture. Reaching taps /
    // 2 pixels back from it stays inside src.
    const uint8_t* Origin() const { return src.data() + static_cast<size_t>(taps) * side + taps; }
};

// Arguments: taps, 0 along rows or 1 along columns.
void FilterCases(benchmark::internal::Benchmark* bench) {
    for (int column : {0, 1})
        for (int taps : {3, 17, 65, 257}) bench->Args({taps, column});
}

void ImvexFilter(benchmark::State& state) {
    Setup s(state.range(0));
    // One pointer serves both directions, so the two functions must keep the same signature.
    const auto filter = state.range(1) ? Imvex_FilterColumn8 : Imvex_FilterRow8;
    for (auto _ : state) {
        filter(s.Origin(), s.side, s.dst.data(), kSide, kSide, kSide, s.kernel.data(), s.taps, s.taps / 2, s.divisor);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}

void PlainFilter(benchmark::State& state) {
    Setup s(state.range(0));
    const bool column = state.range(1);
    const int anchor = s.taps / 2;
    // The distance between neighbouring taps in memory: a whole padded row for columns, one byte
    // for rows.
    const int step = column ? s.side : 1;
    for (auto _ : state) {
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const uint8_t* at = s.Origin() + static_cast<size_t>(y) * s.side + x;
                int64_t sum = 0;
                // The taps run backwards over the pixels, as a convolution does: for 3 taps the
                // offsets are 1, 0, -1 times step.
                for (int k = 0; k < s.taps; ++k) sum += int64_t(s.kernel[k]) * at[(anchor - k) * step];
                // Adding half the divisor rounds to nearest: with divisor 4, a sum of 10 gives 12
                // / 4 = 3, not 2.
                int64_t value = (sum + s.divisor / 2) / s.divisor;
                s.dst[static_cast<size_t>(y) * kSide + x] = uint8_t(value < 0 ? 0 : value > 255 ? 255 : value);
            }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}

BENCHMARK(ImvexFilter)->Apply(FilterCases)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainFilter)->Apply(FilterCases)->Unit(benchmark::kMillisecond);

}  // namespace
