// The map view's track on a real 800 × 600 view at zoom 16 with 100,000
// points round the demo loop, against the baseline of drawing the same
// projected points as one QPainterPath with the track's pen into an image of
// the view's size. Goals: building the whole track point by point and
// painting it once costs at most 1.5 baselines; one more point with its paint
// at most 0.05.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "outside/marrowin/include/marrowin.h"
#include "tests/fixtures/demo_recordings/demo_track.h"
#include "bench/support/run_benchmarks.h"

namespace {

constexpr int kPoints = 100000;
constexpr int kZoom = 16;
const QSize kViewSize(800, 600);

struct LoopPosition {
    double longitude, latitude;
};

// kPoints positions round the demo loop, several laps with a slow drift so
// no two coincide.
const std::vector<LoopPosition>& LoopPositions() {
    static const std::vector<LoopPosition> positions = [] {
        std::vector<LoopPosition> all;
        all.reserve(kPoints);
        const double metresPerDegree = 111320.0;
        const double cosine = std::cos(demo::kLoopCentreLatitude * std::numbers::pi / 180);
        for (int i = 0; i < kPoints; ++i) {
            const double angle = i * 2 * std::numbers::pi / 3600;
            const double radius = demo::kLoopRadiusMetres * (0.9 + 0.1 * i / kPoints);
            all.push_back({demo::kLoopCentreLongitude + radius * std::cos(angle) / (metresPerDegree * cosine),
                           demo::kLoopCentreLatitude + radius * std::sin(angle) / metresPerDegree});
        }
        return all;
    }();
    return positions;
}

std::wstring Degrees(double value) { return std::to_wstring(value); }

// Web Mercator pixels of the view centred on the loop.
QPointF Project(const LoopPosition& p) {
    auto world = [](double lon, double lat) {
        const double scale = 256.0 * std::pow(2.0, kZoom);
        const double phi = lat * std::numbers::pi / 180;
        return QPointF((lon + 180) / 360 * scale,
                       (1 - std::log(std::tan(phi) + 1 / std::cos(phi)) / std::numbers::pi) / 2 * scale);
    };
    return world(p.longitude, p.latitude) - world(demo::kLoopCentreLongitude, demo::kLoopCentreLatitude) +
           QPointF(kViewSize.width() / 2.0, kViewSize.height() / 2.0);
}

// A host with a map centred on the loop, initialised and torn down per run.
class TrackMap {
public:
    TrackMap() {
        host_.resize(kViewSize);
        MAP_Initialize();
        MAP_InitMap(1, &host_, kZoom, Degrees(demo::kLoopCentreLongitude).c_str(),
                    Degrees(demo::kLoopCentreLatitude).c_str(), 0, L"default", 1, L"0,1,3", &map_, 1);
        MAP_TKInsertTrack(map_, &track_);
        texts_.reserve(kPoints);
        for (const LoopPosition& p : LoopPositions()) texts_.push_back({Degrees(p.longitude), Degrees(p.latitude)});
    }
    ~TrackMap() { MAP_UnInitialize(); }

    void PushAndDraw(int i) {
        MAP_TKPushPoint(track_, texts_[i].first.c_str(), texts_[i].second.c_str());
        MAP_TKDrawPoint(track_);
    }
    void Paint() { host_.render(&image_); }

private:
    QWidget host_;
    QImage image_{kViewSize, QImage::Format_ARGB32_Premultiplied};
    int map_ = 0;
    int track_ = 0;
    std::vector<std::pair<std::wstring, std::wstring>> texts_;
};

void BM_QPainterPathDraw(benchmark::State& state) {
    std::vector<QPointF> projected;
    for (const LoopPosition& p : LoopPositions()) projected.push_back(Project(p));
    QImage image(kViewSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainterPath path;
        path.moveTo(projected.front());
        for (size_t i = 1; i < projected.size(); ++i) path.lineTo(projected[i]);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0x1f, 0x5f, 0xd0), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(path);
    }
}
BENCHMARK(BM_QPainterPathDraw)->Unit(benchmark::kMillisecond);

void BM_TrackPushAndPaint(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto map = std::make_unique<TrackMap>();
        state.ResumeTiming();
        for (int i = 0; i < kPoints; ++i) map->PushAndDraw(i);
        map->Paint();
        state.PauseTiming();
        map.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TrackPushAndPaint)->Unit(benchmark::kMillisecond);

void BM_TrackOnePointMore(benchmark::State& state) {
    TrackMap map;
    for (int i = 0; i + 1 < kPoints; ++i) map.PushAndDraw(i);
    map.Paint();
    for (auto _ : state) {
        map.PushAndDraw(kPoints - 1);
        map.Paint();
    }
}
BENCHMARK(BM_TrackOnePointMore)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return benchsupport::RunBenchmarks(argc, argv);
}
