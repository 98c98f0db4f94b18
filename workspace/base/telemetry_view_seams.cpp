/*
 * Answers the calendar's default selection with today's local date, weekday and time zeroed.
 */
#include "workspace/base/telemetry_view_seams.h"

#include "platform/core/clock.h"

SYSTEMTIME CalendarSeam::GetSelectedDate() {
    SYSTEMTIME today{};
    GetLocalTime(&today);
    return {today.wYear, today.wMonth, 0, today.wDay, 0, 0, 0, 0};
}
