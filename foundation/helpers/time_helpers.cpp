/*
 * Compares, shifts and formats calendar times and measures tick intervals. The calendar arithmetic
 * goes through 64-bit Unix seconds from core::UnixSecondsFromUtc, which drop the milliseconds, so
 * functions that need those handle them separately. Results that must fit a narrower type or the
 * FILETIME range are held at the nearest limit instead of wrapping.
 */
#include "foundation/helpers/time_helpers.h"

#include <algorithm>
#include <climits>
#include <limits>

#include "platform/core/clock.h"

namespace {

// The last whole second a FILETIME count can carry (2^63 ticks exclusive).
constexpr int64_t kLastFileTimeUnixSecond = INT64_MAX / 10'000'000 - 11'644'473'600;
constexpr int64_t kFirstFileTimeUnixSecond = -11'644'473'600;

template <typename Int>
Int Clamp(int64_t value) {
    // For int32_t, 3000000000 becomes 2147483647.
    return static_cast<Int>(std::clamp<int64_t>(value, std::numeric_limits<Int>::min(),
                                                 std::numeric_limits<Int>::max()));
}

}  // namespace

bool TickElapsed(const DWORD* start, DWORD milliseconds) {
    return TicksElapsed(start, GetTickCount(), milliseconds);
}

bool TicksElapsed(const DWORD* start, DWORD now, DWORD milliseconds) {
    const DWORD elapsed = now >= *start ? now - *start : 0xFFFFFFFFu - *start + now;
    return elapsed >= milliseconds;
}

CStrA FormatDateTimeA(const SYSTEMTIME& time) {
    CStrA text;
    // The year is padded with spaces, the other fields with zeros.
    text.Format("%4d-%02d-%02d %02d:%02d:%02d", time.wYear, time.wMonth, time.wDay, time.wHour,
                time.wMinute, time.wSecond);
    return text;
}

CStrA FormatDateA(const SYSTEMTIME& time) {
    CStrA text;
    text.Format("%4d-%02d-%02d", time.wYear, time.wMonth, time.wDay);
    return text;
}

CStrA NowText() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return FormatDateTimeA(now);
}

int32_t SystemTimeKey(const SYSTEMTIME& time) {
    return Clamp<int32_t>(core::UnixSecondsFromUtc(time));
}

int CompareSystemTimes(const SYSTEMTIME& first, const SYSTEMTIME& second) {
    const int64_t a = core::UnixSecondsFromUtc(first);
    const int64_t b = core::UnixSecondsFromUtc(second);
    // Comparing instead of subtracting avoids narrowing a large 64-bit difference to int.
    return (a > b) - (a < b);
}

SYSTEMTIME* SystemTimeAddSecondsFt(SYSTEMTIME* out, const SYSTEMTIME& time, int64_t seconds) {
    // Read first, because `out` may be the same object as `time`.
    const WORD milliseconds = time.wMilliseconds;
    int64_t sum = 0;
    if (__builtin_add_overflow(core::UnixSecondsFromUtc(time), seconds, &sum)) {
        // The sum can only overflow in the direction of `seconds`, so its sign picks the limit.
        sum = seconds < 0 ? INT64_MIN : INT64_MAX;
    }
    const int64_t target = std::clamp(sum, kFirstFileTimeUnixSecond, kLastFileTimeUnixSecond);
    const FILETIME fileTime = core::FileTimeFromUnix(target, 0);
    FileTimeToSystemTime(&fileTime, out);
    out->wMilliseconds = milliseconds;
    return out;
}

int SystemTimeDiffSeconds(const SYSTEMTIME& first, const SYSTEMTIME& second) {
    const int64_t seconds = core::UnixSecondsFromUtc(first) - core::UnixSecondsFromUtc(second);
    // 10.200 s minus 8.900 s gives 2 * 1000 + (200 - 900) = 1300 ms, hence 1 second; the reverse
    // gives -1.
    const int64_t milliseconds =
        seconds * 1000 + (int64_t{first.wMilliseconds} - second.wMilliseconds);
    return Clamp<int>(milliseconds / 1000);
}
