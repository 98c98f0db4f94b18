// Wall clock, monotonic tick and the civil-calendar arithmetic behind the
// Windows time values, with a test clock that tests can set and advance.
#pragma once

#include <cstdint>
#include <ctime>

#include "platform/core/win_types.h"

// Local and UTC wall time; both read the test clock when it is set.
void GetLocalTime(SYSTEMTIME* out);
void GetSystemTime(SYSTEMTIME* out);

// Monotonic milliseconds, wrapping at 2^32 (about 49.7 days).
DWORD GetTickCount();

// Pure calendar arithmetic, no time zone. Fails on a field out of its range
// (year 1601..30827); wDayOfWeek is ignored.
BOOL SystemTimeToFileTime(const SYSTEMTIME* in, FILETIME* out);
// Fills every field, wDayOfWeek included. Fails at or beyond 2^63 ticks.
BOOL FileTimeToSystemTime(const FILETIME* in, SYSTEMTIME* out);
// The time is taken as it is (convert to local first when needed). Fails
// outside 1980..2107; seconds are kept in two-second units.
BOOL FileTimeToDosDateTime(const FILETIME* in, WORD* dosDate, WORD* dosTime);

namespace core {

// Days since 1970-01-01 of a proleptic Gregorian date. Fields out of range
// carry over as timegm does: month 13 is January of the next year, day 0 the
// last day of the month before.
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day);

struct CivilDate {
    int64_t year;
    unsigned month;  // 1..12
    unsigned day;    // 1..31
};
CivilDate CivilFromDays(int64_t daysSince1970);

// 0 = Sunday, as in SYSTEMTIME::wDayOfWeek.
unsigned WeekdayFromDays(int64_t daysSince1970);

// The proleptic Gregorian rule.
bool IsLeapYear(int64_t year);
// 0 for a month outside 1..12.
unsigned DaysInMonth(int64_t year, unsigned month);

// Seconds since 1970 of the fields read as UTC, milliseconds left out. Fields
// out of range carry over as in DaysFromCivil.
int64_t UnixSecondsFromUtc(const SYSTEMTIME& utc);

// Field copies between the Windows and the C library's broken-down time.
// TmFromSystemTime fills the date and the time of day and leaves every other
// field 0. SystemTimeFromTm takes the day of week too, gives 0 milliseconds
// and does not check that the fields fit.
tm TmFromSystemTime(const SYSTEMTIME& time);
SYSTEMTIME SystemTimeFromTm(const tm& fields);

// Seconds before 1601 give 0.
FILETIME FileTimeFromUnix(int64_t seconds, uint32_t nanoseconds);
// Whole seconds since 1970, rounded towards the past.
int64_t UnixFromFileTime(FILETIME fileTime);

// Conversions through the process time zone (TZ). LocalToUtc resolves a local
// time that does not exist or exists twice the way mktime does.
bool LocalToUtc(const SYSTEMTIME& local, SYSTEMTIME& utc);
bool UtcToLocal(const SYSTEMTIME& utc, SYSTEMTIME& local);
bool UnixToLocal(int64_t seconds, uint32_t milliseconds, SYSTEMTIME& out);

// CLOCK_REALTIME, or the test clock's wall time when it is set.
struct timespec WallClockNow();

// Milliseconds since the system booted, suspended time included
// (CLOCK_BOOTTIME); 64 bits, so it never wraps. Reads the test clock's uptime
// when it is set.
uint64_t UptimeMs();

// Test hook compiled into the library. While a part is set, the clock
// functions above read it instead of the system; wall time, tick and uptime
// are set independently. Advancing a part that is not set first freezes it at the
// current real value. Safe to use from any thread.
class TestClock {
public:
    static void SetWallTime(const SYSTEMTIME& utc);
    static void AdvanceWall(int64_t milliseconds);
    static void SetTick(DWORD tick);
    static void AdvanceTick(DWORD milliseconds);
    static void SetUptime(uint64_t milliseconds);
    static void AdvanceUptime(uint64_t milliseconds);
    // Back to the real clocks.
    static void Reset();
};

}  // namespace core
