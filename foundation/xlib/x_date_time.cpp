/*
 * Keeps a wall-clock time as separate calendar fields and converts it to a linear count when it
 * has to be ordered or shifted. Differences and ordering go through ToFileTime, which ignores the
 * time zone, while adding seconds to weeks goes through ToTime and back, which applies it. Adding
 * months and years works on the fields themselves. Setters store what they are given, so range
 * checks happen in Parse through IsValidDateTime, and the date setters recompute the day of week.
 */
#include "foundation/xlib/x_date_time.h"

#include <cstdio>

#include "foundation/xlib/string_functions.h"
#include "platform/core/clock.h"
#include "platform/core/local_time.h"

namespace {

// Also the year of the default value and the earliest year IsValidDateTime accepts; SetDate and
// SetSystemTime do not enforce it.
constexpr WORD kFloorYear = 1899;
constexpr WORD kLastValidYear = 3000;
// ToFileTime counts in units of 100 ns, so a second has 10,000,000 of them and a millisecond
// 10,000.
constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kTicksPerMillisecond = 10'000;
constexpr int64_t kMillisecondsPerWeek = 604'800'000;
// 30.4375 days, rounded to whole milliseconds.
constexpr int64_t kMillisecondsPerMonth = 2'629'800'000;

// Indexed by wDayOfWeek, where 0 is Sunday; the month table below starts with an empty name
// because months count from 1.
constexpr const char* kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonthNames[] = {"",    "Jan", "Feb",  "Mar", "Apr", "May", "June",
                                       "July", "Aug", "Sept", "Oct", "Nov", "Dec"};

// SetSystemTime stores any field, so names are looked up with a bound.
template <size_t N>
const char* NameAt(const char* const (&names)[N], WORD index) {
    // The empty string keeps the "%s" in the formatting calls valid for an index such as month 13.
    return index < N ? names[index] : "";
}

// Zeller's congruence, 0 = Sunday.
WORD DayOfWeek(WORD year, WORD month, WORD day) {
    // January and February count as months 13 and 14 of the year before, which puts the leap day
    // at the end of the counted year. 2000-01-01 is computed as month 13 of 1999 and gives 125,
    // and 125 % 7 = 6, a Saturday.
    int m = month;
    int y = year;
    if (m < 3) {
        m += 12;
        y -= 1;
    }
    const int k = y % 100;
    const int j = y / 100;
    // The term -2 * j can make the sum negative, and % would then give a negative remainder, so
    // sevens are added first. 2000-03-01 has k = 0 and j = 20: 10 + 0 + 0 + 5 - 40 + 1 - 1 = -25,
    // raised to 3, a Wednesday.
    int h = (13 * (m + 1)) / 5 + k + k / 4 + j / 4 - 2 * j + day - 1;
    while (h < 0) h += 7;
    return static_cast<WORD>(h % 7);
}

std::wstring Padded(const wchar_t* format, int value) {
    // The values passed are WORD fields of at most five digits, so sixteen characters hold each of
    // them with its terminator.
    wchar_t text[16];
    swprintf(text, sizeof text / sizeof text[0], format, value);
    return text;
}

// The count is widened before multiplying: 25,000 days are 2,160,000,000 seconds, more than an
// int32_t holds. The unit is elapsed time, so adding a day across a summer-time change shifts the
// hour on the clock.
xDateTime AddSecondsTimes(const xDateTime& value, int32_t count, int64_t unit) {
    return xDateTime(value.ToTime() + int64_t{count} * unit);
}

// 64-bit so that AddYears' count times 12 cannot overflow.
xDateTime AddMonthCount(const xDateTime& value, int64_t count) {
    // Division truncates toward zero, so quotient and remainder share the sign of the count. With
    // a month in 1..12 and a remainder in -11..11 the sum lies in -10..23, and one correction by a
    // year is enough. November 2012 plus 15 gives year 2013, month 14, hence February 2014;
    // January 2012 minus 1 gives month 0, hence December 2011.
    int64_t year = value.GetYear() + count / 12;
    int64_t month = value.GetMonth() + count % 12;
    if (month <= 0) {
        year -= 1;
        month += 12;
    } else if (month > 12) {
        year += 1;
        month -= 12;
    }
    // The length is taken from the corrected year and month, so that 2012-03-31 minus 13 months
    // becomes 2011-02-28.
    const int lastDay = xDaysInMonth(static_cast<int>(year), static_cast<int>(month));
    const int day = value.GetDay() > lastDay ? lastDay : value.GetDay();
    // Copying first keeps the time of day and milliseconds; SetDate then replaces the date and the
    // day of week.
    xDateTime result(value);
    result.SetDate(static_cast<WORD>(year), static_cast<WORD>(month), static_cast<WORD>(day));
    return result;
}

}  // namespace

xDateTime::xDateTime() { SetDateTime(kFloorYear, 12, 30, 0, 0, 0, 0); }

xDateTime::xDateTime(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second,
                     WORD milliseconds) {
    SetDateTime(year, month, day, hour, minute, second, milliseconds);
}

xDateTime::xDateTime(const SYSTEMTIME& value) : value_(value) {
    // A zeroed SYSTEMTIME has year 0 and so ends up as the default value. DateTimeDifference
    // relies on this floor to drop the date of its span.
    if (value_.wYear < kFloorYear) SetDate(kFloorYear, 12, 30);
}

// Delegating to the default constructor first gives value_ its content for the case that the
// conversion fails.
xDateTime::xDateTime(int64_t time) : xDateTime() {
    tm fields{};
    if (core::LocalTime64(time, fields)) value_ = core::SystemTimeFromTm(fields);
}

void xDateTime::SetDateTime(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second,
                            WORD milliseconds) {
    value_ = SYSTEMTIME{};
    SetTime(hour, minute, second, milliseconds);
    // The test looks at the year alone: 1899-01-01 is stored as it is, although it lies before the
    // default value.
    if (year < kFloorYear) {
        SetDate(kFloorYear, 12, 30);
    } else {
        SetDate(year, month, day);
    }
}

void xDateTime::SetDate(WORD year, WORD month, WORD day) {
    value_.wYear = year;
    value_.wMonth = month;
    value_.wDay = day;
    value_.wDayOfWeek = DayOfWeek(year, month, day);
}

void xDateTime::SetTime(WORD hour, WORD minute, WORD second, WORD milliseconds) {
    value_.wHour = hour;
    value_.wMinute = minute;
    value_.wSecond = second;
    value_.wMilliseconds = milliseconds;
}

void xDateTime::SetSystemTime(const SYSTEMTIME& value) { value_ = value; }

void xDateTime::GetSystemTime(SYSTEMTIME& out) const { out = value_; }

void xDateTime::GetDate(WORD& year, WORD& month, WORD& day) const {
    year = value_.wYear;
    month = value_.wMonth;
    day = value_.wDay;
}

void xDateTime::GetTime(WORD& hour, WORD& minute, WORD& second, WORD& milliseconds) const {
    hour = value_.wHour;
    minute = value_.wMinute;
    second = value_.wSecond;
    milliseconds = value_.wMilliseconds;
}

int32_t xDateTime::GetSecondsOfDay() const {
    return value_.wHour * 3600 + value_.wMinute * 60 + value_.wSecond;
}

// Inverse of GetSecondsOfDay: 3661 becomes 01:01:01, and 90,000 is stored as hour 25. The
// milliseconds keep their old value.
void xDateTime::SetSecondsOfDay(int32_t seconds) {
    const int32_t hour = seconds / 3600;
    value_.wHour = static_cast<WORD>(hour);
    value_.wMinute = static_cast<WORD>((seconds - hour * 3600) / 60);
    value_.wSecond = static_cast<WORD>(seconds % 60);
}

xDateTime xDateTime::StartOfDay() const {
    xDateTime start(*this);
    start.SetTime(0, 0, 0, 0);
    return start;
}

// The last millisecond of the day, so a range up to this value has to include its end.
xDateTime xDateTime::EndOfDay() const {
    xDateTime end(*this);
    end.SetTime(23, 59, 59, 999);
    return end;
}

int64_t xDateTime::ToFileTime() const {
    FILETIME fileTime{};
    if (!SystemTimeToFileTime(&value_, &fileTime)) return 0;
    return static_cast<int64_t>(fileTime.ticks);
}

// A tm has no milliseconds, so they are lost here. The fields are read as local time, also for a
// value that came from NowUtc.
int64_t xDateTime::ToTime() const {
    tm fields = core::TmFromSystemTime(value_);
    return core::MkTime64(fields);
}

// Equality compares fields while the ordering operators compare ToFileTime, so two different
// invalid values are unequal, yet neither sorts before the other.
bool xDateTime::operator==(const xDateTime& other) const {
    const SYSTEMTIME& a = value_;
    const SYSTEMTIME& b = other.value_;
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
           a.wMinute == b.wMinute && a.wSecond == b.wSecond &&
           a.wMilliseconds == b.wMilliseconds;
}

std::wstring xDateTime::ToString() const { return FormatDateTime(L"yyyy-mm-dd hh:mm:ss", *this); }

std::string xDateTime::ToStringA() const { return ToAnsi(ToString()); }

std::string xDateTime::ToGmtString() const {
    // Each number is a WORD of at most five digits and the names are short, so the longest text
    // fits.
    char text[96];
    snprintf(text, sizeof text, "%s, %d %s %d %02d:%02d:%02d GMT",
             NameAt(kDayNames, value_.wDayOfWeek), value_.wDay, NameAt(kMonthNames, value_.wMonth),
             value_.wYear, value_.wHour, value_.wMinute, value_.wSecond);
    return text;
}

std::string xDateTime::ToShortString() const {
    char text[64];
    // The form depends on the clock at the time of the call: the same value loses its time of day
    // and shows its year once the local year changes.
    if (value_.wYear == LocalSystemTime().wYear) {
        snprintf(text, sizeof text, "%s %d %02d:%02d", NameAt(kMonthNames, value_.wMonth),
                 value_.wDay, value_.wHour, value_.wMinute);
    } else {
        snprintf(text, sizeof text, "%s %d %d", NameAt(kMonthNames, value_.wMonth), value_.wDay,
                 value_.wYear);
    }
    return text;
}

bool xDateTime::Parse(const std::wstring& text) {
    std::wstring dashed = text;
    ReplaceAllW(dashed, L"/", L"-");
    const std::string ansi = ToAnsi(dashed);
    const char* scan = ansi.c_str();
    int n[7] = {};
    // sscanf stops at the first mismatch and ignores what follows. "2012-6-5 7:08:09.250" yields
    // six numbers and so loses its fraction, while "2012-6-5 7:08:09 250" sets the milliseconds.
    if (sscanf(scan, "%d-%d-%d %d:%d:%d %d", &n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &n[6]) !=
        7) {
        n[6] = 0;
        if (sscanf(scan, "%d-%d-%d %d:%d:%d", &n[0], &n[1], &n[2], &n[3], &n[4], &n[5]) != 6) {
            // A partly read time must not remain: "2012-6-5 7:08" has already stored 7 and 8 here
            // and is accepted as midnight of that date.
            n[3] = n[4] = n[5] = 0;
            if (sscanf(scan, "%d-%d-%d", &n[0], &n[1], &n[2]) != 3) return false;
        }
    }
    WORD w[7];
    for (int i = 0; i < 7; ++i) w[i] = static_cast<WORD>(n[i]);
    // A complete match that is out of range is refused without trying a shorter form: "2012-6-5
    // 7:08:09 1000" fails for its milliseconds. The check comes before SetDateTime, so a refusal
    // leaves this object as it was.
    if (!IsValidDateTime(w[0], w[1], w[2], w[3], w[4], w[5], w[6])) return false;
    SetDateTime(w[0], w[1], w[2], w[3], w[4], w[5], w[6]);
    return true;
}

std::wstring FormatDateTime(const std::wstring& pattern, const SYSTEMTIME& value) {
    std::wstring text = pattern;
    // The first "mm" after an "hh" means minutes.
    const size_t hour = text.find(L"hh");
    // This rewrite has to come before the month replacement, which would otherwise take the
    // minutes too. For 2012-06-05 07:08 the pattern "hh:mm dd.mm.yyyy" turns into "hh:mi
    // dd.mm.yyyy" and then "07:08 05.06.2012".
    if (hour != std::wstring::npos) {
        const size_t minute = text.find(L"mm", hour);
        if (minute != std::wstring::npos) text.replace(minute, 2, L"mi");
    }
    // The inserted text is digits, so no replacement creates a token for a later one.
    ReplaceAllW(text, L"yyyy", Padded(L"%04d", value.wYear));
    ReplaceAllW(text, L"mm", Padded(L"%02d", value.wMonth));
    ReplaceAllW(text, L"dd", Padded(L"%02d", value.wDay));
    ReplaceAllW(text, L"hh", Padded(L"%02d", value.wHour));
    ReplaceAllW(text, L"mi", Padded(L"%02d", value.wMinute));
    ReplaceAllW(text, L"ss", Padded(L"%02d", value.wSecond));
    ReplaceAllW(text, L"ms", Padded(L"%03d", value.wMilliseconds));
    return text;
}

std::wstring FormatDateTime(const std::wstring& pattern, const xDateTime& value) {
    return FormatDateTime(pattern, *value.GetSystemTimePtr());
}

std::string xFormatDateTimeA(const std::string& pattern, const xDateTime& value) {
    return ToAnsi(FormatDateTime(ToWide(pattern), value));
}

xDateTime DateTimeFromString(const std::wstring& text) { return DateTimeFromString(text, xDateTime()); }

xDateTime DateTimeFromString(const std::wstring& text, const xDateTime& fallback) {
    xDateTime value;
    return value.Parse(text) ? value : fallback;
}

xDateTime MakeDateTime(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second,
                       WORD milliseconds) {
    return xDateTime(year, month, day, hour, minute, second, milliseconds);
}

xDateTime ZeroDateTime() { return xDateTime(); }

// Built from a SYSTEMTIME rather than from seconds since 1970, which keeps the milliseconds.
xDateTime NowLocal() { return xDateTime(LocalSystemTime()); }

// The result carries no mark of being UTC; comparing it with a local value compares the bare
// fields.
xDateTime NowUtc() {
    SYSTEMTIME now{};
    ::GetSystemTime(&now);
    return xDateTime(now);
}

SYSTEMTIME LocalSystemTime() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return now;
}

WORD YearOf(xDateTime value) { return value.GetYear(); }
WORD MonthOf(xDateTime value) { return value.GetMonth(); }
WORD DayOf(xDateTime value) { return value.GetDay(); }
WORD HourOf(xDateTime value) { return value.GetHour(); }
WORD MinuteOf(xDateTime value) { return value.GetMinute(); }
WORD SecondOf(xDateTime value) { return value.GetSecond(); }

xDateTime AddSeconds(const xDateTime& value, int32_t count) { return AddSecondsTimes(value, count, 1); }
xDateTime AddMinutes(const xDateTime& value, int32_t count) { return AddSecondsTimes(value, count, 60); }
xDateTime AddHours(const xDateTime& value, int32_t count) { return AddSecondsTimes(value, count, 3600); }
xDateTime AddDays(const xDateTime& value, int32_t count) { return AddSecondsTimes(value, count, 86'400); }
xDateTime AddWeeks(const xDateTime& value, int32_t count) { return AddSecondsTimes(value, count, 604'800); }

xDateTime AddMonths(const xDateTime& value, int32_t count) { return AddMonthCount(value, count); }

xDateTime AddYears(const xDateTime& value, int32_t count) {
    return AddMonthCount(value, int64_t{count} * 12);
}

// The span is read as a FILETIME, which starts in 1601, and the constructor replaces a year below
// 1899 by 1899-12-30. A span of 25 hours is 1601-01-02 01:00 and comes out as 01:00, without its
// whole day.
xDateTime DateTimeDifference(const xDateTime& first, const xDateTime& second) {
    const int64_t span = first.ToFileTime() - second.ToFileTime();
    if (span < 0) return xDateTime();
    const FILETIME spanTime{static_cast<uint64_t>(span)};
    SYSTEMTIME value{};
    FileTimeToSystemTime(&spanTime, &value);
    return xDateTime(value);
}

// The ticks are subtracted before dividing, so 10:00:01.100 minus 10:00:00.900 is 0 seconds. An
// invalid value counts as tick 0, the start of 1601.
int64_t SecondsBetween(const xDateTime& first, const xDateTime& second) {
    return (first.ToFileTime() - second.ToFileTime()) / kTicksPerSecond;
}

int64_t MinutesBetween(const xDateTime& first, const xDateTime& second) {
    return SecondsBetween(first, second) / 60;
}

// Counts full 24-hour spans, not changes of date: from 23:00 to 01:00 the next day is 0.
int32_t DaysBetween(const xDateTime& first, const xDateTime& second) {
    return static_cast<int32_t>(SecondsBetween(first, second) / 86'400);
}

int32_t WeeksBetween(const xDateTime& first, const xDateTime& second) {
    const int64_t milliseconds = (first.ToFileTime() - second.ToFileTime()) / kTicksPerMillisecond;
    return static_cast<int32_t>(milliseconds / kMillisecondsPerWeek);
}

// The result follows the average month, not the calendar: 31 days give 1, but 30 days,
// 2,592,000,000 ms, give 0.
int32_t MonthsBetween(const xDateTime& first, const xDateTime& second) {
    const int64_t milliseconds = (first.ToFileTime() - second.ToFileTime()) / kTicksPerMillisecond;
    return static_cast<int32_t>(milliseconds / kMillisecondsPerMonth);
}

bool xIsLeapYear(int year) { return core::IsLeapYear(year); }

int xDaysInMonth(int year, int month) {
    // Tested before the cast, which would turn a negative month into a large unsigned one. The 0
    // makes each day from 1 up fail in IsValidDateTime.
    if (month < 1 || month > 12) return 0;
    return static_cast<int>(core::DaysInMonth(year, static_cast<unsigned>(month)));
}

bool IsValidDateTime(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second,
                     WORD milliseconds) {
    // The month is checked before the day, which needs it for the table.
    return milliseconds < 1000 && second < 60 && minute < 60 && hour <= 23 && month >= 1 &&
           month <= 12 && year >= kFloorYear && year <= kLastValidYear && day >= 1 &&
           day <= xDaysInMonth(year, month);
}

// The minus applies before the division, which truncates: a bias of -330 minutes gives 330 / 60 =
// 5, and 480 gives -8.
int TimeZoneHours() { return -TimeZoneBias() / 60; }

int TimeZoneBias() { return core::TimeZoneBiasMinutes(); }
