// The channel lanes on 100,000 found groups of 8 channels over 30 days (one
// in ten an alarm), in the main window's date order:
// - BM_BuildSpans: the thumbnail worker's build (copy under the list lock,
//   spread to the summary and eight lanes, each lane sorted), against
//   BM_StableSortSpans, std::stable_sort of the spans once per filled lane.
//   Goal: at most 1.5 times the baseline.
// - BM_LanesPaint: the nine rows painted into 1920 × 400 pixels at "24H",
//   against BM_FillEveryCell, QPainter::fillRect of every cell in list
//   order into the same rows. Goal: at most 0.3 times the baseline.
#include <benchmark/benchmark.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "app/record_color_mgr.h"
#include "foundation/helpers/time_helpers.h"
#include "platform/gui/dc.h"
#include "views/wnd_channel_record.h"

namespace lanesbench {

constexpr int kChannels = 8;
constexpr int kFilledLanes = kChannels + 1;  // and the summary
constexpr int kPaintWidth = 1920;
constexpr int kPaintHeight = 400;

// Groups in ascending start over 30 days, 1 to 10 minutes long, published
// once per count.
FoundSlotList Groups(size_t count) {
    static FoundSlotList published;
    if (published && published->size() == count) return published;
    std::vector<RecordFileEntry> groups(count, RecordFileEntry{});
    std::mt19937 random(109);
    const SYSTEMTIME first{2024, 6, 6, 1, 0, 0, 0, 0};
    const double step = 30.0 * 86400 / double(count);
    for (size_t i = 0; i < count; ++i) {
        ZIDERO_FILE_GROUP& group = groups[i].group;
        SystemTimeAddSecondsFt(&group.start, first, int64_t(double(i) * step));
        group.durationMs = 60'000 + random() % 540'000;
        group.alarmFlag = random() % 10 == 0 ? 1 : 0;
        group.count = kChannels;
        for (int c = 0; c < kChannels; ++c) group.channel[c] = c;
    }
    published = PublishFoundSlots(std::move(groups));
    return published;
}

// The groups' spans in list order.
std::vector<ColorCell> Spans(const std::vector<RecordFileEntry>& groups) {
    const COLORREF normal = CRecordColorMgr::Instance().GetNormalColor();
    const COLORREF alarm = CRecordColorMgr::Instance().GetColor(1001);
    std::vector<ColorCell> spans;
    spans.reserve(groups.size());
    for (const RecordFileEntry& entry : groups) {
        const LaneSource source = MakeLaneSource(entry.group);
        spans.push_back({source.startSecond, source.startSecond + int(source.durationMs / 1000),
                         source.alarm ? alarm : normal});
    }
    return spans;
}

bool StartsFirst(const ColorCell& a, const ColorCell& b) { return a.start < b.start; }

void BM_BuildSpans(benchmark::State& state) {
    const FoundSlotList groups = Groups(size_t(state.range(0)));
    CWndChannelRecord lanes;
    lanes.SetChannelCount(kChannels);
    lanes.SetFileList(groups);
    for (auto _ : state) {
        state.PauseTiming();
        lanes.Refresh();
        state.ResumeTiming();
        lanes.BuildSpans();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildSpans)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_StableSortSpans(benchmark::State& state) {
    const std::vector<ColorCell> spans = Spans(*Groups(size_t(state.range(0))));
    std::vector<ColorCell> lane;
    for (auto _ : state) {
        for (int i = 0; i < kFilledLanes; ++i) {
            lane = spans;
            std::stable_sort(lane.begin(), lane.end(), StartsFirst);
            benchmark::DoNotOptimize(lane.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StableSortSpans)->Arg(100000)->Unit(benchmark::kMillisecond);

QImage PaintCanvas() {
    QImage image(kPaintWidth, kPaintHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

void BM_LanesPaint(benchmark::State& state) {
    const FoundSlotList groups = Groups(100000);
    CWndChannelRecord lanes;
    lanes.SetChannelCount(kChannels);
    lanes.SetFileList(groups);
    lanes.BuildSpans();
    QImage image = PaintCanvas();
    const RECT plot{0, 0, kPaintWidth, kPaintHeight};
    for (auto _ : state) {
        QPainter painter(&image);
        gui::Dc dc(painter);
        lanes.DrawCurves(dc, plot, 0, 86400);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * kFilledLanes * int64_t(groups->size()));
}
BENCHMARK(BM_LanesPaint)->Unit(benchmark::kMillisecond);

void BM_FillEveryCell(benchmark::State& state) {
    std::vector<ColorCell> cells = Spans(*Groups(100000));
    std::stable_sort(cells.begin(), cells.end(), StartsFirst);
    // The same rows as the lanes: the summary and eight lanes of 400 / 9 pixels.
    const int rowHeight = kPaintHeight / kFilledLanes;
    const double scale = 86400.0 / kPaintWidth;
    std::vector<std::pair<QRect, QColor>> fills;
    for (int row = 0; row < kFilledLanes; ++row)
        for (const ColorCell& cell : cells) {
            const int x1 = int(cell.start / scale);
            const int x2 = std::min(int(cell.end / scale), kPaintWidth);
            fills.emplace_back(QRect(x1, row * rowHeight, x2 - x1, rowHeight),
                               QColor(GetRValue(cell.colour), GetGValue(cell.colour), GetBValue(cell.colour)));
        }
    QImage image = PaintCanvas();
    for (auto _ : state) {
        QPainter painter(&image);
        for (const auto& [rect, colour] : fills) painter.fillRect(rect, colour);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(fills.size()));
}
BENCHMARK(BM_FillEveryCell)->Unit(benchmark::kMillisecond);

}  // namespace lanesbench
