/*
 * Turns recording times into coloured cells of one lane and paints that lane in the columns after
 * the first.
 */
#include "dialogs/list_channel_record.h"

#include "foundation/time_format.h"

CListChannelRecord::CListChannelRecord(QWidget* parent) : CListColor(parent) { lane_.SetRange(0, 86400); }

void CListChannelRecord::DrawSubItem(int, int, gui::Dc& dc, const RECT& rect) {
    lane_.Draw(dc, rect.left, rect.top, rect.right, rect.bottom, -1, -1);
}

void CListChannelRecord::AddRecord(const SYSTEMTIME* start, int seconds, BOOL green, BOOL absolute) {
    // A start of 01:30:10 gives 5400 + 10 = 5410, so 600 seconds make the cell 5410 to 6010.
    const int first = absolute ? static_cast<int>(SystemTimeToTimeT(*start))
                               : start->wHour * 3600 + start->wMinute * 60 + start->wSecond;
    lane_.AddCell({first, first + seconds, green ? kGreen : kOther});
}

void CListChannelRecord::ClearRecords() {
    lane_.Clear();
    viewport()->update();
}

void CListChannelRecord::RemoveRecordsAfter(int value) { lane_.RemoveAfter(value); }
