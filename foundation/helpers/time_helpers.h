// Tick and calendar arithmetic on SYSTEMTIME values, used to order, filter
// and shift the times of recordings and log entries. Times are taken as they
// stand: nothing here converts between time zones.
#pragma once

#include <cstdint>

#include "foundation/helpers/str_a.h"
#include "platform/core/win_types.h"

// True when the tick count has advanced by at least `milliseconds` since
// *start. A wrapped counter counts 0xFFFFFFFF - *start + now.
bool TickElapsed(const DWORD* start, DWORD milliseconds);
bool TicksElapsed(const DWORD* start, DWORD now, DWORD milliseconds);

// "yyyy-mm-dd hh:mm:ss" and "yyyy-mm-dd".
CStrA FormatDateTimeA(const SYSTEMTIME& time);
CStrA FormatDateA(const SYSTEMTIME& time);
// FormatDateTimeA of the current local time.
CStrA NowText();

// Fields outside their ranges carry over (month 13 is January of the next
// year, second 60 the next minute), so every value has a defined place in
// time; the day of the week is ignored everywhere.

// Seconds since 1970-01-01 00:00:00, exact; held to the int32 range.
int32_t SystemTimeKey(const SYSTEMTIME& time);
// 1, -1 or 0 when both fall in the same second (milliseconds ignored).
int CompareSystemTimes(const SYSTEMTIME& first, const SYSTEMTIME& second);
// `time` plus `seconds`, through the 100 ns file-time count; the milliseconds
// are kept and the day of the week is filled. The result is held to the
// range a FILETIME can carry. `out` may be `&time`. Returns `out`.
SYSTEMTIME* SystemTimeAddSecondsFt(SYSTEMTIME* out, const SYSTEMTIME& time, int64_t seconds);
// Whole seconds of first minus second, milliseconds included and truncated
// toward zero; held to the int range.
int SystemTimeDiffSeconds(const SYSTEMTIME& first, const SYSTEMTIME& second);
