// A colour list whose further columns show one 24-hour recording lane:
// spans of a day, green for normal and red for others, drawn by a lane
// painter over 0..86400 seconds. User-interface thread only, apart from the
// lane's own lock.
#pragma once

#include "dialogs/list_color.h"
#include "ui/skin/draw_color_cell.h"

class CListChannelRecord : public CListColor {
public:
    static constexpr COLORREF kGreen = 0x0AFF0A;
    static constexpr COLORREF kOther = 0x0A0AFF;

    explicit CListChannelRecord(QWidget* parent = nullptr);

    void DrawSubItem(int row, int column, gui::Dc& dc, const RECT& rect) override;

    // The span from `start` for `seconds`: seconds of the day, or with
    // `absolute` seconds since 1970, which lie past the lane and so draw
    // nothing (kept as it was).
    void AddRecord(const SYSTEMTIME* start, int seconds, BOOL green, BOOL absolute);
    void ClearRecords();
    void RemoveRecordsAfter(int value);

    CDrawColorCell& Lane() { return lane_; }

private:
    CDrawColorCell lane_;
};
