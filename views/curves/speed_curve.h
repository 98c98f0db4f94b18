// The speed of the playing file against the time of day, on an axis that
// starts at 0..150 and grows when a faster sample arrives. Fed by the main
// window from the status records. User-interface thread only.
#pragma once

#include "views/curves/curve_painters.h"
#include "views/curves/curve_window_base.h"
#include "workspace/base/telemetry_view_seams.h"

class CWndSpeedCurve : public CWndCurveBase, public SpeedCurveSeam {
public:
    explicit CWndSpeedCurve(QWidget* parent = nullptr);

    // `speed` in whole units per hour; a negative one (a damaged record)
    // is plotted as 0.
    void AddSample(uint64_t timestamp, int speed) override;
    void ClearData() override;
    void TrimAfter(int second) override;
    void ShowPlayPosition(int second) override { FollowPlayPosition(second); }
    void ClearPlayRange() override { ClearFileRange(); }
    // 1 miles per hour, anything else km/h.
    void SetSpeedUnit(int unit) override;
    void SetAxis(double min, double max);

    void SetFileTime(const ZIDERO_FILE_INFO& info) override;
    // Seconds of the day at both ends.
    void SetTimeRange(int from, int to);
    void UpdateTimeRange() override;

    void DrawCurves(gui::Dc& dc, const RECT& plot, double fromSecond, double toSecond) override;
    void OnVisibleRangeChanged(double fromSecond, double toSecond) override;
    QString FormatCursorText(double second, const POINT* point) override;

    CDrawCurve& Curve() { return curve_; }
    const CurveFileTime& FileTime() const { return fileTime_; }

private:
    CDrawCurve curve_;
    CurveFileTime fileTime_;
};
