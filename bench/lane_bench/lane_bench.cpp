// The lane painter on a day of channel lanes: 17 lanes of 5,000 cells each,
// every lane drawn whole into 800 × 24 pixels (BM_LaneDraw), against the
// same rectangles filled straight through QPainter::fillRect
// (BM_FillRects), so the difference is the painter's walk, scaling, lock
// and Dc layer. Goal: at most 1.3 times the baseline.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <array>
#include <memory>
#include <random>
#include <vector>

#include "platform/gui/dc.h"
#include "ui/skin/draw_color_cell.h"

namespace {

constexpr int kLanes = 17;
constexpr int kCells = 5000;
constexpr int kWidth = 800;
constexpr int kHeight = 24;
constexpr double kDay = 86400;

// Holds the same cells twice, as lanes for the painter and as ready pixel rectangles for the
// baseline.
struct Day {
    std::array<std::unique_ptr<CDrawColorCell>, kLanes> lanes;
    std::vector<std::pair<QRect, QColor>> rectangles;  // what the lanes paint
};

// Built on the first call and then shared, so both benchmarks draw the same day. The fixed seed
// repeats it from run to run.
const Day& TheDay() {
    static const Day day = [] {
        Day made;
        std::mt19937 random(17);
        for (int lane = 0; lane < kLanes; ++lane) {
            made.lanes[lane] = std::make_unique<CDrawColorCell>();
            made.lanes[lane]->SetRange(0, kDay);
            // Whole seconds per cell: 86400 / 5000 gives 17. The 5,000 cells therefore cover
            // 85,000 seconds and leave the end of the day empty.
            const int step = static_cast<int>(kDay) / kCells;
            for (int i = 0; i < kCells; ++i) {
                // The start moves by 0 to 3 seconds within its 17-second slot.
                const int start = i * step + static_cast<int>(random() % 4);
                // A cell lasts 1 to 13 seconds, so it ends at most 16 seconds into its slot. Cells
                // of a lane therefore stay in order and don't overlap.
                const int end = start + 1 + static_cast<int>(random() % (step - 4));
                const COLORREF colour = random() % 8 == 0 ? RGB(255, 10, 10) : RGB(10, 255, 10);
                made.lanes[lane]->AddCell({start, end, colour});
                // One pixel stands for 86400 / 800 = 108 seconds. Cutting off both ends gives a
                // cell from 210 to 222 the pixels 1 to 2, one wide, while one from 220 to 230
                // starts and ends at 2 and has width 0. Many rectangles are empty for this reason.
                const double scale = kDay / kWidth;
                const int x1 = static_cast<int>(start / scale);
                const int x2 = static_cast<int>(end / scale);
                made.rectangles.emplace_back(QRect(x1, lane * kHeight, x2 - x1, kHeight),
                                             QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
            }
        }
        return made;
    }();
    return day;
}

QImage Canvas() {
    QImage image(kWidth, kLanes * kHeight, QImage::Format_RGB32);
    // Cleared just once; later passes paint over the earlier picture.
    image.fill(Qt::white);
    return image;
}

void BM_LaneDraw(benchmark::State& state) {
    const Day& day = TheDay();
    QImage image = Canvas();
    for (auto _ : state) {
        // The painter is created in every pass, here and in the baseline, so its setup doesn't
        // tell the two apart.
        QPainter painter(&image);
        gui::Dc dc(painter);
        for (int lane = 0; lane < kLanes; ++lane)
            day.lanes[lane]->Draw(dc, 0, lane * kHeight, kWidth, (lane + 1) * kHeight, -1, -1);
        benchmark::DoNotOptimize(image.constBits());
    }
    // Both benchmarks count 17 x 5,000 = 85,000 cells a pass, so their rates compare directly.
    state.SetItemsProcessed(state.iterations() * kLanes * kCells);
}
BENCHMARK(BM_LaneDraw)->Unit(benchmark::kMillisecond);

void BM_FillRects(benchmark::State& state) {
    const Day& day = TheDay();
    QImage image = Canvas();
    for (auto _ : state) {
        QPainter painter(&image);
        for (const auto& [rect, colour] : day.rectangles) painter.fillRect(rect, colour);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * kLanes * kCells);
}
BENCHMARK(BM_FillRects)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while the application object is built, so the variable must be
    // set before that. A value that is already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application comes first and takes Qt's own options out of argv; Initialize then takes
    // the benchmark options, and whatever is left counts as unrecognised.
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
