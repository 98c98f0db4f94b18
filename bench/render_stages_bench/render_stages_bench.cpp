// The picture adjustments' render stages against plain libswscale: D1
// pictures into a 960x540 RGB32 sink, the scale stage alone as the baseline
// (sws_scale straight into the sink's buffer), colour and scaling, and every
// stage (crop, colour, scale, display hook, mirror, three texts); the colour
// tables against a per-pixel loop of the same formula; the in-place mirror
// against QImage::mirrored.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

#include "outside/zentho/media/colour_tables.h"
#include "outside/zentho/media/mirror_stage.h"
#include "outside/zentho/media/picture_renderer.h"
#include "outside/zentho/media/video_decoder.h"
#include "tests/fixtures/media_streams/numbered_h264.h"

namespace {

// Every renderer benchmark cycles through these pictures, so a run does not scale one single
// picture over and over.
constexpr int kPictures = 25;
const QSize kSink(960, 540);
const zentho::ColourValues kColour{30, 60, 40, 20};

// Decoded D1 pictures of the textured scene, made once.
const std::vector<zentho::AVFramePtr>& Pictures() {
    // The lambda runs on the first call only. main makes that call before the benchmarks start,
    // which keeps encoding and decoding out of every timing.
    static const std::vector<zentho::AVFramePtr> pictures = [] {
        mediastreams::H264Options options;
        options.width = 704;
        options.height = 576;
        options.textured = true;
        const auto& encoded = mediastreams::NumberedH264Pictures(kPictures, options);
        zentho::VideoDecoder decoder(1);
        std::vector<zentho::AVFramePtr> decoded;
        for (const auto& picture : encoded) {
            zentho::AVPacketPtr packet = zentho::NewPacket();
            // av_new_packet allocates the payload together with the zeroed padding libavcodec
            // expects behind it, which is why the bytes are copied instead of pointing the packet
            // at picture.bytes.
            av_new_packet(packet.get(), static_cast<int>(picture.bytes.size()));
            std::copy(picture.bytes.begin(), picture.bytes.end(), packet->data);
            decoder.Send(*packet);
            // A packet may give no picture yet or several at once, so the decoder is drained after
            // each Send.
            zentho::AVFramePtr frame;
            while (decoder.Receive(frame)) decoded.push_back(std::move(frame));
        }
        // Pictures the decoder still holds come out only after the end of the stream is signalled.
        // Without this second drain the last ones could be missing.
        decoder.SendEnd();
        zentho::AVFramePtr frame;
        while (decoder.Receive(frame)) decoded.push_back(std::move(frame));
        return decoded;
    }();
    return pictures;
}

// One iteration handles one picture, so the iteration count over the elapsed time is the picture
// rate. Call it after the timed loop, when the count is complete.
void ReportRate(benchmark::State& state) {
    state.counters["pictures/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void ScaleStageAlone(benchmark::State& state) {
    const auto& pictures = Pictures();
    QImage sink(kSink, QImage::Format_RGB32);
    SwsContext* context = nullptr;
    size_t i = 0;
    for (auto _ : state) {
        const AVFrame& picture = *pictures[i++ % pictures.size()];
        // The cached call hands the same context back while sizes, formats and flags stay equal,
        // so only the first iteration pays for the set-up. BGRA is the byte order of Format_RGB32
        // on a little-endian machine.
        context = sws_getCachedContext(context, picture.width, picture.height,
                                       static_cast<AVPixelFormat>(picture.format), kSink.width(), kSink.height(),
                                       AV_PIX_FMT_BGRA, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
        // The target is packed, so a single plane and stride are filled in. The sink is not
        // shared, so bits() makes no copy.
        uint8_t* target[4] = {sink.bits(), nullptr, nullptr, nullptr};
        const int stride[4] = {static_cast<int>(sink.bytesPerLine()), 0, 0, 0};
        sws_scale(context, picture.data, picture.linesize, 0, picture.height, target, stride);
        benchmark::DoNotOptimize(sink.bits());
    }
    sws_freeContext(context);
    ReportRate(state);
    state.SetLabel("baseline: plain libswscale into the sink buffer");
}
BENCHMARK(ScaleStageAlone)->Unit(benchmark::kMillisecond);

// The request keeps pointers to adjust and hook, so both must outlive this call. A null hook asks
// for no display hook.
void RenderWith(benchmark::State& state, const zentho::PictureAdjustments& adjust, const zentho::DisplayHook* hook) {
    const auto& pictures = Pictures();
    zentho::PictureRenderer renderer;
    zentho::RenderRequest request;
    request.target = kSink;
    request.adjust = &adjust;
    request.display = hook;
    size_t i = 0;
    for (auto _ : state) {
        // The returned image is created and destroyed within the iteration, so that cost is part
        // of the figure, whereas ScaleStageAlone reuses one sink.
        QImage image = renderer.Render(*pictures[i++ % pictures.size()], request);
        benchmark::DoNotOptimize(image.constBits());
    }
    ReportRate(state);
}

void ColourAndScale(benchmark::State& state) {
    zentho::PictureAdjustments adjust;
    // The tables are built before the timed loop, so the figure covers applying them and not
    // computing them.
    adjust.colour = std::make_shared<const zentho::ColourTables>(kColour);
    RenderWith(state, adjust, nullptr);
}
BENCHMARK(ColourAndScale)->Unit(benchmark::kMillisecond);

void AllStages(benchmark::State& state) {
    zentho::PictureAdjustments adjust;
    // Read as left, top, right and bottom, this keeps 620 x 510 of the 704 x 576 picture, so the
    // scaler gets a smaller source than in ColourAndScale.
    adjust.crop = RECT{40, 30, 660, 540};
    adjust.mirror = true;
    adjust.colour = std::make_shared<const zentho::ColourTables>(kColour);
    adjust.texts = {{0, "DOOR BRAKE LEFT", 10, 40, false, false, 0x0000FFFF},
                    {2, "DRIVER A", 400, 120, false, false, 0x00FFFF00},
                    {6, "N 22.55 E 114.05 60 km/h", 70, 90, true, false, 0x00FF00FF}};
    // The frame is centred and half as wide and high as the area passed in: for 960 x 540 it
    // starts at (240, 135) and measures 480 x 270. The hook is a named local because RenderWith
    // takes its address.
    const zentho::DisplayHook hook = [](QPainter& painter, int width, int height) {
        painter.setPen(Qt::red);
        painter.drawRect(width / 4, height / 4, width / 2, height / 2);
    };
    RenderWith(state, adjust, &hook);
}
BENCHMARK(AllStages)->Unit(benchmark::kMillisecond);

// The bytes of a D1 picture's three planes a second.
void SetPlaneBytes(benchmark::State& state, const AVFrame& picture) {
    // In 4:2:0 the two chroma planes together add half the luma size: 704 * 576 * 3 / 2 = 608,256
    // bytes. Widening the first factor keeps the product in 64 bits.
    const int64_t bytes = int64_t{picture.width} * picture.height * 3 / 2;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}

void ColourTablesKernel(benchmark::State& state) {
    const AVFrame& picture = *Pictures()[0];
    const zentho::ColourTables tables(kColour);
    std::vector<uint8_t> y(static_cast<size_t>(picture.width) * picture.height);
    // Chroma is halved in both directions, so each plane holds a quarter of the luma samples:
    // 405,504 / 4 = 101,376 = 352 * 288.
    std::vector<uint8_t> u(y.size() / 4), v(y.size() / 4);
    for (auto _ : state) {
        // Source rows are linesize apart, which may include padding, while the output rows are
        // packed at the picture's width.
        tables.MapLuma(picture.data[0], picture.linesize[0], y.data(), picture.width, picture.width, picture.height);
        tables.MapChroma(picture.data[1], picture.data[2], picture.linesize[1], picture.linesize[2], u.data(),
                         v.data(), picture.width / 2, picture.width / 2, picture.height / 2);
        benchmark::DoNotOptimize(y.data());
    }
    SetPlaneBytes(state, picture);
}
BENCHMARK(ColourTablesKernel);

// The same formula evaluated for every sample.
void ColourFormulaLoop(benchmark::State& state) {
    const AVFrame& picture = *Pictures()[0];
    std::vector<uint8_t> y(static_cast<size_t>(picture.width) * picture.height);
    std::vector<uint8_t> u(y.size() / 4), v(y.size() / 4);
    // The factors are worked out once outside the loop, so the baseline pays only for the
    // per-sample arithmetic. A contrast of 50 gives a gain of 1.5, and a brightness of 20 a lift
    // of 10.
    const double gain = 1.0 + kColour.contrast / 100.0;
    const double lift = kColour.brightness / 2.0;
    const double angle = kColour.hue * std::numbers::pi / 180.0;
    // Saturation 0 leaves chroma as strong as it was and 255 doubles it. The factor is folded into
    // the sine and cosine, so one rotation applies hue and saturation together.
    const double scale = 1.0 + kColour.saturation / 255.0;
    const double cosine = std::cos(angle) * scale, sine = std::sin(angle) * scale;
    // The clamp has to come before the cast, because converting a double outside the range of
    // uint8_t is undefined.
    const auto sample = [](double value) { return static_cast<uint8_t>(std::clamp(std::round(value), 0.0, 255.0)); };
    for (auto _ : state) {
        // Contrast pivots on mid-grey 128. With gain 1.5 and lift 10, a sample of 200 becomes 72 *
        // 1.5 + 138 = 246, and 240 would reach 306 and is clamped to 255.
        for (int row = 0; row < picture.height; ++row)
            for (int x = 0; x < picture.width; ++x)
                y[static_cast<size_t>(row * picture.width + x)] =
                    sample((picture.data[0][row * picture.linesize[0] + x] - 128) * gain + 128 + lift);
        for (int row = 0; row < picture.height / 2; ++row)
            for (int x = 0; x < picture.width / 2; ++x) {
                // Chroma is centred on 128 before it is rotated, so a neutral sample (128, 128)
                // stays neutral at any hue or saturation.
                const double du = picture.data[1][row * picture.linesize[1] + x] - 128.0;
                const double dv = picture.data[2][row * picture.linesize[2] + x] - 128.0;
                // The index multiplies before it halves, which equals row * 352 here. It matches
                // the packed chroma rows only for an even width.
                u[static_cast<size_t>(row * picture.width / 2 + x)] = sample(du * cosine - dv * sine + 128);
                v[static_cast<size_t>(row * picture.width / 2 + x)] = sample(du * sine + dv * cosine + 128);
            }
        benchmark::DoNotOptimize(y.data());
    }
    SetPlaneBytes(state, picture);
    state.SetLabel("baseline: the formula per sample");
}
BENCHMARK(ColourFormulaLoop);

void MirrorInPlace(benchmark::State& state) {
    QImage image(kSink, QImage::Format_RGB32);
    // QImage's constructor leaves the pixels uninitialised, so they are filled before the first
    // read.
    image.fill(Qt::gray);
    for (auto _ : state) {
        zentho::MirrorRowsInPlace(image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * image.sizeInBytes());
}
BENCHMARK(MirrorInPlace);

void QtMirrored(benchmark::State& state) {
    QImage image(kSink, QImage::Format_RGB32);
    image.fill(Qt::gray);
    for (auto _ : state) {
        // Called on an lvalue, mirrored returns a new image, so each iteration also pays for an
        // allocation and for releasing the old image.
        image = image.mirrored(true, false);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * image.sizeInBytes());
    state.SetLabel("baseline: QImage::mirrored");
}
BENCHMARK(QtMirrored);

}  // namespace

// Texts need the font database of a GUI application; no display is used.
int main(int argc, char** argv) {
    // Qt picks its platform plugin while the application object is constructed, so this must come
    // first. A value already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    // An empty list has to stop the program here, since the benchmarks take an index modulo its
    // size and read element 0.
    if (Pictures().empty()) {
        fprintf(stderr, "render_stages_bench: no decoded pictures\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
