// The resize against libswscale's point and bilinear scalers on the same GRAY8
// and BGRA buffers, contexts made beforehand.
#include <benchmark/benchmark.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <vector>

#include "bench/imvex_bench/bench_pictures.h"
#include "imaging/jpeg/imvex.h"

namespace {

// Arguments: source width, height, destination width, height, channels, linear.
void ResizeCases(benchmark::internal::Benchmark* bench) {
    // Twelve cases: three size changes for each pairing of channel count and filter.
    for (int channels : {1, 4})
        for (int linear : {0, 1}) {
            // All three changes are by a factor of 3 along both sides: two reductions and, between
            // them, one enlargement.
            bench->Args({1920, 1080, 640, 360, channels, linear});
            bench->Args({640, 360, 1920, 1080, channels, linear});
            bench->Args({3840, 2160, 1280, 720, channels, linear});
        }
}

void SetResizePixels(benchmark::State& state) {
    // Items are destination pixels: reducing to 640 x 360 counts 230,400 a pass, enlarging to 1920
    // x 1080 counts 2,073,600. Rates compare well between the two scalers for one case, less so
    // between cases.
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(2) * state.range(3));
}

void ImvexResize(benchmark::State& state) {
    const int sw = state.range(0), sh = state.range(1), dw = state.range(2), dh = state.range(3);
    const int channels = state.range(4), mode = state.range(5) ? 1 : 0;
    const std::vector<uint8_t> src = imvexbench::MakePicture(sw, sh, channels);
    std::vector<uint8_t> dst(static_cast<size_t>(dw) * dh * channels);
    // Anything but one channel is taken as 32-bit pixels, so a new channel count in ResizeCases
    // would need a change here and in the format below.
    const auto resize = channels == 1 ? Imvex_Resize8 : Imvex_Resize32;
    for (auto _ : state) {
        resize(src.data(), sw * channels, sw, sh, dst.data(), dw * channels, dw, dh, mode);
        benchmark::ClobberMemory();
    }
    SetResizePixels(state);
}

void SwscaleResize(benchmark::State& state) {
    const int sw = state.range(0), sh = state.range(1), dw = state.range(2), dh = state.range(3);
    const int channels = state.range(4);
    const AVPixelFormat format = channels == 1 ? AV_PIX_FMT_GRAY8 : AV_PIX_FMT_BGRA;
    // The context holds the prepared scaling filters, so their setup stays out of the timed loop.
    // Source and destination share one format, which leaves no colour conversion in the
    // comparison.
    SwsContext* context = sws_getContext(sw, sh, format, dw, dh, format, state.range(5) ? SWS_BILINEAR : SWS_POINT,
                                         nullptr, nullptr, nullptr);
    const std::vector<uint8_t> src = imvexbench::MakePicture(sw, sh, channels);
    std::vector<uint8_t> dst(static_cast<size_t>(dw) * dh * channels);
    const uint8_t* in[1] = {src.data()};
    uint8_t* out[1] = {dst.data()};
    const int inPitch[1] = {sw * channels};
    const int outPitch[1] = {dw * channels};
    for (auto _ : state) {
        // The whole picture goes in as one slice, from row 0 for sh rows.
        sws_scale(context, in, inPitch, 0, sh, out, outPitch);
        benchmark::ClobberMemory();
    }
    sws_freeContext(context);
    SetResizePixels(state);
}

BENCHMARK(ImvexResize)->Apply(ResizeCases)->Unit(benchmark::kMicrosecond);
BENCHMARK(SwscaleResize)->Apply(ResizeCases)->Unit(benchmark::kMicrosecond);

}  // namespace
