/*
 * Converts between calendar fields, seconds since 1970, Qt date-times and text. Local times go
 * through LocalFieldsToTimeT in one direction and TimeTToSystemTime in the other, and adding
 * seconds is a round trip through both. The picker conversions bypass that path and copy fields as
 * they stand. Typed times are read by ParseHmsA, on which ParseTimeOfDay builds.
 */
#include "foundation/time_format.h"

#include <QDateTime>

#include <cstdio>
#include <ctime>
#include <string>

#include "foundation/code_page.h"
#include "platform/core/clock.h"
#include "platform/core/local_time.h"

namespace {

// Text that does not fit converts to "", which reads as no value at all.
constexpr int kHmsBufferBytes = 256;

int64_t LocalFieldsToTimeT(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                           int32_t second) {
    tm fields{};
    // tm counts years from 1900 and months from 0, so March 2016 becomes 116 and 2.
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    const int64_t seconds = core::MkTime64(fields);
    // East of UTC the first local seconds of 1970 lie before the epoch;
    // callers count on them as plain seconds.
    if (seconds == -1 && year == 1970 && month == 1 && day == 1 && hour == 0 && minute == 0) {
        return second;
    }
    return seconds;
}

}  // namespace

QString FormatSecondsHms(uint32_t seconds) {
    // Minutes and seconds wrap at 60 but hours do not: 3725 gives 1, 2 and 5, shown as "01:02:05".
    return FormatHms(static_cast<int32_t>(seconds / 3600), static_cast<int32_t>(seconds / 60 % 60),
                     static_cast<int32_t>(seconds % 60));
}

QString FormatDuration(uint32_t seconds) {
    if (seconds < 60) return QString::asprintf("%ds", static_cast<int>(seconds));
    // The limits belong to the longer form: 59 gives "59s", 60 gives "01:00" and 3600 gives
    // "01:00:00".
    if (seconds < 3600) {
        return QString::asprintf("%02d:%02d", static_cast<int>(seconds / 60),
                                 static_cast<int>(seconds % 60));
    }
    return FormatSecondsHms(seconds);
}

QString FormatHms(int32_t hours, int32_t minutes, int32_t seconds) {
    return QString::asprintf("%02d:%02d:%02d", hours, minutes, seconds);
}

QString FormatSystemTime(const SYSTEMTIME& time) {
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", time.wYear, time.wMonth, time.wDay,
                             time.wHour, time.wMinute, time.wSecond);
}

QDateTime SystemTimeToDateTime(const SYSTEMTIME& time) {
    return QDateTime(QDate(time.wYear, time.wMonth, time.wDay), QTime(time.wHour, time.wMinute, time.wSecond),
                     Qt::UTC);
}

SYSTEMTIME DateTimeToSystemTime(const QDateTime& value) {
    SYSTEMTIME time = SystemTimeOf(value.date(), value.time());
    // Qt numbers Monday 1 to Sunday 7, while SYSTEMTIME has Sunday as 0; the remainder changes
    // only Sunday.
    time.wDayOfWeek = WORD(value.date().dayOfWeek() % 7);
    return time;
}

SYSTEMTIME SystemTimeOf(const QDate& date, const QTime& time) {
    SYSTEMTIME value{};
    value.wYear = WORD(date.year());
    value.wMonth = WORD(date.month());
    value.wDay = WORD(date.day());
    value.wHour = WORD(time.hour());
    value.wMinute = WORD(time.minute());
    value.wSecond = WORD(time.second());
    return value;
}

int64_t SystemTimeToTimeT(const SYSTEMTIME& time) {
    return LocalFieldsToTimeT(time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute,
                              time.wSecond);
}

SYSTEMTIME TimeTToSystemTime(int64_t value) {
    tm fields{};
    if (!core::LocalTime64(value, fields)) return SYSTEMTIME{};
    return core::SystemTimeFromTm(fields);
}

SYSTEMTIME SystemTimeAddSeconds(const SYSTEMTIME& time, int32_t seconds) {
    // Working in seconds carries over into minutes, days, months and years without calendar code
    // here. The sum is taken in 64 bits, and the milliseconds of `time` are lost on the way.
    return TimeTToSystemTime(SystemTimeToTimeT(time) + seconds);
}

int64_t MakeLocalDayTime(int32_t year, int32_t month, int32_t day) {
    return LocalFieldsToTimeT(year, month, day, 0, 0, 0);
}

int32_t DiffTimeOfDay(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    // Nothing wraps at midnight: 00:00:10 minus 23:59:50 gives -86380, not 20.
    return (a.wHour * 3600 + a.wMinute * 60 + a.wSecond) -
           (b.wHour * 3600 + b.wMinute * 60 + b.wSecond);
}

int32_t CompareDateYmd(const DateYmd& a, const DateYmd& b) {
    // Packs the day as yyyymmdd, so that the year outweighs the month and the month the day.
    // 2024-03-01 against 2024-02-28 gives 20240301 - 20240228 = 73, so only the sign has a
    // meaning, not the distance. The products are 64-bit so that a large year does not overflow
    // them.
    const int64_t first = int64_t{a.year} * 10000 + int64_t{a.month} * 100 + a.day;
    const int64_t second = int64_t{b.year} * 10000 + int64_t{b.month} * 100 + b.day;
    return static_cast<int32_t>(first - second);
}

bool IsLeapYear(int32_t year) { return core::IsLeapYear(year); }

int32_t DaysInMonth(int32_t year, int32_t month) {
    // Answered before the cast below, which would turn a negative month into a huge unsigned one.
    if (month < 1 || month > 12) return 30;
    return static_cast<int32_t>(core::DaysInMonth(year, static_cast<unsigned>(month)));
}

int ParseHmsA(const QString& text, int32_t& hours, int32_t& minutes, int32_t& seconds) {
    const std::wstring wide = text.toStdWString();
    char ansi[kHmsBufferBytes];
    WideToAnsiBuf(wide.c_str(), ansi, kHmsBufferBytes);
    // sscanf stops at the first part that does not match: "12:30" returns 2 and leaves `seconds`
    // as it was.
    return sscanf(ansi, "%d:%d:%d", &hours, &minutes, &seconds);
}

void ParseTimeOfDay(const QString& text, SYSTEMTIME& time) {
    // The zeros stand in for parts the text lacks, since ParseHmsA leaves those alone: "7:30" sets
    // 7, 30 and 0, and a text without a number sets midnight.
    int32_t hours = 0;
    int32_t minutes = 0;
    int32_t seconds = 0;
    ParseHmsA(text, hours, minutes, seconds);
    time.wHour = static_cast<WORD>(hours);
    time.wMinute = static_cast<WORD>(minutes);
    time.wSecond = static_cast<WORD>(seconds);
}
