/*
 * Turns samples of input bits into on/off points, stores them lane by lane and draws one page of
 * lanes. Timestamps become seconds of the day through fileTime_, so SetFileTime must run before
 * AddSample and UpdateTimeRange. Zooming or scrolling in the base window reaches the lanes through
 * OnVisibleRangeChanged, and the vertical slider picks the first lane drawn.
 */
#include "views/curves/io_curve.h"

#include <algorithm>
#include <cstring>

#include "app/custom_def.h"
#include "app/record_alarm_lang_mgr.h"
#include "platform/core/codec.h"
#include "ui/pickers/wnd_picker_slider.h"

CWndIO::CWndIO(QWidget* parent) : CWndCurveBase(parent) { NameLanes(); }

void CWndIO::NameLanes() {
    for (int i = 0; i < kMaxLanes; ++i) {
        // Lanes 0 to 15 use codes 1001 to 1016 for the name handed to the customisation lookup as
        // its fallback.
        const QString fallback = CRecordAlarmLangMgr::Instance().GetName(static_cast<AlarmTypeCode>(1001 + i));
        lanes_[i].SetName(CCustomDef::GetInstance()->GetIoName(i, fallback));
    }
}

void CWndIO::AddSample(uint64_t timestamp, unsigned bits, int value) {
    const auto second = static_cast<unsigned>(SampleSecond(fileTime_, timestamp));
    // Each sample adds a point to all eight lanes, off as well as on: bits 5 switches lanes 0 and
    // 2 on and the other six off.
    for (int i = 0; i < 8; ++i) lanes_[i].Add({((bits >> i) & 1u) != 0, second, value});
    Invalidate(ChartRect());
}

void CWndIO::ClearData() {
    for (CDrawPulse& lane : lanes_) lane.Clear();
    Invalidate(ChartRect());
}

void CWndIO::TrimAfter(int second) {
    for (CDrawPulse& lane : lanes_) lane.TrimAfter(static_cast<unsigned>(second));
    Invalidate(ChartRect());
}

void CWndIO::SetIONames(const ZIDERO_IO_NAME& record) {
    const int count = static_cast<int>(record.count);
    if (count < 1) return;
    SetLaneCount(count);
    for (int i = 0; i < std::min(count, kMaxLanes); ++i) {
        const char* name = record.names[i];
        // The length is bounded by the field, since a name may fill it without a terminating zero.
        const std::wstring decoded = core::DecodeDeviceText(std::string_view(name, strnlen(name, sizeof record.names[i])));
        lanes_[i].SetName(CCustomDef::GetInstance()->GetIoName(i, QString::fromStdWString(decoded)));
    }
    VertSlider().SetRange(0, static_cast<int>(1.5 * count));
    // The thumb shows the share of lanes on one page: 12 lanes give two thirds.
    VertSlider().SetThumbRatio(8.0 / count);
    SetShowVertSlider(count > 8);
    InvalidateAll();
}

void CWndIO::SetLaneCount(int count) {
    if (count >= 1 && count <= kMaxLanes) laneCount_ = count;
}

void CWndIO::SetFirstLane(int lane) {
    // Keeps the last page full: with 12 lanes, 8 to a page, a request for 6 becomes 4. With only 5
    // lanes the result is -3, which the next line rejects.
    if (lane + lanesPerPage_ > laneCount_) lane = laneCount_ - lanesPerPage_;
    if (lane < 0 || lane >= laneCount_ || lane == firstLane_) return;
    firstLane_ = lane;
    InvalidateAll();
}

void CWndIO::OnVerticalScroll(int position) { SetFirstLane(position); }

void CWndIO::SetFileTime(const ZIDERO_FILE_INFO& info) {
    fileTime_.Set(info);
    RefreshCursorText();
}

void CWndIO::SetTimeRange(int from, int to) {
    TimeScale().SetLevelForLength(from * 1000.0, to * 1000.0);
    SetCursorTime(fileTime_.startSecond);
    // After the cursor is set, so that the lanes get the range the scale ends up with.
    for (CDrawPulse& lane : lanes_) {
        lane.SetRange(static_cast<unsigned>(static_cast<int>(TimeScale().GetStart())),
                      static_cast<unsigned>(static_cast<int>(TimeScale().GetEnd())));
    }
}

void CWndIO::UpdateTimeRange() {
    // The length is cut to whole seconds: 90500 ms counts as 90.
    SetTimeRange(fileTime_.startSecond, fileTime_.startSecond + static_cast<int>(fileTime_.lengthMs / 1000));
    ShowFileRange(fileTime_.startSecond);
}

void CWndIO::OnVisibleRangeChanged(double fromSecond, double toSecond) {
    // The step through int cuts the fraction and keeps a negative second defined; converting a
    // negative double straight to unsigned is not.
    for (CDrawPulse& lane : lanes_)
        lane.SetRange(static_cast<unsigned>(static_cast<int>(fromSecond)), static_cast<unsigned>(static_cast<int>(toSecond)));
}

QString CWndIO::FormatCursorText(double second, const POINT*) { return TimeOfDayText(fileTime_, second); }

void CWndIO::DrawCurves(gui::Dc& dc, const RECT& plot, double fromSecond, double toSecond) {
    if (laneCount_ == 0) return;
    // A lane's height depends on the page size, not on the lanes present, so 5 lanes leave the
    // lower three eighths empty. A plot 148 high gives 18.5 pixels each.
    const double laneHeight = double(plot.bottom - plot.top) / lanesPerPage_;
    const int end = std::min(firstLane_ + lanesPerPage_, laneCount_);
    for (int j = 0, i = firstLane_; j < lanesPerPage_ && i < end; ++j, ++i) {
        const int top = static_cast<int>(plot.top + laneHeight * j);
        const int bottom = static_cast<int>(top + laneHeight);
        lanes_[i].Draw(dc, RECT{plot.left, top, plot.right, bottom}, static_cast<int>(fromSecond),
                       static_cast<int>(toSecond));
    }
}
