/*
 * Collects acceleration samples in one series per axis and plots them over the visible part of the
 * day. Samples keep raw timestamps, so the file time in force at drawing decides where they land.
 * The visible range reaches the plot through SetXRange, from the file's own length or from the
 * window when the view moves. The grid is drawn at once, the lines after SetFileLength has given a
 * positive length.
 */
#include "views/curves/sensor_curve.h"

#include "foundation/drawing_helpers.h"
#include "platform/gui/dc.h"
#include "texts/telemetry_texts.h"

namespace {

// X blue, Y red, Z green.
constexpr COLORREF kSensorAxisColours[3] = {0xE61414, 0x201AEB, 0x327C1C};

}  // namespace

CWndSensor::CWndSensor(QWidget* parent) : CWndCurveBase(parent), font_(CreateIconTitleFont(12, 700)) {}

void CWndSensor::AddSample(uint64_t timestamp, const ZIDERO_SENSOR_INFO& record) {
    // The shared record declares the axes unsigned; they are signed values.
    const auto scale = static_cast<int16_t>(record.sensorScale);
    // Each axis is reduced to a byte here with the record's own scale, so the series hold values
    // that SensorToY can place.
    AddAxisSamples(timestamp, static_cast<int>(ScaleAccelToByte(static_cast<int16_t>(record.sensorX), scale)),
                   static_cast<int>(ScaleAccelToByte(static_cast<int16_t>(record.sensorY), scale)),
                   static_cast<int>(ScaleAccelToByte(static_cast<int16_t>(record.sensorZ), scale)));
}

void CWndSensor::AddAxisSamples(uint64_t timestamp, int x, int y, int z) {
    series_[0].push_back({timestamp, x});
    series_[1].push_back({timestamp, y});
    series_[2].push_back({timestamp, z});
    InvalidatePlot();
}

void CWndSensor::ClearData() {
    // A zero length also holds back the lines of samples added later, until SetFileLength is
    // called again. TrimAfter keeps the length, so new samples show at once.
    fileLengthMs_ = 0;
    for (auto& series : series_) series.clear();
    InvalidatePlot();
}

void CWndSensor::TrimAfter(int) {
    for (auto& series : series_) series.clear();
    InvalidatePlot();
}

void CWndSensor::SetXRange(double min, double max) {
    // An empty or reversed range is refused and the old one kept, because DrawCurves divides by a
    // value derived from the range.
    if (max <= min) return;
    rangeMin_ = min;
    rangeMax_ = max;
}

void CWndSensor::SetFileTime(const ZIDERO_FILE_INFO& info) {
    fileTime_.Set(info);
    RefreshCursorText();
}

void CWndSensor::SetTimeRange(int from, int to) {
    TimeScale().SetLevelForLength(from * 1000.0, to * 1000.0);
    SetXRange(from, to);
    if (from < to) InvalidatePlot();
}

void CWndSensor::UpdateTimeRange() {
    SetTimeRange(fileTime_.startSecond, fileTime_.startSecond + static_cast<int>(fileTime_.lengthMs / 1000));
    ShowFileRange(fileTime_.startSecond);
}

void CWndSensor::OnVisibleRangeChanged(double fromSecond, double toSecond) {
    SetXRange(fromSecond, toSecond);
    InvalidatePlot();
}

int CWndSensor::SensorToY(const RECT& plot, int value) {
    // The plot shows k from 3000 at the bottom to 7000 at the top. Value 127 gives k 4980, so in a
    // plot from 0 to 200 it lands at y 101. Bytes 0 and 255 fall outside the plot, at 350 and
    // -150.
    const int k = static_cast<int>(value * 10000 / 255.0);
    return static_cast<int>(plot.top + (plot.bottom - plot.top) * (7000 - k) / 4000.0);
}

void CWndSensor::DrawCurves(gui::Dc& dc, const RECT& plot, double fromSecond, double toSecond) {
    gui::DcStateGuard restore(dc);
    const int w = plot.right - plot.left;
    const int h = plot.bottom - plot.top;
    dc.SelectPen({gui::PenStyle::Dot, 1, kCurveGridColour});
    dc.SelectFont(font_);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.SetBkMode(gui::TRANSPARENT);
    for (int i = 0; i < 5; ++i) {
        const int y = plot.top + i * (h / 4);
        const int g = axisMax_ - i * ((axisMax_ - axisMin_) / 4);
        const QString label = g >= 1 ? QString::asprintf("+%dG", g) : QString::asprintf("%dG", g);
        const int textHeight = dc.GetTextExtent(label).cy;
        dc.DrawText(label, RECT{plot.left - 42, y - textHeight / 2, plot.left - 2, y - textHeight / 2 + textHeight},
                    gui::DT_SINGLELINE | gui::DT_VCENTER | gui::DT_RIGHT);
        dc.MoveTo(plot.left - 2, y);
        dc.LineTo(plot.right, y);
    }
    if (fileLengthMs_ <= 0) return;
    const double secondsPerPixel = (rangeMax_ - rangeMin_) / w;
    for (int axis = 0; axis < 3; ++axis) {
        if (series_[axis].empty()) continue;
        line_.Clear();
        for (const SensorSample& sample : series_[axis]) {
            const int second = SampleSecond(fileTime_, sample.timestamp);
            if (second < fromSecond) continue;
            // Stopping here relies on each series being in time order.
            if (second > toSecond) break;
            line_.Add(QPoint(static_cast<int>(plot.left + (second - rangeMin_) / secondsPerPixel),
                             SensorToY(plot, sample.value)));
        }
        const std::vector<QPoint>& points = line_.Finish();
        dc.SelectPen({gui::PenStyle::Solid, 1, kSensorAxisColours[axis]});
        dc.Polyline(points.data(), static_cast<int>(points.size()));
    }
}
