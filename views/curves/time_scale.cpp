/*
 * Keeps a window start_ to end_ inside one day, a zoom level and a cursor second, and paints the
 * ruler for them. Zooming and jumping set the window through Recentre, scrolling moves it through
 * Shift, and SetRange takes an exact window and derives the level. Draw remembers its rectangle,
 * asks Layout for ticks and labels and paints them. The conversions between x and seconds use that
 * remembered rectangle, so they return 0 until the first Draw.
 */
#include "views/curves/time_scale.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "foundation/drawing_helpers.h"
#include "platform/gui/dc.h"

namespace {

// Ordered from the shortest window to the longest, as LevelForSpan returns an index into this
// table. The seconds divide evenly by the major divisions into whole minutes, 360 seconds at 1H
// for example, so hour and minute labels are exact.
constexpr TimeScaleLevel kScaleLevels[CDrawTimeScale::kLevelCount] = {
    {300, 5, 6, L"5M"},      {600, 10, 6, L"10M"},    {1800, 10, 6, L"30M"},
    {3600, 10, 6, L"1H"},    {10800, 9, 10, L"3H"},   {21600, 6, 6, L"6H"},
    {43200, 12, 6, L"12H"},  {86400, 12, 2, L"24H"},
};
constexpr COLORREF kScaleColour = 0x7B7B7B;
constexpr int kMajorTick = 10;
constexpr int kMinorTick = 5;

bool RectIsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace

CDrawTimeScale::CDrawTimeScale() {
    for (int i = 0; i < kLevelCount; ++i) levels_[i] = kScaleLevels[i];
}

void CDrawTimeScale::ZoomIn() {
    if (level_ <= 0) return;
    --level_;
    Recentre();
}

void CDrawTimeScale::ZoomOut() {
    if (level_ >= kLevelCount - 1) return;
    ++level_;
    Recentre();
}

void CDrawTimeScale::JumpTo(int second) {
    // Unlike SetCurrent, which moves the cursor alone, this brings the window along.
    current_ = second;
    Recentre();
}

void CDrawTimeScale::SetCurrentFromX(POINT point) { SetCurrent(static_cast<int>(XToSecond(point.x))); }

QString CDrawTimeScale::GetLevelLabel() const { return QString::fromWCharArray(levels_[level_].label); }

QString CDrawTimeScale::GetCurrentText() const {
    return FormatHourMinuteSecond(static_cast<unsigned>(current_));
}

double CDrawTimeScale::GetLevelFraction() const { return levels_[level_].seconds / double(kDaySeconds); }

void CDrawTimeScale::Recentre() {
    const int span = levels_[level_].seconds;
    // A cursor in the first half span shows the start of the day; otherwise the window begins at
    // the cursor, pulled back where it would pass midnight. At 6H, cursor 10000 gives 0 to 21600,
    // 40000 gives 40000 to 61600, and 80000 gives 64800 to 86400.
    if (current_ < span / 2) {
        start_ = 0;
        end_ = span;
        return;
    }
    start_ = current_;
    end_ = double(current_) + span;
    if (end_ > kDaySeconds) {
        start_ = kDaySeconds - span;
        end_ = kDaySeconds;
    }
}

double CDrawTimeScale::XToSecond(int x) const {
    if (RectIsEmpty(drawn_)) return 0;
    // The result is not limited to the window: an x left of the rectangle gives a second before
    // start_, and SetCurrentFromX stores it as it is.
    return start_ + (x - drawn_.left) * (end_ - start_) / (drawn_.right - drawn_.left);
}

int CDrawTimeScale::CurrentToX() const {
    if (start_ > end_ || RectIsEmpty(drawn_)) return 0;
    return static_cast<int>(drawn_.left + (drawn_.right - drawn_.left) * (current_ - start_) / (end_ - start_));
}

void CDrawTimeScale::Shift(int seconds) {
    const double span = end_ - start_;
    double start = start_ + seconds;
    double end = end_ + seconds;
    // The window keeps its length at both ends of the day: 80000 to 83600 moved by 7200 becomes
    // 82800 to 86400. The small tolerance takes a start that rounding left just above zero as
    // zero.
    if (start < 0.000001) {
        start = 0;
        end = span;
    } else if (end > kDaySeconds) {
        start = kDaySeconds - span;
        end = kDaySeconds;
    }
    if (std::fabs(start - start_) > 0.000001 || std::fabs(end - end_) > 0.000001) {
        start_ = start;
        end_ = end;
    }
}

void CDrawTimeScale::ScrollForward() {
    // The longest level does not scroll. SetRange gives that level to windows over 43200 seconds
    // too.
    if (level_ == kLevelCount - 1) return;
    Shift(static_cast<int>(0.1 * (end_ - start_)));
}

void CDrawTimeScale::ScrollBack() {
    if (level_ == kLevelCount - 1) return;
    Shift(-static_cast<int>(0.1 * (end_ - start_)));
}

// Shift still limits the move, so a second nearer to midnight than the window is long gives a
// window starting at 0.
void CDrawTimeScale::EndAt(int second) { Shift(static_cast<int>(second - end_)); }

bool CDrawTimeScale::AtLimit(bool atStart) const { return atStart ? start_ <= 0 : end_ >= kDaySeconds; }

void CDrawTimeScale::SetRange(double from, double to) {
    // A range outside the day or without length is ignored whole, which keeps end_ - start_
    // positive for the divisions elsewhere.
    if (from < 0 || to > kDaySeconds || from >= to) return;
    start_ = from;
    end_ = to;
    // The exact window stays; the level follows from its length.
    level_ = LevelForSpan(to - from);
}

void CDrawTimeScale::SetLevelForLength(double from, double to) {
    if (!(from < to)) return;
    // The window itself does not move here; the level alone changes.
    level_ = LevelForSpan(static_cast<int>((to - from) / 1000));
}

int CDrawTimeScale::LevelForSpan(double seconds) {
    static constexpr int kBounds[] = {43200, 21600, 10800, 3600, 1800, 600, 300};
    for (int i = 0; i < 7; ++i) {
        // Picks the shortest level that covers the span: exactly 3600 seconds gives level 3, 1H,
        // while 4000 gives level 4, 3H.
        if (seconds > kBounds[i]) return 7 - i;
    }
    return 0;
}

int CDrawTimeScale::GetTickStep() const { return levels_[level_].seconds / levels_[level_].majorDivisions; }

int CDrawTimeScale::CountFirstTick(double start, double end, int step) {
    int i = static_cast<int>(start);
    while (i <= end && i % step != 0) ++i;
    return i;
}

int CDrawTimeScale::FirstTickSecond(double start, double end, int step) {
    // Reaches the same second as CountFirstTick without walking. From 1000 with step 1200 it is
    // 1200; for 130 to 170 with step 60, the multiple 180 lies outside and the result is 171. The
    // start must not be negative, as the remainder would be negative too.
    const int first = static_cast<int>(start);
    const int remainder = first % step;
    const int multiple = remainder == 0 ? first : first + step - remainder;
    // No multiple inside: the walk stops at the first whole second past the end.
    return multiple <= end ? multiple : static_cast<int>(std::floor(end)) + 1;
}

double CDrawTimeScale::SecondToX(const RECT& rect, double second) const {
    return rect.left + (rect.right - rect.left) * (second - start_) / (end_ - start_);
}

double CDrawTimeScale::FirstTickIn(const RECT& rect, int* second, double* pixelsPerStep, int* step) const {
    const int tickStep = GetTickStep();
    const int first = FirstTickSecond(start_, end_, tickStep);
    const double x = SecondToX(rect, first);
    if (second) *second = first;
    if (step) *step = tickStep;
    // Seconds map to x in a straight line, so a third of the distance over three steps is the
    // width of one.
    if (pixelsPerStep) *pixelsPerStep = (SecondToX(rect, first + 3.0 * tickStep) - x) / 3;
    return x;
}

double CDrawTimeScale::GetFirstTick(int* second, double* pixelsPerStep, int* step) const {
    return FirstTickIn(drawn_, second, pixelsPerStep, step);
}

TimeScaleLayout CDrawTimeScale::Layout(const RECT& r,
                                       const std::function<int(const QString&)>& textWidth) const {
    TimeScaleLayout layout;
    layout.rect = r;
    const TimeScaleLevel& level = levels_[level_];
    if (level.majorDivisions <= 0) return layout;
    // At 1H a ruler 600 pixels wide has a major tick every 60 pixels, standing for 360 seconds,
    // and a minor one every 10.
    const double majorPx = double(r.right - r.left) / level.majorDivisions;
    const double minorPx = majorPx / level.minorDivisions;
    const int labelTop = r.top - 8;
    const int labelBottom = r.bottom - 10;
    int firstSecond = 0;
    int step = 0;
    const int x0 = static_cast<int>(FirstTickIn(r, &firstSecond, nullptr, &step));

    const ScaleLabel* lastLabel = nullptr;
    std::optional<RECT> firstBox;
    bool stopped = false;
    for (int c = 0; c <= level.majorDivisions && !stopped; ++c) {
        const double x = x0 + c * majorPx;
        if (x > r.right) break;
        const int xi = static_cast<int>(x);
        layout.ticks.push_back({xi, kMajorTick});
        const QString text = FormatHourMinute(double(firstSecond) + double(c) * step);
        // A label that would reach past the scale's right end ends there.
        const int left = std::min(xi - 20, r.right - textWidth(text));
        const RECT box{left, labelTop, std::max(static_cast<int>(xi + majorPx - 20), left + textWidth(text)),
                       labelBottom};
        layout.labels.push_back({text, box, gui::DT_SINGLELINE | gui::DT_BOTTOM});
        if (!firstBox) firstBox = box;
        // A major tick at the last division closes the ruler, so no minor ticks follow it.
        if (c >= level.majorDivisions) continue;
        for (int k = 1; k < level.minorDivisions; ++k) {
            const double minorX = x + k * minorPx;
            if (minorX > r.right) {
                // Leaving the inner loop is not enough; the flag ends the major ticks as well.
                stopped = true;
                break;
            }
            layout.ticks.push_back({static_cast<int>(minorX), kMinorTick});
        }
    }
    if (!layout.labels.empty()) lastLabel = &layout.labels.back();
    // The loop above starts at the first major tick, so the minor ticks to its left are filled in
    // backwards to the edge.
    for (int k = 1; k < level.minorDivisions; ++k) {
        const double minorX = x0 - k * minorPx;
        if (minorX < r.left) break;
        layout.ticks.push_back({static_cast<int>(minorX), kMinorTick});
    }
    if (!firstBox) return layout;

    // Box and width are copied before more labels are added, because push_back can move the
    // vector's contents and leave lastLabel dangling.
    const RECT last = lastLabel->box;
    const int lastWidth = textWidth(lastLabel->text);
    if (firstBox->left > r.left) {
        layout.ticks.push_back({r.left, kMajorTick});
        // The start's label lies left of the ruler, ending at its edge. It is added when the first
        // label begins more than 3 pixels in; closer than that, the tick stands alone.
        if (firstBox->left > r.left + 3) {
            layout.labels.push_back({FormatHourMinute(start_), RECT{r.left - 40, labelTop, r.left, labelBottom},
                                     gui::DT_SINGLELINE | gui::DT_BOTTOM | gui::DT_RIGHT});
        }
    }
    // The end gets its own tick when more than 9 pixels are free after the last label's text.
    if (r.right - last.left - lastWidth > 9) {
        layout.ticks.push_back({r.right, kMajorTick});
        // The end's label ends at the scale's right end too; where that
        // brings it onto the last label, the tick stands alone.
        const QString text = FormatHourMinute(end_ + 59);
        const int left = std::min(r.right - 10, r.right - textWidth(text));
        if (left >= last.left + lastWidth + 4)
            layout.labels.push_back({text, RECT{left, labelTop, r.right + 50, labelBottom},
                                     gui::DT_SINGLELINE | gui::DT_BOTTOM});
    }
    return layout;
}

void CDrawTimeScale::Draw(gui::Dc& dc, const RECT& rect) {
    RECT r = rect;
    r.right -= 1;
    // Returning before drawn_ is set keeps the conversions on the last rectangle that had an area.
    if (RectIsEmpty(r)) return;
    drawn_ = r;
    gui::DcStateGuard restore(dc);
    dc.SelectPen({gui::PenStyle::Solid, 1, kScaleColour});
    dc.SelectFont(CreateIconTitleFont(12, 400));
    const TimeScaleLayout layout = Layout(r, [&dc](const QString& text) { return dc.GetTextExtent(text).cx; });
    dc.MoveTo(r.left, r.bottom);
    dc.LineTo(r.right, r.bottom);
    for (const ScaleTick& tick : layout.ticks) {
        dc.MoveTo(tick.x, r.bottom);
        dc.LineTo(tick.x, r.bottom - tick.height);
    }
    for (const ScaleLabel& label : layout.labels) dc.DrawText(label.text, label.box, label.flags);
}

QString CDrawTimeScale::FormatHourMinute(double second) {
    // Rounds to the nearest second first, so a start of 3599.9999 left by the arithmetic reads
    // 01:00 and not 00:59.
    const int s = static_cast<int>(second + 0.5);
    return QString::asprintf("%02d:%02d", s / 3600, (s % 3600) / 60);
}

QString CDrawTimeScale::FormatHourMinuteSecond(unsigned second) {
    return QString::asprintf("%02d:%02d:%02d", second / 3600, (second % 3600) / 60, second % 60);
}
