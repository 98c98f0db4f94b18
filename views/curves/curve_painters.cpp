/*
 * Draws telemetry series as lines on a device context, mapping seconds to x and values or on/off
 * states to y. Samples are appended as they come, and inOrder_ records whether their seconds ever
 * went down; Draw uses it to choose between a binary search and a scan from the start. Points in
 * the asked range go through line_, a builder kept as a member, and the polyline it returns is
 * stroked before the marker goes on top.
 */
#include "views/curves/curve_painters.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "foundation/code_page.h"
#include "foundation/drawing_helpers.h"
#include "platform/gui/dc.h"

void DrawCurveMarker(gui::Dc& dc, QPoint point) {
    gui::DcStateGuard restore(dc);
    dc.SelectPen({gui::PenStyle::Solid, 1, kCurveSignalColour});
    dc.SelectBrush({false, kCurveMarkerColour});
    dc.RoundRect(RECT{point.x() - 4, point.y() - 4, point.x() + 4, point.y() + 4}, 6, 6);
}

void CDrawCurve::SetXRange(double min, double max) {
    // An empty or reversed range is dropped and the old one stays: Draw divides by a scale made
    // from max - min.
    if (max <= min) return;
    xMin_ = min;
    xMax_ = max;
}

void CDrawCurve::SetYRange(double min, double max) {
    if (max <= min) return;
    yMin_ = min;
    yMax_ = max;
}

// Only the point list is under the lock; ranges, labels and unit are set without it, so they must
// not change while another thread draws.
void CDrawCurve::SetYLabel(int row, const wchar_t* text) {
    if (text) labels_[row] = QString::fromWCharArray(text);
}

QString CDrawCurve::GetYLabel(int row) const {
    const auto found = labels_.find(row);
    return found == labels_.end() ? QString() : found->second;
}

void CDrawCurve::SetUnit(const wchar_t* text) {
    if (text) unit_ = QString::fromWCharArray(text);
}

void CDrawCurve::AddPoint(CurvePoint point) {
    CAutoLock hold(&lock_);
    // Equal seconds count as ordered. Once false, the flag stays false until Clear resets it or
    // TrimAfter works it out again.
    if (!points_.empty() && point.second < points_.back().second) inOrder_ = false;
    points_.push_back(point);
}

int CDrawCurve::GetPointCount() {
    CAutoLock hold(&lock_);
    return static_cast<int>(points_.size());
}

std::vector<CurvePoint> CDrawCurve::Points() {
    CAutoLock hold(&lock_);
    return points_;
}

void CDrawCurve::InsertPoint(int second, int value) {
    CAutoLock hold(&lock_);
    // The new point goes before the first later one, hence behind points of the same second; an
    // ordered list stays ordered, so inOrder_ needs no change.
    const auto later = std::find_if(points_.begin(), points_.end(),
                                    [second](const CurvePoint& p) { return p.second > second; });
    points_.insert(later, CurvePoint{second, value});
}

void CDrawCurve::Clear() {
    CAutoLock hold(&lock_);
    points_.clear();
    inOrder_ = true;
}

void CDrawCurve::TrimAfter(int second) {
    CAutoLock hold(&lock_);
    std::erase_if(points_, [second](const CurvePoint& p) { return p.second > second; });
    // Dropping late points can restore the order: 10, 50, 20 cut after 30 leaves 10, 20, and Draw
    // may search again.
    inOrder_ = std::is_sorted(points_.begin(), points_.end(),
                              [](const CurvePoint& a, const CurvePoint& b) { return a.second < b.second; });
}

void CDrawCurve::Draw(gui::Dc& dc, const RECT& r, int from, int to) {
    CAutoLock hold(&lock_);
    gui::DcStateGuard restore(dc);
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    const int rowHeight = rows_ > 0 ? h / rows_ : 0;
    const int fontSize = std::min(rowHeight, 12);
    // Qt refuses a font below one pixel: no text then.
    const bool withText = fontSize >= 1;
    dc.SelectPen({gui::PenStyle::Solid, 1, kCurveGridColour});
    if (withText) dc.SelectFont(CreateIconTitleFont(fontSize, 700));

    dc.MoveTo(r.left, r.bottom);
    dc.LineTo(r.left, r.top);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.SetBkMode(gui::TRANSPARENT);
    for (int i = 0; i < rows_; ++i) {
        // Row 0 is the bottom edge. Multiplying before dividing keeps rounding from adding up:
        // height 103 in 5 rows gives offsets 0, 20, 41, 61 and 82.
        const int y = r.bottom - i * h / rows_;
        dc.MoveTo(r.left, y);
        dc.LineTo(r.right, y);
        const auto label = labels_.find(i);
        if (withText && label != labels_.end()) {
            dc.DrawText(label->second, RECT{r.left - 42, y - rowHeight, r.left - 2, y},
                        gui::DT_SINGLELINE | gui::DT_BOTTOM | gui::DT_RIGHT);
        }
    }
    if (!unit_.isEmpty()) {
        // Above the plot's top line: the top row's value label ends on the
        // row below it.
        unitRect_ = RECT{r.left - 40, r.top - 20, r.left, r.top};
        if (withText) dc.DrawText(unit_, unitRect_, gui::DT_SINGLELINE | gui::DT_BOTTOM | gui::DT_RIGHT);
    }

    // A plot without width or height has no place for a point.
    if (w <= 0 || h <= 0) return;
    const int first = from == -1 ? static_cast<int>(xMin_) : from;
    const int last = to == -1 ? static_cast<int>(xMax_) : to;
    const double secondsPerPixel = (xMax_ - xMin_) / w;
    const double valuesPerPixel = (yMax_ - yMin_) / h;
    auto point = points_.begin();
    if (inOrder_) {
        // The search needs ordered seconds; otherwise the loop starts at the first point and skips
        // those before the range one by one.
        point = std::lower_bound(points_.begin(), points_.end(), first,
                                 [](const CurvePoint& p, int second) { return p.second < second; });
    }
    const auto mapX = [&](int64_t second) { return static_cast<int>(r.left + (second - xMin_) / secondsPerPixel); };
    // In time order the x only grows: a column's x holds until the first
    // second that maps past it, found once per column. Neighbouring values
    // often repeat, so the last y is kept too.
    int columnX = 0;
    int64_t columnEnd = INT64_MIN;
    int lastValue = 0;
    int lastY = 0;
    bool haveY = false;
    line_.Clear();
    for (; point != points_.end(); ++point) {
        if (point->second < first) continue;
        if (point->second > last) break;
        int x;
        if (inOrder_ && point->second < columnEnd) {
            x = columnX;
        } else {
            x = mapX(point->second);
            if (inOrder_) {
                columnX = x;
                // A first guess at the next column's start, which the loops below correct for
                // rounding. With 100 seconds per pixel from 0 and r.left at 50, second 250 maps to
                // 52 and the column ends at 300, so 251 to 299 reuse 52.
                auto end = static_cast<int64_t>(std::ceil(xMin_ + (x + 1 - r.left) * secondsPerPixel));
                while (end > point->second + 1 && mapX(end - 1) > x) --end;
                while (mapX(end) <= x) ++end;
                columnEnd = end;
            }
        }
        if (!haveY || point->value != lastValue) {
            // yMin_ lies on the bottom edge and larger values go up: bottom 220, height 200 and
            // range 0..100 put 25 at 220 - 50 = 170. Values outside the range are not clamped.
            lastY = static_cast<int>(r.bottom - (point->value - yMin_) / valuesPerPixel);
            lastValue = point->value;
            haveY = true;
        }
        line_.Add(QPoint(x, lastY));
    }
    if (line_.Empty()) return;
    // Copied before Finish is called, so the marker does not depend on what that does to the
    // builder.
    const QPoint marker = line_.Last();
    const std::vector<QPoint>& drawn = line_.Finish();
    dc.SelectPen({gui::PenStyle::Solid, 1, kCurveSignalColour});
    dc.Polyline(drawn.data(), static_cast<int>(drawn.size()));
    DrawCurveMarker(dc, marker);
}

void CDrawPulse::SetRange(unsigned min, unsigned max) {
    if (min >= max) return;
    min_ = min;
    max_ = max;
}

// There is no lock here, unlike CDrawCurve: samples must be changed and drawn on one thread.
void CDrawPulse::Add(const PulseSample& sample) {
    if (!samples_.empty() && sample.second < samples_.back().second) inOrder_ = false;
    samples_.push_back(sample);
}

void CDrawPulse::Clear() {
    samples_.clear();
    inOrder_ = true;
}

void CDrawPulse::TrimAfter(unsigned second) {
    std::erase_if(samples_, [second](const PulseSample& s) { return s.second > second; });
    inOrder_ = std::is_sorted(samples_.begin(), samples_.end(),
                              [](const PulseSample& a, const PulseSample& b) { return a.second < b.second; });
}

void CDrawPulse::SetName(const wchar_t* text) {
    if (text) name_ = QString::fromWCharArray(text);
}

void CDrawPulse::SetNameAnsi(const char* text) {
    if (!text) return;
    wchar_t wide[260] = {};
    // The buffer starts zeroed, so a conversion that writes nothing sets an empty name.
    AnsiToWideBuf(text, wide, 260);
    SetName(wide);
}

void CDrawPulse::Draw(gui::Dc& dc, const RECT& r, int from, int to) {
    if (min_ >= max_ || r.left >= r.right || r.top >= r.bottom) return;
    gui::DcStateGuard restore(dc);
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    const int fontSize = std::min(h - 2, 9);
    const int y0 = (r.top + r.bottom) / 2;
    dc.SelectPen({gui::PenStyle::Dot, 1, kCurveGridColour});
    dc.MoveTo(r.left, y0);
    dc.LineTo(r.right, y0);
    dc.SelectPen({gui::PenStyle::Solid, 1, kCurveGridColour});
    if (!name_.isEmpty() && fontSize >= 1) {
        dc.SelectFont(CreateIconTitleFont(fontSize, 400));
        dc.SetBkMode(gui::TRANSPARENT);
        dc.DrawText(name_, RECT{r.left - 66, r.top, r.left - 2, r.bottom},
                    gui::DT_SINGLELINE | gui::DT_VCENTER | gui::DT_RIGHT);
    }
    if (samples_.empty()) return;

    // A lane 30 high gives 9, so the wave runs between y0 - 9 for on and y0 + 9 for off.
    const int amplitude = static_cast<int>(0.33 * h);
    // Seconds before the range's start map left of the lane, not wrapped.
    const int64_t first = from == -1 ? int64_t(min_) : int64_t(from);
    // Signed 64-bit bounds hold unsigned seconds and negative arguments alike, so the comparisons
    // do not wrap.
    const int64_t last = to == -1 ? int64_t(max_) : int64_t(to);
    const double secondsPerPixel = double(max_ - min_) / w;
    auto sample = samples_.begin();
    if (inOrder_) {
        sample = std::lower_bound(samples_.begin(), samples_.end(), first,
                                  [](const PulseSample& s, int64_t second) { return int64_t(s.second) < second; });
    }
    line_.Clear();
    bool started = false;
    bool wasOn = false;
    int previousX = 0;
    for (; sample != samples_.end(); ++sample) {
        if (int64_t(sample->second) < first) continue;
        if (int64_t(sample->second) > last) break;
        const int x = static_cast<int>(r.left + double(int64_t(sample->second) - int64_t(min_)) / secondsPerPixel);
        const int y = sample->on ? y0 - amplitude : y0 + amplitude;
        // A change adds a corner at the previous sample's x on the new level: off at 10 then on at
        // 20 gives (10, off), (10, on), (20, on), which keeps the edge vertical.
        if (started && sample->on != wasOn) line_.Add(QPoint(previousX, y));
        line_.Add(QPoint(x, y));
        started = true;
        wasOn = sample->on;
        previousX = x;
    }
    if (!started) return;
    const QPoint marker = line_.Last();
    const std::vector<QPoint>& drawn = line_.Finish();
    dc.SelectPen({gui::PenStyle::Solid, 1, kCurveSignalColour});
    dc.Polyline(drawn.data(), static_cast<int>(drawn.size()));
    DrawCurveMarker(dc, marker);
}
