// The codec's whole-stream encode and decode against TurboJPEG on the same
// pixels, pixel format, sampling and quality (integer DCT), into buffers
// made beforehand; and the four-channel form against the three-channel one.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <memory>
#include <vector>

#include "bench/imvex_bench/bench_pictures.h"
#include "imaging/jpeg/imvex.h"

namespace {

// Lets unique_ptr release the codec through the library's own function on every way out of a
// benchmark.
struct CodecDeleter {
    void operator()(JpegCodec* codec) const { Delete_Jpeg_Codec(codec); }
};

// TurboJPEG handles are plain void pointers, for which unique_ptr has no usable default deleter.
struct TurboDeleter {
    void operator()(void* handle) const { tjDestroy(handle); }
};

// Arguments: width, height, channels (1 grey, 4 BGRX), quality.
void SetPixels(benchmark::State& state) {
    // Counts the bytes of the source picture, not of the JPEG stream: 1280 x 720 with 4 channels
    // is 3,686,400 bytes a pass. The decode benchmarks use the same count, even where they write 3
    // bytes per pixel.
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0) * state.range(1) * state.range(2));
}

void Sizes(benchmark::internal::Benchmark* bench) {
    // Two channel counts, two qualities and two sizes make eight cases. The order within Args must
    // match the range() indexes that the benchmarks and SetPixels read.
    for (int channels : {1, 4})
        for (int quality : {75, 90}) {
            bench->Args({1280, 720, channels, quality});
            bench->Args({1920, 1080, channels, quality});
        }
}

void ImvexEncode(benchmark::State& state) {
    const int w = state.range(0), h = state.range(1), channels = state.range(2), quality = state.range(3);
    const std::vector<uint8_t> pixels = imvexbench::MakePicture(w, h, channels);
    // The codec is created for the bits per pixel: 8 for grey, 32 for BGRX.
    std::unique_ptr<JpegCodec, CodecDeleter> codec(Create_Jpeg_Codec(channels * 8, 0));
    // The codec reports the stream through this pointer and length; the benchmark hands it no
    // output buffer.
    uint8_t* jpeg = nullptr;
    int32_t size = 0;
    for (auto _ : state) {
        if (!Jpeg_EncodeBGRX(codec.get(), pixels.data(), w * channels, w, h, &jpeg, &size, quality))
            state.SkipWithError("encode failed");
        benchmark::DoNotOptimize(size);
    }
    SetPixels(state);
}

void TurboEncode(benchmark::State& state) {
    const int w = state.range(0), h = state.range(1), channels = state.range(2), quality = state.range(3);
    const std::vector<uint8_t> pixels = imvexbench::MakePicture(w, h, channels);
    std::unique_ptr<void, TurboDeleter> turbo(tjInitCompress());
    // Grey pictures carry no chroma; colour ones keep it at full resolution.
    const int sampling = channels == 1 ? TJSAMP_GRAY : TJSAMP_444;
    // tjBufSize gives the largest size a stream of these dimensions can reach, which
    // TJFLAG_NOREALLOC below relies on: the library may not enlarge the buffer.
    std::vector<uint8_t> out(tjBufSize(w, h, sampling));
    for (auto _ : state) {
        // tjCompress2 writes the stream length into size, so pointer and size are set again for
        // each pass.
        unsigned char* jpeg = out.data();
        unsigned long size = out.size();
        // TurboJPEG returns 0 on success, the reverse of the Jpeg_ calls, where zero means
        // failure.
        if (tjCompress2(turbo.get(), pixels.data(), w, w * channels, h, channels == 1 ? TJPF_GRAY : TJPF_BGRX, &jpeg,
                        &size, sampling, quality, TJFLAG_ACCURATEDCT | TJFLAG_NOREALLOC) != 0)
            state.SkipWithError("encode failed");
        benchmark::DoNotOptimize(size);
    }
    SetPixels(state);
}

// Encodes one picture with the form asked for and returns a copy of the stream. The two encoders
// are picked by one conditional expression, so their signatures must stay the same.
std::vector<uint8_t> ImvexStream(JpegCodec* codec, const std::vector<uint8_t>& pixels, int w, int h, int channels,
                                 int quality, bool fourChannel) {
    uint8_t* jpeg = nullptr;
    int32_t size = 0;
    (fourChannel ? Jpeg_EncodeWhole : Jpeg_EncodeBGRX)(codec, pixels.data(), w * channels, w, h, &jpeg, &size, quality);
    // The copy makes the stream independent of the codec, which the callers go on using or
    // destroy.
    return std::vector<uint8_t>(jpeg, jpeg + size);
}

void ImvexDecode(benchmark::State& state) {
    const int w = state.range(0), h = state.range(1), channels = state.range(2), quality = state.range(3);
    const std::vector<uint8_t> pixels = imvexbench::MakePicture(w, h, channels);
    std::unique_ptr<JpegCodec, CodecDeleter> codec(Create_Jpeg_Codec(channels * 8, 0));
    // The stream is made before the loop, so encoding isn't part of the decode figure.
    const std::vector<uint8_t> jpeg = ImvexStream(codec.get(), pixels, w, h, channels, quality, false);
    // Jpeg_DecodeBGRX writes 3 bytes per pixel for colour, although the source had 4. This value
    // sets both the buffer size and the row pitch, so the two must change together.
    const int outChannels = channels == 1 ? 1 : 3;
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * outChannels);
    for (auto _ : state) {
        if (!Jpeg_DecodeBGRX(codec.get(), jpeg.data(), int32_t(jpeg.size()), out.data(), w * outChannels, w, h))
            state.SkipWithError("decode failed");
        benchmark::ClobberMemory();
    }
    SetPixels(state);
}

void TurboDecode(benchmark::State& state) {
    const int w = state.range(0), h = state.range(1), channels = state.range(2), quality = state.range(3);
    const std::vector<uint8_t> pixels = imvexbench::MakePicture(w, h, channels);
    // This codec serves just to make the input: both decoders get a stream from the same encoder,
    // with the same pixels and settings, so they do the same work.
    std::unique_ptr<JpegCodec, CodecDeleter> codec(Create_Jpeg_Codec(channels * 8, 0));
    const std::vector<uint8_t> jpeg = ImvexStream(codec.get(), pixels, w, h, channels, quality, false);
    std::unique_ptr<void, TurboDeleter> turbo(tjInitDecompress());
    const int outChannels = channels == 1 ? 1 : 3;
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * outChannels);
    for (auto _ : state) {
        // TJPF_BGR asks for packed 3-byte pixels, the same output layout as in ImvexDecode.
        if (tjDecompress2(turbo.get(), jpeg.data(), jpeg.size(), out.data(), w, w * outChannels, h,
                          channels == 1 ? TJPF_GRAY : TJPF_BGR, TJFLAG_ACCURATEDCT) != 0)
            state.SkipWithError("decode failed");
        benchmark::ClobberMemory();
    }
    SetPixels(state);
}

// The four-channel form (Whole) against the three-channel one (BGRX).
void FormEncode(benchmark::State& state) {
    const int w = 1920, h = 1080;
    const bool four = state.range(0) == 4;
    const std::vector<uint8_t> pixels = imvexbench::MakePicture(w, h, 4);
    std::unique_ptr<JpegCodec, CodecDeleter> codec(Create_Jpeg_Codec(32, 0));
    // ImvexStream also copies the stream into a vector, so the figure holds encode plus copy for
    // both forms. Compare the two forms with each other, not with ImvexEncode.
    for (auto _ : state) benchmark::DoNotOptimize(ImvexStream(codec.get(), pixels, w, h, 4, 90, four).size());
    state.SetBytesProcessed(int64_t(state.iterations()) * w * h * 4);
}

void FormDecode(benchmark::State& state) {
    const int w = 1920, h = 1080;
    const bool four = state.range(0) == 4;
    const std::vector<uint8_t> pixels = imvexbench::MakePicture(w, h, 4);
    std::unique_ptr<JpegCodec, CodecDeleter> codec(Create_Jpeg_Codec(32, 0));
    // Each form decodes a stream that its own encoder made, so the two cases don't read the same
    // input.
    const std::vector<uint8_t> jpeg = ImvexStream(codec.get(), pixels, w, h, 4, 90, four);
    // The whole form writes 4 bytes per pixel and the BGRX form 3, so buffer and pitch follow the
    // form.
    const int outChannels = four ? 4 : 3;
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * outChannels);
    for (auto _ : state) {
        (four ? Jpeg_DecodeWhole : Jpeg_DecodeBGRX)(codec.get(), jpeg.data(), int32_t(jpeg.size()), out.data(),
                                                    w * outChannels, w, h);
        benchmark::ClobberMemory();
    }
    // Both forms count 4 bytes per pixel, 8,294,400 a pass, whatever the decoder writes, so the
    // rates compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * w * h * 4);
}

BENCHMARK(ImvexEncode)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(TurboEncode)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(ImvexDecode)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(TurboDecode)->Apply(Sizes)->Unit(benchmark::kMillisecond);
// The argument selects the form: 4 takes the whole form, any other value the three-channel one.
BENCHMARK(FormEncode)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(FormDecode)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
