// The three axes of the acceleration sensor as coloured lines on a fixed
// -2 G..+2 G grid. Samples keep their timestamps and are placed in the day
// when drawn; nothing is drawn until the opened file's length is known.
// User-interface thread only.
#pragma once

#include <QFont>

#include <vector>

#include "views/curves/curve_window_base.h"
#include "workspace/base/telemetry_view_seams.h"
#include "views/curves/curve_painters.h"
#include "views/curves/visible_polyline.h"

struct SensorSample {
    uint64_t timestamp;
    int value;
};

class CWndSensor : public CWndCurveBase, public SensorCurveSeam {
public:
    explicit CWndSensor(QWidget* parent = nullptr);

    void AddSample(uint64_t timestamp, const ZIDERO_SENSOR_INFO& record) override;
    void AddAxisSamples(uint64_t timestamp, int x, int y, int z);
    void ClearData() override;
    // Empties all three series whatever the second.
    void TrimAfter(int second) override;
    void ShowPlayPosition(int second) override { FollowPlayPosition(second); }
    void ClearPlayRange() override { ClearFileRange(); }
    void SetXRange(double min, double max);
    void SetFileLength(int ms) override { fileLengthMs_ = ms; }
    int GetFileLength() const { return fileLengthMs_; }

    void SetFileTime(const ZIDERO_FILE_INFO& info) override;
    // Seconds of the day at both ends.
    void SetTimeRange(int from, int to) override;
    void UpdateTimeRange() override;

    void DrawCurves(gui::Dc& dc, const RECT& plot, double fromSecond, double toSecond) override;
    void OnVisibleRangeChanged(double fromSecond, double toSecond) override;

    // The y of a sensor byte in the plot: 127 (no acceleration) in the middle.
    static int SensorToY(const RECT& plot, int value);

    const std::vector<SensorSample>& Series(int axis) const { return series_[axis]; }
    const CurveFileTime& FileTime() const { return fileTime_; }

private:
    int axisMin_ = -2;
    int axisMax_ = 2;
    QFont font_;
    int fileLengthMs_ = 0;
    std::vector<SensorSample> series_[3];
    CurveFileTime fileTime_;
    double rangeMax_ = CDrawTimeScale::kDaySeconds;
    double rangeMin_ = 0;
    VisiblePolylineBuilder line_;
};
