// A local wall-clock date and time laid out as a SYSTEMTIME, with pattern
// formatting, parsing, calendar arithmetic, differences, the current time
// and the time zone. Only NowUtc yields UTC.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/xlib/x_object.h"
#include "platform/core/win_types.h"

class xDateTime : public xObject {
public:
    // 1899-12-30 00:00:00.000, a Saturday.
    xDateTime();
    // SetDateTime of the seven values.
    xDateTime(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second,
              WORD milliseconds);
    // Copied as given, day of week included; a year below 1899 becomes
    // 1899-12-30 with the time of day kept.
    explicit xDateTime(const SYSTEMTIME& value);
    // Seconds since 1970 broken down into local time, milliseconds 0; a time
    // the local-time conversion refuses leaves the default value.
    explicit xDateTime(int64_t time);
    xDateTime(const xDateTime&) = default;
    xDateTime& operator=(const xDateTime&) = default;

    // Clears every field, stores the seven values, applies the 1899 floor of
    // the SYSTEMTIME constructor and recomputes the day of week.
    void SetDateTime(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second,
                     WORD milliseconds);
    // No floor and no check; the day of week is recomputed.
    void SetDate(WORD year, WORD month, WORD day);
    void SetTime(WORD hour, WORD minute, WORD second, WORD milliseconds);
    // All eight fields, unchecked.
    void SetSystemTime(const SYSTEMTIME& value);

    void GetSystemTime(SYSTEMTIME& out) const;
    const SYSTEMTIME* GetSystemTimePtr() const { return &value_; }
    SYSTEMTIME* GetSystemTimePtr() { return &value_; }
    void GetDate(WORD& year, WORD& month, WORD& day) const;
    void GetTime(WORD& hour, WORD& minute, WORD& second, WORD& milliseconds) const;
    WORD GetYear() const { return value_.wYear; }
    WORD GetMonth() const { return value_.wMonth; }
    WORD GetDay() const { return value_.wDay; }
    WORD GetHour() const { return value_.wHour; }
    WORD GetMinute() const { return value_.wMinute; }
    WORD GetSecond() const { return value_.wSecond; }
    WORD GetDayOfWeek() const { return value_.wDayOfWeek; }

    int32_t GetSecondsOfDay() const;
    // No wrap at 24 hours.
    void SetSecondsOfDay(int32_t seconds);
    xDateTime StartOfDay() const;
    xDateTime EndOfDay() const;

    // 100 ns units since 1601-01-01; 0 when the value is no valid date.
    int64_t ToFileTime() const;
    // Seconds since 1970 of the local value, summer time as the zone says;
    // -1 outside 1970..3000.
    int64_t ToTime() const;

    // Equal dates and times; the day of week is not compared.
    bool operator==(const xDateTime& other) const;
    // Order by ToFileTime, so invalid values sort as 0.
    bool operator<(const xDateTime& other) const { return ToFileTime() < other.ToFileTime(); }
    bool operator<=(const xDateTime& other) const { return ToFileTime() <= other.ToFileTime(); }
    bool operator>(const xDateTime& other) const { return ToFileTime() > other.ToFileTime(); }
    bool operator>=(const xDateTime& other) const { return ToFileTime() >= other.ToFileTime(); }

    // "yyyy-mm-dd hh:mm:ss".
    std::wstring ToString() const;
    std::string ToStringA() const;
    // "Tue, 5 June 2012 07:08:09 GMT" of the value as it stands (no UTC).
    std::string ToGmtString() const;
    // "Sept 3 14:05" in the current local year, else "Sept 3 2011".
    std::string ToShortString() const;

    // Accepts "y-m-d h:mi:s ms", "y-m-d h:mi:s" and "y-m-d" ('/' may stand
    // for '-'), each checked with IsValidDateTime; the first form that reads
    // completely decides. On false the value is unchanged.
    bool Parse(const std::wstring& text);

private:
    SYSTEMTIME value_{};
};

// Tokens, case-sensitive: yyyy, mm (month; the first mm after an hh means
// minutes), dd, hh, mi, ss, ms. Everything else is copied.
std::wstring FormatDateTime(const std::wstring& pattern, const xDateTime& value);
std::wstring FormatDateTime(const std::wstring& pattern, const SYSTEMTIME& value);
std::string xFormatDateTimeA(const std::string& pattern, const xDateTime& value);

// The parsed value, or the default value / the fallback when refused.
xDateTime DateTimeFromString(const std::wstring& text);
xDateTime DateTimeFromString(const std::wstring& text, const xDateTime& fallback);

xDateTime MakeDateTime(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second,
                       WORD milliseconds);
xDateTime ZeroDateTime();
// The clock's values (the test clock when set), to the millisecond.
xDateTime NowLocal();
xDateTime NowUtc();
SYSTEMTIME LocalSystemTime();

WORD YearOf(xDateTime value);
WORD MonthOf(xDateTime value);
WORD DayOf(xDateTime value);
WORD HourOf(xDateTime value);
WORD MinuteOf(xDateTime value);
WORD SecondOf(xDateTime value);

// Through ToTime and back to local time; milliseconds become 0.
xDateTime AddSeconds(const xDateTime& value, int32_t count);
xDateTime AddMinutes(const xDateTime& value, int32_t count);
xDateTime AddHours(const xDateTime& value, int32_t count);
xDateTime AddDays(const xDateTime& value, int32_t count);
xDateTime AddWeeks(const xDateTime& value, int32_t count);
// Calendar months; the day is cut to the new month's length and the time of
// day kept.
xDateTime AddMonths(const xDateTime& value, int32_t count);
xDateTime AddYears(const xDateTime& value, int32_t count);

// The span first - second as a time of day on 1899-12-30; a negative span
// gives the zero value.
xDateTime DateTimeDifference(const xDateTime& first, const xDateTime& second);
// first - second, truncated toward zero.
int64_t SecondsBetween(const xDateTime& first, const xDateTime& second);
int64_t MinutesBetween(const xDateTime& first, const xDateTime& second);
int32_t DaysBetween(const xDateTime& first, const xDateTime& second);
int32_t WeeksBetween(const xDateTime& first, const xDateTime& second);
// In months of 30.4375 days.
int32_t MonthsBetween(const xDateTime& first, const xDateTime& second);

bool xIsLeapYear(int year);
// 0 for a month outside 1..12.
int xDaysInMonth(int year, int month);
// Years 1899..3000 with an existing day and a time of day below 24:00.
bool IsValidDateTime(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second,
                     WORD milliseconds);

// Whole hours local standard time is ahead of UTC.
int TimeZoneHours();
// Standard-time bias in minutes: UTC = local time + bias.
int TimeZoneBias();
