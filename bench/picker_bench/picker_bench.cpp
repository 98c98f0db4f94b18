// The picker's promise: a rebuild decodes each thumbnail once, no slower
// than reading and scaling the same files directly (BM_DecodeAndScale, the
// baseline), and scrolling only copies pictures, so a 20-pixel scroll and
// paint of 3,000 items costs what it costs for 30 (BM_PickerScroll/30, the
// baseline). Goals: both at most 1.2 times their baseline.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <cstdlib>
#include <vector>

#include "ui/pickers/wnd_picker.h"
#include "bench/support/run_benchmarks.h"

namespace {

constexpr int kFiles = 500;
constexpr QSize kThumbnail(352, 288);

// 24-bit BMP thumbnails with a little texture, made once.
const std::vector<QString>& Thumbnails() {
    static QTemporaryDir folder;
    static const std::vector<QString> paths = [] {
        std::vector<QString> made;
        for (int i = 0; i < kFiles; ++i) {
            QImage picture(kThumbnail, QImage::Format_RGB888);
            for (int y = 0; y < kThumbnail.height(); ++y)
                for (int x = 0; x < kThumbnail.width(); ++x)
                    picture.setPixel(x, y, qRgb((x + i) & 255, (y * 3 + i) & 255, (x ^ y) & 255));
            made.push_back(folder.filePath(QStringLiteral("thumb_%1.bmp").arg(i)));
            picture.save(made.back());
        }
        return made;
    }();
    return paths;
}

// A vertical picker of 120 x 600, as the video page shows it.
void Prepare(CWndPicker& picker, int count) {
    picker.SetVertical(true);
    picker.SetArrowsShown(false);
    picker.resize(120, 600);
    picker.Relayout();
    for (int i = 0; i < count; ++i)
        picker.AddItem({Thumbnails()[size_t(i % kFiles)], QStringLiteral("10:00:00"), i, 0});
}

void BM_DecodeAndScale(benchmark::State& state) {
    CWndPicker shape;
    Prepare(shape, 0);
    const RECT image = shape.ItemLayout().image;
    const QSize size(image.right - image.left, image.bottom - image.top);
    for (auto _ : state) {
        for (const QString& path : Thumbnails()) {
            QImageReader reader(path);
            benchmark::DoNotOptimize(reader.read().scaled(size));
        }
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_DecodeAndScale)->Unit(benchmark::kMillisecond);

void BM_PickerRebuild(benchmark::State& state) {
    CWndPicker picker;
    Prepare(picker, kFiles);
    for (auto _ : state) picker.Rebuild();
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_PickerRebuild)->Unit(benchmark::kMillisecond);

void BM_PickerScroll(benchmark::State& state) {
    CWndPicker picker;
    Prepare(picker, int(state.range(0)));
    picker.Rebuild();
    QImage screen(picker.size(), QImage::Format_RGB32);
    int direction = CWndPicker::kScrollStep;
    for (auto _ : state) {
        picker.ScrollBy(direction);
        direction = -direction;
        picker.render(&screen);
    }
    if (picker.DecodedCount() != state.range(0)) state.SkipWithError("scrolling decoded pictures");
}
BENCHMARK(BM_PickerScroll)->Arg(30)->Arg(3000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    Thumbnails();  // made before any timing starts
    return benchsupport::RunBenchmarks(argc, argv);
}
