// A chart that shows one of several prepared curves, chosen by the curve id
// the curve panel's tree sets: the temperature from the status records, an
// event chart marking the file group's events, and six axes that receive no
// data. User-interface thread only.
#pragma once

#include <vector>

#include "views/curves/curve_painters.h"
#include "views/curves/curve_window_base.h"
#include "workspace/base/telemetry_view_seams.h"

// How far event k's marker sits below the middle line (negative: above) in a
// plot `height` pixels tall.
int EventMarkerOffset(int k, int height);

class CWndCurveTemplate : public CWndCurveBase, public TemplateCurveSeam {
public:
    static constexpr int kPainterCount = 8;
    // Painter B, the only one fed: the temperature.
    static constexpr int kTemperature = 1;

    explicit CWndCurveTemplate(QWidget* parent = nullptr);

    // `value` is a signed 16-bit temperature in whole degrees.
    void AddSample(uint64_t timestamp, unsigned value) override;
    void ClearData() override;
    void TrimAfter(int second) override;
    void ShowPlayPosition(int second) override { FollowPlayPosition(second); }
    void ClearPlayRange() override { ClearFileRange(); }
    void SetEvents(const std::vector<ZIDERO_EVENT_INFO>& events) override;
    void SetCurveId(int id);
    int GetCurveId() const { return curveId_; }

    void SetFileTime(const ZIDERO_FILE_INFO& info) override;
    // Seconds of the day at both ends.
    void SetTimeRange(int from, int to);
    void UpdateTimeRange() override;

    void DrawCurves(gui::Dc& dc, const RECT& plot, double fromSecond, double toSecond) override;
    void OnVisibleRangeChanged(double fromSecond, double toSecond) override;
    QString FormatCursorText(double second, const POINT* point) override;

    CDrawCurve& Painter(int index) { return curves_[index]; }
    const std::vector<ZIDERO_EVENT_INFO>& Events() const { return events_; }
    const CurveFileTime& FileTime() const { return fileTime_; }

private:
    void ClearAllCurves();
    void DrawEventsChart(gui::Dc& dc, const RECT& plot, double fromSecond, double toSecond);

    CurveFileTime fileTime_;
    int curveId_ = 2001;
    std::vector<ZIDERO_EVENT_INFO> events_;
    CDrawCurve curves_[kPainterCount];
};
