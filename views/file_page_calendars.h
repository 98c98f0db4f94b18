// The file page's two calendars as the main window's calendar seam: the
// criteria page's takes the record days, the panel's gives the selected date.
// Until they are handed over (or once they are gone) the seam's defaults
// hold. GUI thread.
#pragma once

#include <QPointer>

#include "views/wnd_calendar.h"
#include "workspace/base/telemetry_view_seams.h"

class FilePageCalendars : public CalendarSeam {
public:
    void SetCalendars(CWndCalendar* recordDays, CWndCalendar* selection);

    void SetRecordDays(const std::vector<ZIDERO_DAY_INFO>& days, const std::vector<RecordFileEntry>& files) override;
    SYSTEMTIME GetSelectedDate() override;

private:
    QPointer<CWndCalendar> recordCalendar_;
    QPointer<CWndCalendar> selectionCalendar_;
};
