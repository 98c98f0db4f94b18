/*
 * Works out dates and rectangles for a month calendar from plain values. RecordDaysFrom reduces a
 * search result to distinct dates, ShownMonthDays lists the month to show, and LayOutCalendar
 * places both lists in a client area. HasRecordDayIn answers separately whether a given day was
 * recorded; the layout does not mark such days.
 */
#include "views/calendar_layout.h"

#include <set>

#include "app/language.h"
#include "platform/core/clock.h"

namespace {

constexpr int kCalendarRowStep = 22;
constexpr int kCalendarCellHeight = 20;
constexpr int kCalendarColumns = 7;

// 5 March 2024 becomes 20240305; keys stay distinct while month and day have at most two digits.
int CalendarDateKey(int year, int month, int day) { return year * 10000 + month * 100 + day; }

bool IsRealDate(const CalendarDay& date) {
    if (date.month < 1 || date.month > 12 || date.day < 1) return false;
    return unsigned(date.day) <= core::DaysInMonth(date.year, unsigned(date.month));
}

}  // namespace

std::vector<CalendarDay> ShownMonthDays(const CalendarDay& today) {
    std::vector<CalendarDay> days;
    const bool realMonth = today.month >= 1 && today.month <= 12;
    const int last = realMonth ? int(core::DaysInMonth(today.year, unsigned(today.month))) : 0;
    for (int day = 1; day <= last; ++day) days.push_back({today.year, today.month, day});
    return days;
}

std::vector<CalendarDay> RecordDaysFrom(const std::vector<ZIDERO_DAY_INFO>& dayList,
                                        const std::vector<RecordFileEntry>& fileList) {
    std::vector<CalendarDay> dates;
    if (!dayList.empty()) {
        for (const ZIDERO_DAY_INFO& info : dayList) dates.push_back({info.year, info.month, info.day});
    } else {
        for (const RecordFileEntry& entry : fileList) {
            const SYSTEMTIME& start = entry.group.start;
            dates.push_back({start.wYear, start.wMonth, start.wDay});
        }
    }
    std::vector<CalendarDay> unique;
    // The set only remembers what was seen; the vector keeps the first-seen order, which the month
    // headers depend on.
    std::set<int> seen;
    for (const CalendarDay& date : dates)
        if (seen.insert(CalendarDateKey(date.year, date.month, date.day)).second) unique.push_back(date);
    return unique;
}

bool HasRecordDayIn(const std::vector<CalendarDay>& recordDays, int year, int month, int day) {
    for (const CalendarDay& date : recordDays)
        if (IsRealDate(date) && date == CalendarDay{year, month, day}) return true;
    return false;
}

QString CalendarMonthName(int month) {
    if (month < 1 || month > 12) return {};
    return CLanguage::GetString(11141 + (month - 1));
}

CalendarGeometry LayOutCalendar(const std::vector<CalendarDay>& shownDays,
                                const std::vector<CalendarDay>& recordDays, const RECT& client) {
    CalendarGeometry geometry;
    RECT& grid = geometry.grid;
    grid = {client.left + 10, client.top + 2, client.right - 10, client.bottom - 10};
    // Whole pixels: a grid 130 wide gives cells of 18 and leaves 4 pixels free at the right.
    const int width = (grid.right - grid.left) / kCalendarColumns;
    int y = grid.top;
    int lastKey = -1;
    bool anyKey = false;
    int column = 0;
    const auto addHeader = [&](const CalendarDay& date) {
        const int key = date.year * 100 + date.month;
        // Compared with the previous date only, so March, April, March gives three headers. anyKey
        // marks the first date, whose header stays at the grid's top.
        if (anyKey && key == lastKey) return;
        if (anyKey) y += kCalendarRowStep;
        anyKey = true;
        lastKey = key;
        column = 0;
        geometry.headers.push_back({date, {grid.left, y, grid.right, y + kCalendarCellHeight}});
    };
    for (const CalendarDay& date : recordDays) addHeader(date);
    for (const CalendarDay& date : shownDays) {
        // Can add a header only for the first shown day, and only without record days.
        if (geometry.headers.empty()) addHeader(date);
        // With headers at 2 and 24, days 1 to 7 go at 46 and day 8 starts the next row at 68.
        if (column % kCalendarColumns == 0) y += kCalendarRowStep;
        const int left = grid.left + (column % kCalendarColumns) * width;
        geometry.days.push_back({left, y, left + width, y + kCalendarCellHeight});
        ++column;
    }
    return geometry;
}
