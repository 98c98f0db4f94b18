/*
 * Plots speed samples through one curve painter whose vertical axis adapts to the values.
 * AddSample turns the timestamp into a second of the day on arrival, so SetFileTime has to come
 * before the samples it applies to. Range changes go to the painter and to the time scale, which
 * picks the matching zoom level.
 */
#include "views/curves/speed_curve.h"

#include <string>

CWndSpeedCurve::CWndSpeedCurve(QWidget* parent) : CWndCurveBase(parent) {
    curve_.SetUnit(L"km/h");
    curve_.SetRows(5);
    curve_.SetYRange(0, 150);
    for (int row = 0; row < 5; ++row) curve_.SetYLabel(row, std::to_wstring(row * 30).c_str());
}

void CWndSpeedCurve::AddSample(uint64_t timestamp, int speed) {
    const unsigned value = speed < 0 ? 0u : static_cast<unsigned>(speed);
    const int second = SampleSecond(fileTime_, timestamp);
    // An empty curve sets the axis again even for a slow sample, which also renews the labels that
    // ClearData leaves alone.
    if (value > static_cast<unsigned>(curve_.GetYMax()) || curve_.GetPointCount() == 0) {
        const unsigned max = value + 150 - value / 150;
        curve_.SetYRange(0, max);
        SetAxis(0, max);
        // The labels change with the axis, so redrawing the plot alone would leave old numbers
        // beside it.
        InvalidateAll();
    }
    curve_.AddPoint({second, static_cast<int>(value)});
    InvalidatePlot();
}

void CWndSpeedCurve::ClearData() {
    curve_.Clear();
    curve_.SetYRange(0, 150);
}

void CWndSpeedCurve::TrimAfter(int second) {
    curve_.TrimAfter(second);
    InvalidatePlot();
}

void CWndSpeedCurve::SetSpeedUnit(int unit) {
    curve_.SetUnit(unit == 1 ? L"mph" : L"km/h");
    Invalidate(curve_.GetUnitRect());
}

void CWndSpeedCurve::SetAxis(double min, double max) {
    curve_.SetYRange(min, max);
    // An empty range keeps the old labels. For 0 to 300 the rows read 0, 60, 120, 180 and 240; the
    // top value itself has no label.
    if (!(min < max)) return;
    for (int row = 0; row < 5; ++row)
        curve_.SetYLabel(row, std::to_wstring(static_cast<int>(row * (max - min) / 5)).c_str());
}

void CWndSpeedCurve::SetFileTime(const ZIDERO_FILE_INFO& info) {
    fileTime_.Set(info);
    RefreshCursorText();
}

void CWndSpeedCurve::SetTimeRange(int from, int to) {
    TimeScale().SetLevelForLength(from * 1000.0, to * 1000.0);
    curve_.SetXRange(from, to);
    if (from < to) InvalidatePlot();
}

void CWndSpeedCurve::UpdateTimeRange() {
    SetTimeRange(fileTime_.startSecond, fileTime_.startSecond + static_cast<int>(fileTime_.lengthMs / 1000));
    ShowFileRange(fileTime_.startSecond);
}

void CWndSpeedCurve::DrawCurves(gui::Dc& dc, const RECT& plot, double fromSecond, double toSecond) {
    curve_.Draw(dc, plot, static_cast<int>(fromSecond), static_cast<int>(toSecond));
}

void CWndSpeedCurve::OnVisibleRangeChanged(double fromSecond, double toSecond) {
    curve_.SetXRange(fromSecond, toSecond);
    InvalidatePlot();
}

QString CWndSpeedCurve::FormatCursorText(double second, const POINT*) { return TimeOfDayText(fileTime_, second); }
