// The bitmap library against named baselines in the same program:
// compress_bgra_to_size against libswscale's area filter, the mask blur
// against the two imaging filter passes alone, the image blend against the
// plain formula with divisions, and loading PNG and JPEG files against
// libpng's and TurboJPEG's own decoders.
#include <benchmark/benchmark.h>
#include <png.h>
#include <turbojpeg.h>
#include <unistd.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "imaging/bitmap/pixmora.h"
#include "imaging/bitmap/separable_blur.h"
#include "imaging/jpeg/imvex.h"

namespace {

// Fills tightly packed rows of 4 * w bytes. std::mt19937 gives the same sequence for the same
// seed, so two benchmarks that pass equal sizes and seeds work on identical pixels.
std::vector<uint8_t> NoisyPicture(int w, int h, uint32_t seed) {
    std::vector<uint8_t> bgra(static_cast<size_t>(w) * h * 4);
    std::mt19937 random(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &bgra[(static_cast<size_t>(y) * w + x) * 4];
            // The comma fixes the order of the two random draws, which keeps the picture
            // repeatable. Sums past 255 wrap: at x = 1000 the base is 250, so a draw of 10 gives
            // 260 and is stored as 4.
            p[0] = static_cast<uint8_t>(x / 4 + random() % 16), p[1] = static_cast<uint8_t>(y / 3 + random() % 16);
            p[2] = static_cast<uint8_t>((x ^ y) / 8), p[3] = static_cast<uint8_t>(random());
        }
    return bgra;
}

void CompressPixmora(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const int tw = static_cast<int>(state.range(2)), th = static_cast<int>(state.range(3));
    const std::vector<uint8_t> original = NoisyPicture(w, h, 1);
    // buf has the size of the source rather than of the tw × th target, in step with the 4 * w
    // stride passed for it.
    std::vector<uint8_t> src = original, buf(original.size());
    for (auto _ : state) {
        // The copy is part of the measured time: at 3840 × 2160 it moves 33,177,600 bytes an
        // iteration.
        std::memcpy(src.data(), original.data(), original.size());
        benchmark::DoNotOptimize(compress_bgra_to_size(src.data(), 4 * w, w, h, buf.data(), 4 * w, tw, th));
    }
}

void CompressSwscaleArea(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const int tw = static_cast<int>(state.range(2)), th = static_cast<int>(state.range(3));
    const std::vector<uint8_t> original = NoisyPicture(w, h, 1);
    std::vector<uint8_t> src = original, out(static_cast<size_t>(tw) * th * 4);
    // Created once before the loop, so building the filter tables is not measured, just the
    // scaling and the copy.
    SwsContext* context = sws_getContext(w, h, AV_PIX_FMT_BGRA, tw, th, AV_PIX_FMT_BGRA, SWS_AREA, nullptr, nullptr, nullptr);
    const uint8_t* in[1] = {src.data()};
    uint8_t* to[1] = {out.data()};
    const int inStride[1] = {4 * w}, outStride[1] = {4 * tw};
    for (auto _ : state) {
        // The same copy as the library's run, which uses its source as work space.
        std::memcpy(src.data(), original.data(), original.size());
        benchmark::DoNotOptimize(sws_scale(context, in, inStride, 0, h, to, outStride));
    }
    sws_freeContext(context);
}

// Builds a checkerboard of 64-pixel tiles, noise in one colour and zeros in the other: pixel (70,
// 10) has tile sum 1 + 0 and becomes 0, pixel (70, 70) has 1 + 1 and gets a random byte. The
// caller releases the pixels with _bitmap_free.
HCBITMAP NoisyMask(int size) {
    HCBITMAP mask;
    _bitmap_create(&mask, ALPH, 0, 0, size, size, 1);
    std::mt19937 random(2);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            mask.pixels[y * mask.pitch + x] = (x / 64 + y / 64) % 2 == 0 ? static_cast<uint8_t>(random()) : 0;
    return mask;
}

void BlurPixmora(benchmark::State& state) {
    const int radius = static_cast<int>(state.range(0));
    const HCBITMAP source = NoisyMask(1024);
    for (auto _ : state) {
        // This copies the struct and with it the pixel pointer, so b needs its own buffer before
        // the blur; otherwise the blur would be handed the pixels that later iterations start
        // from.
        HCBITMAP b = source;
        b.pixels = static_cast<uint8_t*>(_bitmap_alloc(static_cast<uint32_t>(source.pitch) * 1024));
        std::memcpy(b.pixels, source.pixels, static_cast<size_t>(source.pitch) * 1024);
        _bitmap_blur(&b, radius, 0.5f);
        benchmark::DoNotOptimize(b.pixels);
        // The pointer is taken from b as it stands after the blur, not from a copy kept before it.
        // Allocation, copy and release are all inside the measured time.
        _bitmap_free(b.pixels);
    }
    _bitmap_free(source.pixels);
}

// The row and column passes alone over buffers laid out as the blur's.
void BlurFilterPassesOnly(benchmark::State& state) {
    const int r = static_cast<int>(state.range(0)), w = 1024, h = 1024;
    const std::vector<int32_t> kernel = pixmora::BlurKernel(2 * r + 1);
    // Both pitches round up to a multiple of 16. The row pass yields w + 2r columns and its 2r + 1
    // taps need 2r more as input, hence w + 4r for a. With r = 32 that is 1024 + 128 = 1152 for a
    // and 1024 + 64 = 1088 for b.
    const int pitchA = (w + 4 * r + 15) / 16 * 16, pitchB = (w + 2 * r + 15) / 16 * 16;
    std::vector<uint8_t> a(static_cast<size_t>(pitchA) * h, 9), b(static_cast<size_t>(pitchB) * (h + 4 * r)),
        c(static_cast<size_t>(pitchB) * (h + 2 * r));
    for (auto _ : state) {
        // The row output starts 2r rows down in b, which leaves 2r zeroed rows above and below the
        // h filtered ones. The column pass needs them: h + 2r output rows with 2r + 1 taps read h
        // + 4r input rows.
        Imvex_FilterRow8(a.data(), pitchA, b.data() + 2 * r * pitchB, pitchB, w + 2 * r, h, kernel.data(),
                         2 * r + 1, 2 * r, 2048);
        Imvex_FilterColumn8(b.data(), pitchB, c.data(), pitchB, w + 2 * r, h + 2 * r, kernel.data(), 2 * r + 1,
                            2 * r, 2048);
        benchmark::DoNotOptimize(c.data());
    }
}

HCBITMAP NoisyImage(int w, int h, uint32_t seed) {
    HCBITMAP image;
    _bitmap_create(&image, IMGE, 0, 0, w, h, 1);
    const std::vector<uint8_t> bgra = NoisyPicture(w, h, seed);
    // Copied row by row because the bitmap's pitch is its own and need not equal 4 * w, while the
    // source rows are packed.
    for (int y = 0; y < h; ++y)
        std::memcpy(image.pixels + y * image.pitch, &bgra[static_cast<size_t>(y) * w * 4], static_cast<size_t>(w) * 4);
    return image;
}

void CombineForePixmora(benchmark::State& state) {
    // Seeds 3 and 4 are the ones CombineForeDivisions uses, so both blends start from the same
    // pair of images. dst is not restored between iterations: a later blend works on the result of
    // the one before.
    HCBITMAP dst = NoisyImage(1920, 1080, 3);
    const HCBITMAP src = NoisyImage(1920, 1080, 4);
    for (auto _ : state) {
        _bitmap_combine_fore(&dst, &src);
        benchmark::DoNotOptimize(dst.pixels);
    }
    _bitmap_free(dst.pixels);
    _bitmap_free(src.pixels);
}

// The blend as the rule states it, with its divisions (and the clamp).
void CombineForeDivisions(benchmark::State& state) {
    HCBITMAP dst = NoisyImage(1920, 1080, 3);
    const HCBITMAP src = NoisyImage(1920, 1080, 4);
    for (auto _ : state) {
        for (int y = 0; y < 1080; ++y) {
            uint8_t* d = dst.pixels + y * dst.pitch;
            const uint8_t* s = src.pixels + y * src.pitch;
            for (int x = 0; x < 1920; ++x, d += 4, s += 4) {
                // k is the destination's weight scaled by 255. With s[3] = 128 and d[3] = 200, k =
                // 127 * 200 = 25400 and a = 99 + 128 = 227. Both are taken before any byte of d
                // changes.
                const uint32_t k = (255 - s[3]) * d[3], a = k / 255 + s[3];
                // a is zero just when both alphas are zero, and it is the divisor below, so this
                // case must leave before the colour loop.
                if (a == 0) {
                    d[0] = d[1] = d[2] = d[3] = 0;
                    continue;
                }
                for (int c = 0; c < 3; ++c) {
                    // With the alphas above, d[c] = 100 and s[c] = 50 give (9960 + 6400) / 227 =
                    // 72. The clamp matters at low alpha, where a has lost the fraction of k /
                    // 255: alphas of 1 and colours of 255 give k = 254, a = 1 and v = 254 + 255 =
                    // 509. The largest product, 65025 * 255, fits 32 bits.
                    const uint32_t v = (k * d[c] / 255 + s[3] * s[c]) / a;
                    d[c] = static_cast<uint8_t>(v > 255 ? 255 : v);
                }
                d[3] = static_cast<uint8_t>(a);
            }
        }
        benchmark::DoNotOptimize(dst.pixels);
    }
    _bitmap_free(dst.pixels);
    _bitmap_free(src.pixels);
}

// A 1920 × 1080 PNG and JPEG written once per run beside the program's temporary files.
const std::string& SampleFile(bool jpeg) {
    static const std::string folder = [] {
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array
        // and not a string literal.
        char pattern[] = "/tmp/pixmora_bench_XXXXXX";
        return std::string(mkdtemp(pattern));
    }();
    static const std::string png = folder + "/sample.png", jpg = folder + "/sample.jpg";
    // A static initialiser makes the writing happen on the first call alone, after folder and both
    // names exist. Callers fetch the path before their timing loop, so producing the samples is
    // not measured.
    static const bool written = [&] {
        const std::vector<uint8_t> bgra = NoisyPicture(1920, 1080, 5);
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = 1920, image.height = 1080, image.format = PNG_FORMAT_BGRA;
        // A row stride of 0 tells libpng that the rows are packed, which is how NoisyPicture lays
        // them out.
        png_image_write_to_file(&image, png.c_str(), 0, bgra.data(), 0, nullptr);
        return WriteTga32(jpg.c_str(), bgra.data(), 1920, 1080) == 1;
    }();
    (void)written;
    return jpeg ? jpg : png;
}

void LoadPixmora(benchmark::State& state) {
    const std::string& path = SampleFile(state.range(0) == 1);
    for (auto _ : state) {
        HCBITMAP out;
        if (_LoadBitmap32(path.c_str(), &out) != 1)
            state.SkipWithError("load failed");
        _bitmap_free(out.pixels);
    }
}

// Returns an empty vector when the file cannot be opened. The loop stops at the first read of zero
// bytes, so a read error ends it just as the end of the file does.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        uint8_t chunk[65536];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
            bytes.insert(bytes.end(), chunk, chunk + n);
        std::fclose(file);
    }
    return bytes;
}

// libpng's simplified reader and TurboJPEG, each reading the file and decoding to BGRA.
void LoadReferenceDecoder(benchmark::State& state) {
    const bool jpeg = state.range(0) == 1;
    const std::string& path = SampleFile(jpeg);
    std::vector<uint8_t> out(1920 * 1080 * 4);
    tjhandle turbo = tjInitDecompress();
    for (auto _ : state) {
        if (jpeg) {
            // Reading happens inside the loop because _LoadBitmap32 is also given a path and has
            // to read the file within its measured time.
            const std::vector<uint8_t> bytes = ReadAll(path);
            tjDecompress2(turbo, bytes.data(), bytes.size(), out.data(), 1920, 0, 1080, TJPF_BGRA, TJFLAG_ACCURATEDCT);
        } else {
            png_image image{};
            image.version = PNG_IMAGE_VERSION;
            // The order matters: the version must be set on a zeroed struct before this call,
            // which reads the header and sets the file's own format. The wanted output format is
            // therefore assigned after it and before png_image_finish_read, which decodes and
            // releases the reader's state.
            png_image_begin_read_from_file(&image, path.c_str());
            image.format = PNG_FORMAT_BGRA;
            png_image_finish_read(&image, nullptr, out.data(), 0, nullptr);
        }
        benchmark::DoNotOptimize(out.data());
    }
    tjDestroy(turbo);
}

} // namespace

// The arguments are source width and height, then target width and height: reductions by 24 and by
// 6 a side. CompressSwscaleArea must keep the same list for the pairs to be comparable.
BENCHMARK(CompressPixmora)->Args({3840, 2160, 160, 90})->Args({1920, 1080, 320, 180})->Unit(benchmark::kMicrosecond);
BENCHMARK(CompressSwscaleArea)->Args({3840, 2160, 160, 90})->Args({1920, 1080, 320, 180})->Unit(benchmark::kMicrosecond);
// The argument is the radius; BlurFilterPassesOnly turns the same values into kernels of 9, 65 and
// 257 taps.
BENCHMARK(BlurPixmora)->Arg(4)->Arg(32)->Arg(128)->Unit(benchmark::kMillisecond);
BENCHMARK(BlurFilterPassesOnly)->Arg(4)->Arg(32)->Arg(128)->Unit(benchmark::kMillisecond);
BENCHMARK(CombineForePixmora)->Unit(benchmark::kMillisecond);
BENCHMARK(CombineForeDivisions)->Unit(benchmark::kMillisecond);
// Argument 0 picks the PNG sample and 1 the JPEG one, here and for LoadReferenceDecoder.
BENCHMARK(LoadPixmora)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadReferenceDecoder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
