/*
 * Reads the system clocks and converts between Unix time, FILETIME ticks and broken-down fields.
 * The calendar conversions go through a day number counted from 1970, using DaysFromCivil and its
 * inverse CivilFromDays, while local time goes through the C library. Wall time, tick and uptime
 * can each be overridden by an atomic that the TestClock methods write; readers load it and fall
 * back to the real clock when it holds the unset marker. Divisions that may meet times before 1970
 * use FloorDiv, so remainders stay non-negative.
 */
#include "platform/core/clock.h"

#include <atomic>
#include <climits>

namespace core {
namespace {

constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kTicksPerMillisecond = 10'000;
constexpr int64_t kSecondsPerDay = 86'400;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr int64_t kUnixEpochInFileTimeSeconds = 11'644'473'600;

// INT64_MIN and -1 mean "not set": the whole state of each part fits one
// atomic, so readers never see a half-made update.
constexpr int64_t kWallUnset = INT64_MIN;
// A tick is a DWORD, 0 to 2^32 - 1, so -1 cannot collide with one.
constexpr int64_t kTickUnset = -1;
std::atomic<int64_t> testWallMs{kWallUnset};
std::atomic<int64_t> testTick{kTickUnset};
// The uptime is kept below 2^63, so -1 is free to mean "not set".
constexpr int64_t kUptimeUnset = -1;
std::atomic<int64_t> testUptimeMs{kUptimeUnset};

// Rounds towards negative infinity, where / rounds towards zero: FloorDiv(-1, 1000) is -1, not 0.
int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

int64_t RealWallMs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

DWORD RealTick() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u +
                        static_cast<uint64_t>(now.tv_nsec) / 1'000'000u;
    return static_cast<DWORD>(ms);
}

int64_t RealUptimeMs() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// DaysInMonth gives 0 for a bad month, so such a date fails the day test without a check of its
// own.
bool FieldsInRange(const SYSTEMTIME& t) {
    return t.wDay >= 1 && t.wDay <= DaysInMonth(t.wYear, t.wMonth) && t.wHour <= 23 &&
           t.wMinute <= 59 && t.wSecond <= 59 && t.wMilliseconds <= 999;
}

SYSTEMTIME SystemTimeFromParts(const CivilDate& date, int64_t days, int64_t secondOfDay,
                               unsigned milliseconds) {
    SYSTEMTIME out{};
    out.wYear = static_cast<WORD>(date.year);
    out.wMonth = static_cast<WORD>(date.month);
    out.wDay = static_cast<WORD>(date.day);
    out.wDayOfWeek = static_cast<WORD>(WeekdayFromDays(days));
    out.wHour = static_cast<WORD>(secondOfDay / 3600);
    out.wMinute = static_cast<WORD>(secondOfDay / 60 % 60);
    out.wSecond = static_cast<WORD>(secondOfDay % 60);
    out.wMilliseconds = static_cast<WORD>(milliseconds);
    return out;
}

// Flooring twice leaves both remainders non-negative. For -1 the second is -1 and the day -1,
// which gives second 86399 and millisecond 999: 1969-12-31 23:59:59.999.
SYSTEMTIME UtcFromUnixMs(int64_t unixMs) {
    const int64_t seconds = FloorDiv(unixMs, 1000);
    const int64_t days = FloorDiv(seconds, kSecondsPerDay);
    return SystemTimeFromParts(CivilFromDays(days), days, seconds - days * kSecondsPerDay,
                               static_cast<unsigned>(unixMs - seconds * 1000));
}

// The C library's result as a SYSTEMTIME; false when the year does not fit.
bool CheckedSystemTimeFromTm(const tm& fields, unsigned milliseconds, SYSTEMTIME& out) {
    // The LL constant widens the sum, so a tm_year near INT_MAX cannot overflow. `out` is
    // untouched on failure.
    if (fields.tm_year + 1900LL < 0 || fields.tm_year + 1900LL > 0xFFFF) return false;
    out = SystemTimeFromTm(fields);
    // A leap second shows as :60 in some zones; SYSTEMTIME has no room for it.
    if (out.wSecond > 59) out.wSecond = 59;
    out.wMilliseconds = static_cast<WORD>(milliseconds);
    return true;
}

int64_t WallMsNow() {
    const int64_t test = testWallMs.load(std::memory_order_acquire);
    return test != kWallUnset ? test : RealWallMs();
}

}  // namespace

int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day) {
    // Carry months outside 1..12 into the year, then count from March so
    // that the leap day is the last day of the counted year.
    const int64_t monthIndex = static_cast<int64_t>(month) - 1;
    // Month 13 has index 12, which adds one year and leaves m = 1; month 0 has index -1, which
    // takes one off and leaves m = 12.
    year += FloorDiv(monthIndex, 12);
    const int64_t m = monthIndex - FloorDiv(monthIndex, 12) * 12 + 1;
    const int64_t y = m <= 2 ? year - 1 : year;
    const int64_t era = FloorDiv(y, 400);
    const int64_t yearOfEra = y - era * 400;
    // Days before the month in a year that starts in March: 0 for March, 31 for April, 61 for May
    // and 337 for February.
    const int64_t dayOfYear = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146,097 days, and 719,468 is the day number of 1970-01-01 counted
    // from 0000-03-01. That date has y = 1969, era 4, yearOfEra 369 and dayOfYear 306, so dayOfEra
    // is 135,080 and the sum is 0. The day is added last, outside the era arithmetic, so day 0 or
    // 40 simply carries over.
    return era * 146'097 + dayOfEra - 719'468 + (static_cast<int64_t>(day) - 1);
}

CivilDate CivilFromDays(int64_t daysSince1970) {
    const int64_t z = daysSince1970 + 719'468;
    const int64_t era = FloorDiv(z, 146'097);
    const int64_t dayOfEra = z - era * 146'097;
    // Takes out the leap days so that a division by 365 gives the year. On the era's last day,
    // 146,096, the corrections are -100 + 4 - 1, and 145,999 / 365 is 399; without the last term
    // it would be 400.
    const int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Inverts the month formula of DaysFromCivil, with March as 0: dayOfYear 306 gives mp 10, day
    // 1 and month 1.
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    const unsigned day = static_cast<unsigned>(dayOfYear - (153 * mp + 2) / 5 + 1);
    const unsigned month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
    const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, day};
}

// Flooring keeps the result in 0..6 before 1970 too: day -5 gives -1 + 7 = 6, a Saturday.
unsigned WeekdayFromDays(int64_t daysSince1970) {
    // 1970-01-01 was a Thursday.
    return static_cast<unsigned>(daysSince1970 + 4 - FloorDiv(daysSince1970 + 4, 7) * 7);
}

bool IsLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

unsigned DaysInMonth(int64_t year, unsigned month) {
    constexpr unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

int64_t UnixSecondsFromUtc(const SYSTEMTIME& utc) {
    return DaysFromCivil(utc.wYear, utc.wMonth, utc.wDay) * kSecondsPerDay +
           utc.wHour * 3600 + utc.wMinute * 60 + utc.wSecond;
}

tm TmFromSystemTime(const SYSTEMTIME& time) {
    tm fields{};
    fields.tm_year = time.wYear - 1900;
    fields.tm_mon = time.wMonth - 1;
    fields.tm_mday = time.wDay;
    fields.tm_hour = time.wHour;
    fields.tm_min = time.wMinute;
    fields.tm_sec = time.wSecond;
    return fields;
}

SYSTEMTIME SystemTimeFromTm(const tm& fields) {
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(fields.tm_year + 1900);
    time.wMonth = static_cast<WORD>(fields.tm_mon + 1);
    time.wDayOfWeek = static_cast<WORD>(fields.tm_wday);
    time.wDay = static_cast<WORD>(fields.tm_mday);
    time.wHour = static_cast<WORD>(fields.tm_hour);
    time.wMinute = static_cast<WORD>(fields.tm_min);
    time.wSecond = static_cast<WORD>(fields.tm_sec);
    return time;
}

FILETIME FileTimeFromUnix(int64_t seconds, uint32_t nanoseconds) {
    // Past this check the sum with the offset cannot be negative, which the unsigned type needs.
    if (seconds < -kUnixEpochInFileTimeSeconds) return FILETIME{0};
    const auto sinceFileEpoch =
        static_cast<unsigned __int128>(static_cast<__int128>(seconds) + kUnixEpochInFileTimeSeconds);
    // The product can exceed 64 bits, so it is formed in 128 and then held at UINT64_MAX.
    // Nanoseconds below a full 100 are dropped.
    const unsigned __int128 ticks = sinceFileEpoch * kTicksPerSecond + nanoseconds / 100;
    return FILETIME{ticks > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(ticks)};
}

int64_t UnixFromFileTime(FILETIME fileTime) {
    // Dividing before subtracting keeps the quotient unsigned, so truncation rounds down: one tick
    // before 1970 gives 11,644,473,599 and hence -1.
    return static_cast<int64_t>(fileTime.ticks / kTicksPerSecond) - kUnixEpochInFileTimeSeconds;
}

bool LocalToUtc(const SYSTEMTIME& local, SYSTEMTIME& utc) {
    if (!FieldsInRange(local)) return false;
    tm fields = TmFromSystemTime(local);
    // -1 lets mktime work out whether daylight saving applies; the 0 left by TmFromSystemTime
    // would claim standard time.
    fields.tm_isdst = -1;
    fields.tm_wday = -1;
    const time_t seconds = mktime(&fields);
    // -1 is also a valid instant (23:59:59 on 1969-12-31 UTC); mktime marks
    // success by normalising tm_wday.
    if (seconds == static_cast<time_t>(-1) && fields.tm_wday < 0) return false;
    tm utcFields{};
    if (gmtime_r(&seconds, &utcFields) == nullptr) return false;
    return CheckedSystemTimeFromTm(utcFields, local.wMilliseconds, utc);
}

bool UtcToLocal(const SYSTEMTIME& utc, SYSTEMTIME& local) {
    if (!FieldsInRange(utc)) return false;
    return UnixToLocal(UnixSecondsFromUtc(utc), utc.wMilliseconds, local);
}

bool UnixToLocal(int64_t seconds, uint32_t milliseconds, SYSTEMTIME& out) {
    if (milliseconds > 999) return false;
    const time_t value = static_cast<time_t>(seconds);
    tm fields{};
    if (localtime_r(&value, &fields) == nullptr) return false;
    return CheckedSystemTimeFromTm(fields, milliseconds, out);
}

struct timespec WallClockNow() {
    const int64_t test = testWallMs.load(std::memory_order_acquire);
    timespec now{};
    if (test == kWallUnset) {
        clock_gettime(CLOCK_REALTIME, &now);
        return now;
    }
    // Flooring keeps tv_nsec in 0..999,999,999: a test time of -1 ms becomes second -1 with
    // 999,000,000 ns.
    const int64_t seconds = FloorDiv(test, 1000);
    now.tv_sec = static_cast<time_t>(seconds);
    now.tv_nsec = static_cast<long>((test - seconds * 1000) * 1'000'000);
    return now;
}

void TestClock::SetWallTime(const SYSTEMTIME& utc) {
    testWallMs.store(UnixSecondsFromUtc(utc) * 1000 + utc.wMilliseconds,
                     std::memory_order_release);
}

void TestClock::AdvanceWall(int64_t milliseconds) {
    int64_t current = testWallMs.load(std::memory_order_acquire);
    int64_t next = 0;
    // A failed exchange reloads `current`, so the sum is formed again and concurrent advances add
    // up instead of overwriting one another.
    do {
        next = (current == kWallUnset ? RealWallMs() : current) + milliseconds;
    } while (!testWallMs.compare_exchange_weak(current, next, std::memory_order_acq_rel));
}

void TestClock::SetTick(DWORD tick) { testTick.store(tick, std::memory_order_release); }

void TestClock::AdvanceTick(DWORD milliseconds) {
    int64_t current = testTick.load(std::memory_order_acquire);
    int64_t next = 0;
    do {
        const DWORD base = current == kTickUnset ? RealTick() : static_cast<DWORD>(current);
        // DWORD arithmetic wraps as the real tick does: 0xFFFFFFFF plus 2 gives 1, and the stored
        // value cannot become the unset marker.
        next = static_cast<DWORD>(base + milliseconds);
    } while (!testTick.compare_exchange_weak(current, next, std::memory_order_acq_rel));
}

void TestClock::SetUptime(uint64_t milliseconds) {
    // Clearing the top bit keeps the stored value non-negative, so it cannot read as unset.
    testUptimeMs.store(static_cast<int64_t>(milliseconds & INT64_MAX), std::memory_order_release);
}

void TestClock::AdvanceUptime(uint64_t milliseconds) {
    int64_t current = testUptimeMs.load(std::memory_order_acquire);
    int64_t next = 0;
    do {
        const uint64_t base = static_cast<uint64_t>(current == kUptimeUnset ? RealUptimeMs() : current);
        next = static_cast<int64_t>((base + milliseconds) & INT64_MAX);
    } while (!testUptimeMs.compare_exchange_weak(current, next, std::memory_order_acq_rel));
}

void TestClock::Reset() {
    testWallMs.store(kWallUnset, std::memory_order_release);
    testTick.store(kTickUnset, std::memory_order_release);
    testUptimeMs.store(kUptimeUnset, std::memory_order_release);
}

uint64_t UptimeMs() {
    const int64_t test = testUptimeMs.load(std::memory_order_acquire);
    return static_cast<uint64_t>(test != kUptimeUnset ? test : RealUptimeMs());
}

}  // namespace core

void GetSystemTime(SYSTEMTIME* out) {
    if (out == nullptr) return;
    *out = core::UtcFromUnixMs(core::WallMsNow());
}

void GetLocalTime(SYSTEMTIME* out) {
    if (out == nullptr) return;
    const int64_t nowMs = core::WallMsNow();
    const int64_t seconds = core::FloorDiv(nowMs, 1000);
    // On failure *out has not been written, so UTC fills it instead and the caller gets a time
    // either way.
    if (!core::UnixToLocal(seconds, static_cast<uint32_t>(nowMs - seconds * 1000), *out)) {
        *out = core::UtcFromUnixMs(nowMs);
    }
}

DWORD GetTickCount() {
    const int64_t test = core::testTick.load(std::memory_order_acquire);
    return test != core::kTickUnset ? static_cast<DWORD>(test) : core::RealTick();
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* in, FILETIME* out) {
    if (in == nullptr || out == nullptr || in->wYear < 1601 || in->wYear > 30827 ||
        !core::FieldsInRange(*in)) {
        return FALSE;
    }
    const int64_t sinceFileEpoch = core::UnixSecondsFromUtc(*in) + core::kUnixEpochInFileTimeSeconds;
    out->ticks = static_cast<uint64_t>(sinceFileEpoch) * core::kTicksPerSecond +
                 static_cast<uint64_t>(in->wMilliseconds) * core::kTicksPerMillisecond;
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* in, SYSTEMTIME* out) {
    if (in == nullptr || out == nullptr || in->ticks > static_cast<uint64_t>(INT64_MAX)) {
        return FALSE;
    }
    const int64_t ms = static_cast<int64_t>(in->ticks / core::kTicksPerMillisecond);
    *out = core::UtcFromUnixMs(ms - core::kUnixEpochInFileTimeSeconds * 1000);
    return TRUE;
}

BOOL FileTimeToDosDateTime(const FILETIME* in, WORD* dosDate, WORD* dosTime) {
    SYSTEMTIME t{};
    // A null `in` is caught by FileTimeToSystemTime, which runs before the year is read. The
    // packed year has seven bits counted from 1980, hence 2107: 2024-05-17 gives 44 << 9 | 5 << 5
    // | 17 = 22705.
    if (dosDate == nullptr || dosTime == nullptr || !FileTimeToSystemTime(in, &t) ||
        t.wYear < 1980 || t.wYear > 2107) {
        return FALSE;
    }
    *dosDate = static_cast<WORD>(((t.wYear - 1980) << 9) | (t.wMonth << 5) | t.wDay);
    *dosTime = static_cast<WORD>((t.wHour << 11) | (t.wMinute << 5) | (t.wSecond / 2));
    return TRUE;
}
