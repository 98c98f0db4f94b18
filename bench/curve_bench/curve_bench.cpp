// A day of speed samples at 1 Hz drawn 1920 x 300, against QPainter drawing
// the same 86,400 points, already mapped, as one polyline (the baseline).
// The curve painter draws axis, grid, labels, unit and marker too; the
// speed window's repaint adds the ruler, slider and cursor.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPoint>

#include <cmath>
#include <vector>

#include "app/setting.h"
#include "bench/support/bench_home.h"
#include "platform/core/folders.h"
#include "platform/gui/dc.h"
#include "views/curves/curve_painters.h"
#include "views/curves/speed_curve.h"
#include "bench/support/run_benchmarks.h"

namespace {

// Times the same speed signal drawn three ways: a bare polyline on an image, the curve object in
// the same plot rectangle, and a grab of the whole speed window. SpeedAt feeds all three, so they
// differ in drawing work and not in data. Samples are prepared before the timing loops. main sets
// the platform before it creates the application, and only then runs the benchmarks.
constexpr int kDay = 86400;
constexpr int kWidth = 1920;
constexpr int kHeight = 300;
const RECT kPlot{70, 30, kWidth - 10, kHeight - 10};

// The two sines keep the value within -10 to 130, and the conversion drops the fraction. Second 0
// gives 60.
int SpeedAt(int second) { return int(60 + 50 * std::sin(second / 600.0) + 20 * std::sin(second / 7.0)); }

void BM_PlainPolyline(benchmark::State& state) {
    std::vector<QPoint> points;
    const double w = kPlot.right - kPlot.left;
    const double h = kPlot.bottom - kPlot.top;
    // The plot is 1840 pixels wide, so about 47 samples share a pixel column. Second 0 at speed 60
    // lands at x 70 and about 104 pixels above the bottom edge.
    for (int s = 0; s < kDay; ++s)
        points.emplace_back(int(kPlot.left + s / (kDay / w)), int(kPlot.bottom - SpeedAt(s) / (150 / h)));
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(QPen(QColor(255, 87, 5), 1));
        painter.drawPolyline(points.data(), int(points.size()));
    }
}
BENCHMARK(BM_PlainPolyline)->Unit(benchmark::kMillisecond);

void BM_CurveDraw(benchmark::State& state, double from, double to) {
    CDrawCurve curve;
    curve.SetYRange(0, 150);
    curve.SetUnit(L"km/h");
    for (int row = 0; row < 5; ++row) curve.SetYLabel(row, std::to_wstring(row * 30).c_str());
    curve.SetXRange(from, to);
    // The whole day is added whatever range is shown, so the zoomed case still holds all 86,400
    // points.
    for (int s = 0; s < kDay; ++s) curve.AddPoint({s, SpeedAt(s)});
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        gui::Dc dc(&image);
        curve.Draw(dc, kPlot, int(from), int(to));
    }
}
BENCHMARK_CAPTURE(BM_CurveDraw, day, 0, kDay)->Unit(benchmark::kMillisecond);
// "5M" at 23:55.
BENCHMARK_CAPTURE(BM_CurveDraw, zoomed, kDay - 300, kDay)->Unit(benchmark::kMillisecond);

void BM_SpeedWindowRepaint(benchmark::State& state) {
    CWndSpeedCurve window;
    window.resize(kWidth, kHeight);
    ZIDERO_FILE_INFO file{};
    file.start = SYSTEMTIME{2024, 5, 1, 6, 0, 0, 0, 0};
    file.durationMs = kDay * 1000u;
    window.SetFileTime(file);
    window.UpdateTimeRange();
    // The time is widened to 64 bits before the multiplication: the last sample, at
    // 86,399,000,000, does not fit in 32.
    for (int s = 0; s < kDay; ++s) window.AddSample(uint64_t(s) * 1'000'000u, SpeedAt(s));
    window.show();
    for (auto _ : state) benchmark::DoNotOptimize(window.grab());
}
BENCHMARK(BM_SpeedWindowRepaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // QApplication reads this variable when it is constructed, so it must be set first. A platform
    // already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    benchsupport::BenchHome home("curve", {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"});
    QApplication application(argc, argv);
    CSetting::GetInstance()->Load(QStringList{QString::fromStdString(core::ProgramFolder()) + "curve_bench"});
    return benchsupport::RunBenchmarks(argc, argv);
}
