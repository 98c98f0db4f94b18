// One paint of a skinned window's picture: the image wrapper and the bitmap
// file drawing against QPainter::drawImage of a picture already in memory.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>

#include "foundation/cx_img.h"
#include "foundation/drawing_helpers.h"
#include "platform/gui/dc.h"
#include "platform/gui/gdi_types.h"

namespace {

constexpr RECT kTarget{20, 10, 620, 460};  // a skin picture stretched to 600 x 450

// A 320 x 240 picture with detail, as theme and thumbnail pictures have.
QImage Picture() {
    QImage image(320, 240, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x, y, (x ^ y) & 255));
    }
    return image;
}

QString SavedPicture(const char* name, const char* format) {
    const QString path = QDir::temp().filePath(name);
    Picture().save(path, format);
    return path;
}

QImage Canvas() {
    QImage canvas(800, 600, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    return canvas;
}

// Baseline: the picture decoded once, drawn with Qt directly. Argument 1
// smooths, as bitmap files are drawn.
void BM_QPainterDrawImage(benchmark::State& state) {
    const QImage picture = Picture().convertToFormat(QImage::Format_RGB32);
    QImage canvas = Canvas();
    for (auto _ : state) {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, state.range(0) != 0);
        painter.drawImage(gui::ToQRect(kTarget), picture);
    }
}
BENCHMARK(BM_QPainterDrawImage)->Arg(0)->Arg(1);

// What a picture scaled once to the target size would cost per paint.
void BM_QPainterDrawImageUnscaled(benchmark::State& state) {
    const QImage scaled = Picture().scaled(600, 450);
    QImage canvas = Canvas();
    for (auto _ : state) {
        QPainter painter(&canvas);
        painter.drawImage(QPoint(kTarget.left, kTarget.top), scaled);
    }
}
BENCHMARK(BM_QPainterDrawImageUnscaled);

void BM_CCxImgDrawInRect(benchmark::State& state) {
    CCxImg image;
    if (!image.LoadFile(SavedPicture("corvane_bench_picture.png", "PNG"))) {
        state.SkipWithError("picture did not load");
        return;
    }
    QImage canvas = Canvas();
    for (auto _ : state) {
        gui::Dc dc(&canvas);
        image.DrawInRect(dc, kTarget);
    }
}
BENCHMARK(BM_CCxImgDrawInRect);

void BM_DrawBitmapFile(benchmark::State& state) {
    const QString path = SavedPicture("corvane_bench_picture.bmp", "BMP");
    QImage canvas = Canvas();
    for (auto _ : state) {
        gui::Dc dc(&canvas);
        DrawBitmapFile(dc, path, kTarget);
    }
}
BENCHMARK(BM_DrawBitmapFile);

// The same paint decoding the file every time, as without the cache.
void BM_DrawBitmapFileDecodingEveryPaint(benchmark::State& state) {
    const QString path = SavedPicture("corvane_bench_picture.bmp", "BMP");
    QImage canvas = Canvas();
    for (auto _ : state) {
        gui::Dc dc(&canvas);
        dc.DrawImage(LoadBitmapFile(path), kTarget, true);
    }
}
BENCHMARK(BM_DrawBitmapFileDecodingEveryPaint);

}  // namespace
