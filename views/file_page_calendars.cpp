/*
 * Forwards the seam's calls to two calendar widgets held by QPointer, which turns null when its
 * widget is destroyed, so each call tests its own pointer and works without the other calendar.
 */
#include "views/file_page_calendars.h"

void FilePageCalendars::SetCalendars(CWndCalendar* recordDays, CWndCalendar* selection) {
    recordCalendar_ = recordDays;
    selectionCalendar_ = selection;
}

void FilePageCalendars::SetRecordDays(const std::vector<ZIDERO_DAY_INFO>& days,
                                      const std::vector<RecordFileEntry>& files) {
    if (recordCalendar_) recordCalendar_->SetRecordDays(days, files);
}

SYSTEMTIME FilePageCalendars::GetSelectedDate() {
    if (!selectionCalendar_) return CalendarSeam::GetSelectedDate();
    const CalendarDay day = selectionCalendar_->GetSelectedDate();
    // The weekday and time fields stay zero.
    SYSTEMTIME date{};
    date.wYear = WORD(day.year);
    date.wMonth = WORD(day.month);
    date.wDay = WORD(day.day);
    return date;
}
