/*
 * Spreads found recordings over a summary lane and one lane per channel, and turns a point on the
 * time axis back into a wall-clock time for the cursor text and for play requests. BuildSpans
 * works from the list SetFileList left, so the list must be set before it runs. It also takes the
 * day from the first entry, and DayTimeAt counts from that day's midnight. Painting asks for the
 * lane count under the lock that guards the list and the day, since the filling may run on another
 * thread.
 */
#include "views/wnd_channel_record.h"

#include <algorithm>
#include <bit>
#include <string>

#include "app/language.h"
#include "app/record_color_mgr.h"
#include "foundation/drawing_helpers.h"
#include "foundation/helpers/time_helpers.h"
#include "foundation/time_format.h"
#include "platform/core/clock.h"
#include "platform/gui/dc.h"
#include "ui/pickers/wnd_picker_slider.h"

std::atomic<CWndChannelRecord*> CWndChannelRecord::instance_{nullptr};

namespace {

void SetLaneLabel(CDrawColorCell& lane, const QString& text) { lane.SetLabel(text.toStdWString().c_str()); }

// The spans of the sources, summary first, then lane by lane; each list is
// in start order with equal starts in list order, as the lanes keep them.
struct LaneSpans {
    std::vector<ColorCell> summary;
    std::vector<ColorCell> lanes[CWndChannelRecord::kMaxLanes];
};

LaneSpans SpreadSpans(std::vector<LaneSource> sources, int laneCount) {
    // One sort here puts every lane in order, because the loop below only appends.
    std::stable_sort(sources.begin(), sources.end(),
                     [](const LaneSource& a, const LaneSource& b) { return a.startSecond < b.startSecond; });
    const COLORREF normal = CRecordColorMgr::Instance().GetNormalColor();
    // All alarm spans share this one colour, as a source carries a flag and no alarm type.
    const COLORREF alarm = CRecordColorMgr::Instance().GetColor(1001);
    LaneSpans spans;
    spans.summary.reserve(sources.size());
    for (const LaneSource& source : sources) {
        // Whole seconds only: 59,999 ms from second 100 ends at 159, and a group shorter than a
        // second gives a span of no length.
        const ColorCell cell{source.startSecond, source.startSecond + static_cast<int>(source.durationMs / 1000),
                             source.alarm ? alarm : normal};
        spans.summary.push_back(cell);
        // Each round clears the lowest set bit, so only channels present are visited: 0b101 gives
        // lane 0, then lane 2. A channel at or past laneCount shows on the summary lane alone.
        for (uint32_t bits = source.channels; bits != 0; bits &= bits - 1) {
            const int lane = std::countr_zero(bits);
            if (lane < laneCount) spans.lanes[lane].push_back(cell);
        }
    }
    return spans;
}

}  // namespace

LaneSource MakeLaneSource(const ZIDERO_FILE_GROUP& group) {
    LaneSource source;
    // 01:02:03 gives 3723.
    source.startSecond = group.start.wHour * 3600 + group.start.wMinute * 60 + group.start.wSecond;
    source.durationMs = group.durationMs;
    source.alarm = group.alarmFlag != 0;
    const uint32_t count = std::min<uint32_t>(group.count, CWndChannelRecord::kMaxLanes);
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t channel = group.channel[i];
        // A channel listed twice sets the same bit and so gets one span.
        if (channel >= 0 && channel < CWndChannelRecord::kMaxLanes) source.channels |= uint16_t(1u << channel);
    }
    return source;
}

CWndChannelRecord::CWndChannelRecord(QWidget* parent) : CWndCurveBase(parent) {
    GetLocalTime(&day_);
    for (CDrawColorCell& lane : lanes_) lane.SetRange(0, CDrawTimeScale::kDaySeconds);
    summary_.SetRange(0, CDrawTimeScale::kDaySeconds);
    SetLeftMargin(40);
    SetLaneLabel(summary_, CLanguage::GetString(11160));
    for (int i = 0; i < kVisibleLanes; ++i) SetLaneLabel(lanes_[i], QString::number(i + 1));
    instance_ = this;
}

CWndChannelRecord::~CWndChannelRecord() {
    Reset();
    // A failed exchange overwrites its expected value, hence the local copy. The pointer is
    // cleared only while it still names this window, so a window made later stays registered.
    CWndChannelRecord* self = this;
    instance_.compare_exchange_strong(self, nullptr);
}

CWndChannelRecord* CWndChannelRecord::GetInstance() { return instance_.load(); }

void CWndChannelRecord::SetFileList(FoundSlotList list) {
    std::lock_guard<std::mutex> hold(stateLock_);
    list_ = std::move(list);
}

void CWndChannelRecord::SetPlayTarget(MessageTarget target, UINT message, WPARAM wParam) {
    playTarget_ = std::move(target);
    playMessage_ = message;
    playWParam_ = wParam;
    hasPlayTarget_ = true;
}

void CWndChannelRecord::Refresh() {
    for (CDrawColorCell& lane : lanes_) lane.Clear();
    summary_.Clear();
    InvalidateAll();
}

void CWndChannelRecord::Reset() {}

int CWndChannelRecord::BuildSpans() {
    FoundSlotList list;
    int laneCount = 0;
    {
        std::lock_guard<std::mutex> hold(stateLock_);
        // The copy shares ownership, so SetFileList may replace the list while this walk goes on
        // without the lock.
        list = list_;
        laneCount = laneCount_;
    }
    // With nothing found, the day and the lanes stay as they are.
    if (!list || list->empty()) return 0;
    const SYSTEMTIME firstStart = list->front().group.start;
    std::vector<LaneSource> sources;
    sources.reserve(list->size());
    for (const RecordFileEntry& entry : *list) sources.push_back(MakeLaneSource(entry.group));
    {
        // The day is stored before any span is added: a double click needs a span on the summary
        // lane, and by then the day it counts from is set.
        std::lock_guard<std::mutex> hold(stateLock_);
        day_ = firstStart;
    }
    const LaneSpans spans = SpreadSpans(std::move(sources), laneCount);
    summary_.AddCells(spans.summary);
    for (int i = 0; i < kMaxLanes; ++i)
        if (!spans.lanes[i].empty()) lanes_[i].AddCells(spans.lanes[i]);
    return 0;
}

void CWndChannelRecord::SetChannelCount(int count) {
    count = std::clamp(count, 0, kMaxLanes);
    {
        std::lock_guard<std::mutex> hold(stateLock_);
        laneCount_ = count;
    }
    // The margin holds every label as drawn, the summary row's "All" too.
    gui::Dc dc;
    // Widths depend on the selected font, so the labels are measured in the one the lanes draw
    // with; the previous font is put back afterwards.
    const QFont previous = dc.SelectFont(CDrawColorCell::LabelFont());
    const QString channel = CLanguage::GetString(10004);
    int widest = MeasureCString(dc, CLanguage::GetString(11160));
    for (int i = 0; i < count; ++i) {
        const QString label = channel + QString::number(i + 1);
        SetLaneLabel(lanes_[i], label);
        widest = std::max(widest, MeasureCString(dc, label));
    }
    dc.SelectFont(previous);
    SetLeftMargin(widest + 8);
    // A count of 0 would divide by zero; 16 lanes give a thumb of half the track.
    if (count > 0) VertSlider().SetThumbRatio(double(kVisibleLanes) / count);
    VertSlider().SetRange(0, count);
    SetShowVertSlider(count > kVisibleLanes);
    InvalidateAll();
}

int CWndChannelRecord::LaneCount() const {
    std::lock_guard<std::mutex> hold(stateLock_);
    return laneCount_;
}

SYSTEMTIME CWndChannelRecord::Day() const {
    std::lock_guard<std::mutex> hold(stateLock_);
    return day_;
}

void CWndChannelRecord::ScrollToLane(int first) {
    const int count = LaneCount();
    // Keeps the last page full: with 16 lanes, 12 becomes 8. With fewer than 8 lanes the result is
    // negative and the call does nothing.
    if (first + kVisibleLanes > count) first = count - kVisibleLanes;
    if (first < 0 || first >= count) return;
    firstLane_ = first;
    InvalidateAll();
}

void CWndChannelRecord::OnVerticalScroll(int position) {
    const int maximum = VertSlider().GetRangeMax();
    // Close to the end the position jumps to the maximum, which ScrollToLane turns into the last
    // full page.
    if (position + 3 >= maximum) position = maximum;
    ScrollToLane(position);
}

void CWndChannelRecord::DrawCurves(gui::Dc& dc, const RECT& plot, double fromSecond, double toSecond) {
    const int from = static_cast<int>(fromSecond);
    const int to = static_cast<int>(toSecond);
    const int lastLane = std::min(firstLane_ + kVisibleLanes, LaneCount());
    // One row more than the visible lanes, for the summary. The height is cut to whole pixels: a
    // plot 200 high gives nine rows of 22 and leaves 2 pixels at the bottom.
    const double rowHeight = double(plot.bottom - plot.top) / (kVisibleLanes + 1);
    const int step = static_cast<int>(rowHeight);

    const RECT summaryRow{plot.left, plot.top, plot.right, plot.top + step};
    FillRectColor(dc, summaryRow, kSummaryRowColour);
    summary_.Draw(dc, summaryRow.left, summaryRow.top, summaryRow.right, summaryRow.bottom, from, to);
    int y = plot.top + step;
    for (int i = firstLane_; i < lastLane; ++i) {
        const RECT row{plot.left, y, plot.right, y + step};
        // The colour follows the lane's number, not its place on screen, so a lane keeps its
        // colour when scrolled.
        FillRectColor(dc, row, i % 2 ? kOddRowColour : kEvenRowColour);
        lanes_[i].Draw(dc, row.left, row.top, row.right, row.bottom, from, to);
        y = row.bottom;
    }
}

void CWndChannelRecord::OnVisibleRangeChanged(double fromSecond, double toSecond) {
    for (CDrawColorCell& lane : lanes_) lane.SetRange(fromSecond, toSecond);
    summary_.SetRange(fromSecond, toSecond);
    InvalidatePlot();
}

SYSTEMTIME CWndChannelRecord::DayTimeAt(int64_t seconds) const {
    // Day returns a copy, so clearing the clock fields leaves the stored day alone.
    SYSTEMTIME midnight = Day();
    midnight.wHour = midnight.wMinute = midnight.wSecond = midnight.wMilliseconds = 0;
    SYSTEMTIME at{};
    SystemTimeAddSecondsFt(&at, midnight, seconds);
    return at;
}

QString CWndChannelRecord::FormatCursorText(double second, const POINT*) {
    // Rounds to the nearest second, so 59.6 reads 00:01:00; the double click below cuts the
    // fraction off instead.
    const SYSTEMTIME at = DayTimeAt(static_cast<int64_t>(second + 0.5));
    return QString::asprintf("%02d:%02d:%02d", at.wHour, at.wMinute, at.wSecond);
}

void CWndChannelRecord::OnPlotDoubleClick(double second, const POINT*) {
    if (summary_.IsEmpty() || !hasPlayTarget_) return;
    // The wall-clock time of that second, so a clock-change day plays the
    // hour the lanes show; all 64 bits travel.
    const int64_t t = SystemTimeToTimeT(DayTimeAt(static_cast<int64_t>(second)));
    PostAppMessage(playTarget_, playMessage_, playWParam_, static_cast<LPARAM>(t));
}
