/*
 * Holds eight curve painters set up from one table and draws the one whose id is selected, or a
 * chart of event markers. Temperature samples are placed in the day on arrival, so the file time
 * has to be set before them. Events are kept whole and placed when drawn. SetEvents empties the
 * painters too, so it belongs before the samples of a new file group.
 */
#include "views/curves/template_curve.h"

#include <algorithm>
#include <string>

#include "app/setting.h"
#include "foundation/cx_img.h"
#include "foundation/drawing_helpers.h"
#include "platform/gui/dc.h"

namespace {

// The fixed axis of one painter and the one or two curve ids that select it; a 0 fills the second
// place where there is one id.
struct TemplatePainterSetup {
    double yMin, yMax;
    int rows;
    const wchar_t* unit;
    double xMax;
    int curveIds[2];
};

// Painters A..H.
constexpr TemplatePainterSetup kTemplatePainters[CWndCurveTemplate::kPainterCount] = {
    {0, 9, 8, nullptr, 100, {2004, 0}},          {-10, 100, 10, L"\u2103", 86400, {2005, 3001}},
    {0, 400, 5, nullptr, 86400, {3002, 0}},      {0, 10, 5, nullptr, 86400, {4001, 0}},
    {0, 10000, 10, nullptr, 86400, {4002, 0}},   {0, 80, 8, nullptr, 86400, {4003, 0}},
    {0, 5000, 5, nullptr, 86400, {4004, 0}},     {0, 10000, 5, nullptr, 86400, {4005, 0}},
};

int TemplateRowLabel(int painter, int row, const TemplatePainterSetup& setup) {
    if (painter == 0) return row + 1;
    // The range -10 to 100 over ten rows gives steps of 11, so the labels run -10, 1, 12 and on to
    // 89.
    if (painter == 1) return static_cast<int>(11 * row) - 10;
    return static_cast<int>(setup.yMax / setup.rows * row);
}

}  // namespace

int EventMarkerOffset(int k, int height) {
    // The distance from the middle repeats after six events. The step is a twentieth of the height
    // left beside a 22-pixel marker: a plot 222 pixels tall gives 10, so event 5 sits 50 pixels
    // from the middle.
    const int offset = (k % 6) * ((height - 22) / 20);
    return k / 2 == 0 ? -offset : offset;
}

CWndCurveTemplate::CWndCurveTemplate(QWidget* parent) : CWndCurveBase(parent) {
    for (int i = 0; i < kPainterCount; ++i) {
        const TemplatePainterSetup& setup = kTemplatePainters[i];
        CDrawCurve& curve = curves_[i];
        curve.SetYRange(setup.yMin, setup.yMax);
        curve.SetRows(setup.rows);
        for (int row = 0; row < setup.rows; ++row)
            curve.SetYLabel(row, std::to_wstring(TemplateRowLabel(i, row, setup)).c_str());
        curve.SetUnit(setup.unit);
        curve.SetXRange(0, setup.xMax);
    }
}

void CWndCurveTemplate::AddSample(uint64_t timestamp, unsigned value) {
    // The cast restores the sign of a 16-bit value carried in an unsigned: 0xFFF6 becomes -10.
    curves_[kTemperature].InsertPoint(SampleSecond(fileTime_, timestamp), static_cast<int16_t>(value));
    InvalidatePlot();
}

void CWndCurveTemplate::ClearData() {
    // The events stay; they are replaced through SetEvents alone.
    curves_[kTemperature].Clear();
    curves_[kTemperature].SetYRange(-10, 100);
}

void CWndCurveTemplate::TrimAfter(int second) {
    curves_[kTemperature].TrimAfter(second);
    InvalidatePlot();
}

void CWndCurveTemplate::ClearAllCurves() {
    for (CDrawCurve& curve : curves_) curve.Clear();
}

void CWndCurveTemplate::SetEvents(const std::vector<ZIDERO_EVENT_INFO>& events) {
    events_ = events;
    // This drops the temperature points as well, so samples added before this call are lost.
    ClearAllCurves();
    update();
}

void CWndCurveTemplate::SetCurveId(int id) {
    curveId_ = id;
    update();
}

void CWndCurveTemplate::SetFileTime(const ZIDERO_FILE_INFO& info) {
    fileTime_.Set(info);
    RefreshCursorText();
}

void CWndCurveTemplate::SetTimeRange(int from, int to) {
    TimeScale().SetLevelForLength(from * 1000.0, to * 1000.0);
    curves_[kTemperature].SetXRange(from, to);
    if (from < to) InvalidatePlot();
}

void CWndCurveTemplate::UpdateTimeRange() {
    SetTimeRange(fileTime_.startSecond, fileTime_.startSecond + static_cast<int>(fileTime_.lengthMs / 1000));
    ShowFileRange(fileTime_.startSecond);
}

void CWndCurveTemplate::OnVisibleRangeChanged(double fromSecond, double toSecond) {
    curves_[kTemperature].SetXRange(fromSecond, toSecond);
    InvalidatePlot();
}

QString CWndCurveTemplate::FormatCursorText(double second, const POINT*) { return TimeOfDayText(fileTime_, second); }

void CWndCurveTemplate::DrawCurves(gui::Dc& dc, const RECT& plot, double fromSecond, double toSecond) {
    // Every painter gets the visible range, whichever is selected, so the xMax of the table holds
    // only until the first drawing.
    for (CDrawCurve& curve : curves_) curve.SetXRange(fromSecond, toSecond);
    if (curveId_ == 2000 || curveId_ == 2001) return DrawEventsChart(dc, plot, fromSecond, toSecond);
    // An id that matches no painter leaves the plot empty.
    for (int i = 0; i < kPainterCount; ++i) {
        const auto& ids = kTemplatePainters[i].curveIds;
        if (curveId_ == ids[0] || curveId_ == ids[1]) {
            curves_[i].Draw(dc, plot, static_cast<int>(fromSecond), static_cast<int>(toSecond));
            return;
        }
    }
}

void CWndCurveTemplate::DrawEventsChart(gui::Dc& dc, const RECT& plot, double fromSecond, double toSecond) {
    const int h = plot.bottom - plot.top;
    if (plot.right <= plot.left || h <= 0 || fromSecond >= toSecond) return;
    gui::DcStateGuard restore(dc);
    const double rowHeight = h / 9.0;
    // Under 9 pixels of height the size comes to 0; the lines are then drawn without numbers.
    const int fontSize = std::min(static_cast<int>(rowHeight), 12);
    if (fontSize >= 1) dc.SelectFont(CreateIconTitleFont(fontSize, 700));
    dc.SelectPen({gui::PenStyle::Solid, 1, kCurveGridColour});
    dc.SetBkMode(gui::TRANSPARENT);
    // Measured over Latin and Chinese letters: the taller line of the two.
    const int t = dc.GetTextExtent(QStringLiteral("ABC中文")).cy;
    for (int i = 0; i <= 8; ++i) {
        const int y = static_cast<int>(plot.bottom - i * rowHeight);
        if (fontSize >= 1) {
            dc.DrawText(QString::number(i), RECT{plot.left - 40, y + t / 2 - t, plot.left - 2, y + t / 2},
                        gui::DT_SINGLELINE | gui::DT_VCENTER | gui::DT_RIGHT);
        }
        dc.MoveTo(plot.left, y);
        dc.LineTo(plot.right, y);
    }
    // The grid is already painted, so without events, or without the marker image, the chart still
    // shows its axis.
    if (events_.empty()) return;
    CCxImg marker;
    if (!marker.LoadFile(CSetting::GetInstance()->GetThemeFolder() + QStringLiteral("curve/round_point.png"))) return;
    const int middle = (plot.top + plot.bottom) / 2;
    for (int k = 0; k < static_cast<int>(events_.size()); ++k) {
        const SYSTEMTIME& at = events_[k].time;
        // The date is ignored: an event is placed by its time of day alone.
        const int second = at.wHour * 3600 + at.wMinute * 60 + at.wSecond;
        if (second < fromSecond || second > toSecond) continue;
        const int x = ValueToX(plot, second, fromSecond, toSecond);
        // k counts hidden events too, so a marker keeps its height while the view is scrolled or
        // zoomed.
        const int offset = EventMarkerOffset(k, h);
        // The marker's left edge stands at the event's second and its lower edge at the offset:
        // with the middle at 100 and offset 10 it covers y 88 to 110.
        marker.DrawInRect(dc, RECT{x, middle + offset - 22, x + 22, middle + offset});
    }
}
