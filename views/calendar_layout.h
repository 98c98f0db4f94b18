// The recording calendar's pure parts: its dates, which shown days count as
// recording days, where the month headers and the day cells go, and the
// month names. No window and no clock: the calendar window feeds them.
#pragma once

#include <QString>

#include <vector>

#include "app/search/record_file_entry.h"
#include "platform/core/win_types.h"
#include "media_source/zidero.h"

struct CalendarDay {
    int year = 0;
    int month = 0;
    int day = 0;
    bool operator==(const CalendarDay&) const = default;
};

// Every day of the month of `today`, from the 1st to its last day; empty
// for a month outside 1..12.
std::vector<CalendarDay> ShownMonthDays(const CalendarDay& today);

// The record days of a search: the day list when it holds any, else the
// start dates of the found groups; each date once, in the order given.
std::vector<CalendarDay> RecordDaysFrom(const std::vector<ZIDERO_DAY_INFO>& dayList,
                                        const std::vector<RecordFileEntry>& fileList);

// True when a record day is day `day` of that month and year. A record day
// that is no real date (month 13, day 40) matches nothing.
bool HasRecordDayIn(const std::vector<CalendarDay>& recordDays, int year, int month, int day);

// Texts 11141..11152 for the months 1..12; empty for any other number.
QString CalendarMonthName(int month);

struct CalendarHeader {
    CalendarDay day;
    RECT rect{};
};

struct CalendarGeometry {
    RECT grid{};
    std::vector<CalendarHeader> headers;
    // One per shown day, in the order of the shown days.
    std::vector<RECT> days;
};

// One header per run of record days of one month (the shown month when
// there are no record days), stacked 22 pixels apart from the grid's top,
// then the shown days in rows of seven below them. The first shown day
// starts a row: columns are not days of the week.
CalendarGeometry LayOutCalendar(const std::vector<CalendarDay>& shownDays,
                                const std::vector<CalendarDay>& recordDays, const RECT& client);
