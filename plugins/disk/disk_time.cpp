/*
 * Splits a recorder time into whole days, which become the date, and the seconds left over, which
 * become the time of day; the way back is left to the platform's clock.
 */
#include "plugins/disk/disk_time.h"

#include "platform/core/clock.h"

SYSTEMTIME TimeTToSystemTimeUtc(uint32_t seconds) {
    const int64_t days = seconds / 86400;
    // 90061 seconds are one day and 3661 seconds: 2 January 1970, 01:01:01.
    const uint32_t ofDay = seconds % 86400;
    const core::CivilDate date = core::CivilFromDays(days);
    SYSTEMTIME time{};
    time.wYear = static_cast<uint16_t>(date.year);
    time.wMonth = static_cast<uint16_t>(date.month);
    time.wDay = static_cast<uint16_t>(date.day);
    time.wHour = static_cast<uint16_t>(ofDay / 3600);
    time.wMinute = static_cast<uint16_t>(ofDay / 60 % 60);
    time.wSecond = static_cast<uint16_t>(ofDay % 60);
    return time;
}

int64_t SystemTimeToTimeTUtc(const SYSTEMTIME& time) { return core::UnixSecondsFromUtc(time); }
