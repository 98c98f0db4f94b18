// The recorder's digital inputs as up to sixteen stacked on/off lanes, eight
// at a time with a vertical slider when there are more. Named from the
// file's input-name record and the customisation file. User-interface
// thread only.
#pragma once

#include "views/curves/curve_painters.h"
#include "views/curves/curve_window_base.h"
#include "workspace/base/telemetry_view_seams.h"

class CWndIO : public CWndCurveBase, public InputCurveSeam {
public:
    static constexpr int kMaxLanes = 16;

    explicit CWndIO(QWidget* parent = nullptr);

    // Lanes 1..8 get bit 0..7 of `bits`.
    void AddSample(uint64_t timestamp, unsigned bits, int value) override;
    void ClearData() override;
    void TrimAfter(int second) override;
    void ShowPlayPosition(int second) override { FollowPlayPosition(second); }
    void ClearPlayRange() override { ClearFileRange(); }
    void SetIONames(const ZIDERO_IO_NAME& record) override;
    void SetLaneCount(int count);
    void SetFirstLane(int lane);

    void SetFileTime(const ZIDERO_FILE_INFO& info) override;
    // Seconds of the day at both ends.
    void SetTimeRange(int from, int to);
    void UpdateTimeRange() override;

    void DrawCurves(gui::Dc& dc, const RECT& plot, double fromSecond, double toSecond) override;
    void OnVisibleRangeChanged(double fromSecond, double toSecond) override;
    QString FormatCursorText(double second, const POINT* point) override;
    void OnVerticalScroll(int position) override;

    CDrawPulse& Lane(int index) { return lanes_[index]; }
    int LaneCount() const { return laneCount_; }
    int FirstLane() const { return firstLane_; }
    const CurveFileTime& FileTime() const { return fileTime_; }

private:
    void NameLanes();

    CDrawPulse lanes_[kMaxLanes];
    int laneCount_ = 8;
    int lanesPerPage_ = 8;
    int firstLane_ = 0;
    CurveFileTime fileTime_;
};
