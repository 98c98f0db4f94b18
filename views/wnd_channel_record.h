// The channel page's lanes: for the day of the found recordings, one lane
// per camera channel and a summary lane above them, each with a span per
// found file group in the normal or the alarm colour, on the curve windows'
// time axis. A double click asks the owner's target (the video wall) to play
// that time. The main window reaches it through its seam. The thumbnail
// worker fills the lanes (BuildSpans) while the user-interface thread paints:
// each lane has its own lock, the day, the lane count and the list have the
// window's; the list is a published one, read without a lock. Everything
// else runs on the user-interface thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "app/search/found_slot_list.h"
#include "app/search/record_file_entry.h"
#include "platform/gui/app_message.h"
#include "media_source/zidero.h"
#include "ui/skin/draw_color_cell.h"
#include "views/curves/curve_window_base.h"
#include "workspace/base/telemetry_view_seams.h"

// What a lane span takes of one file group.
struct LaneSource {
    int startSecond = 0;  // of the day
    uint32_t durationMs = 0;
    bool alarm = false;
    uint16_t channels = 0;  // bit c: the group holds channel c (0-based)
};

// The group's span facts; channel numbers outside 0..15 and entries past
// `count` (at most 16) are ignored.
LaneSource MakeLaneSource(const ZIDERO_FILE_GROUP& group);

class CWndChannelRecord : public CWndCurveBase, public ChannelLanesSeam {
public:
    static constexpr int kMaxLanes = 16;
    static constexpr int kVisibleLanes = 8;
    static constexpr COLORREF kSummaryRowColour = 0xEAE4DD;
    static constexpr COLORREF kOddRowColour = 0xE3E3E3;
    static constexpr COLORREF kEvenRowColour = 0xFAFAFA;

    explicit CWndChannelRecord(QWidget* parent = nullptr);
    ~CWndChannelRecord() override;

    // The one window, or null. Any thread.
    static CWndChannelRecord* GetInstance();

    // The shown slots; null for none.
    void SetFileList(FoundSlotList list) override;
    // Where a double click posts `message` with `wParam` and the time (64-bit
    // seconds since 1970) as lParam. Without a target nothing is posted.
    void SetPlayTarget(MessageTarget target, UINT message, WPARAM wParam);
    // Empties every lane and repaints.
    void Refresh() override;
    // Nothing to release: kept for the main window's reset call.
    void Reset() override;
    // Thumbnail worker: one span per file group on the summary lane and on
    // the lane of each of its channels below the lane count. The lanes are
    // not emptied first (Refresh does that) and nothing is repainted.
    int BuildSpans() override;
    // Lane count (at most 16), labels, left margin and vertical slider.
    void SetChannelCount(int count) override;
    void ScrollToLane(int first);

    void DrawCurves(gui::Dc& dc, const RECT& plot, double fromSecond, double toSecond) override;
    void OnVisibleRangeChanged(double fromSecond, double toSecond) override;
    // "hh:mm:ss" of the day's wall-clock time at the second, rounded.
    QString FormatCursorText(double second, const POINT* point) override;
    void OnPlotDoubleClick(double second, const POINT* point) override;
    void OnVerticalScroll(int position) override;

    CDrawColorCell& Lane(int index) { return lanes_[index]; }
    CDrawColorCell& SummaryLane() { return summary_; }
    int LaneCount() const;
    int FirstLane() const { return firstLane_; }
    SYSTEMTIME Day() const;

private:
    // The day's local wall-clock time `seconds` after its midnight.
    SYSTEMTIME DayTimeAt(int64_t seconds) const;

    CDrawColorCell lanes_[kMaxLanes];
    CDrawColorCell summary_;
    int firstLane_ = 0;
    MessageTarget playTarget_;
    UINT playMessage_ = 0;
    WPARAM playWParam_ = 0;
    bool hasPlayTarget_ = false;

    mutable std::mutex stateLock_;  // guards the three below
    FoundSlotList list_;
    SYSTEMTIME day_{};
    int laneCount_ = kVisibleLanes;

    static std::atomic<CWndChannelRecord*> instance_;
};
