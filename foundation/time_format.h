// Time texts and local calendar arithmetic shown and used by the program:
// durations as "hh:mm:ss", local SYSTEMTIME values to seconds since 1970
// and back, to and from the date-times of the pickers, and h:m:s texts
// typed by the user. Every SYSTEMTIME is local.
#pragma once

#include <QString>

#include <cstdint>

#include "platform/core/win_types.h"

class QDate;
class QDateTime;
class QTime;

// "%02d:%02d:%02d"; the hours are not limited to 24 (90000 gives 25:00:00).
QString FormatSecondsHms(uint32_t seconds);
// "45s" below a minute, "02:05" below an hour, then as FormatSecondsHms.
QString FormatDuration(uint32_t seconds);
QString FormatHms(int32_t hours, int32_t minutes, int32_t seconds);
// "yyyy-mm-dd hh:mm:ss".
QString FormatSystemTime(const SYSTEMTIME& time);

// Seconds since 1970; summer time as the zone says. -1 outside 1970..3000,
// except that 1970-01-01 00:00:ss, which falls before 1970 in UTC east of
// Greenwich, gives ss.
int64_t SystemTimeToTimeT(const SYSTEMTIME& time);
// Local time of the value, milliseconds 0; all zeros outside 1970..3000.
SYSTEMTIME TimeTToSystemTime(int64_t value);
// Through SystemTimeToTimeT and back; negative counts go back in time.
SYSTEMTIME SystemTimeAddSeconds(const SYSTEMTIME& time, int32_t seconds);
// Local midnight of the day, as SystemTimeToTimeT.
int64_t MakeLocalDayTime(int32_t year, int32_t month, int32_t day);
// Seconds of the day of a minus those of b; the dates are ignored.
int32_t DiffTimeOfDay(const SYSTEMTIME& a, const SYSTEMTIME& b);

// The pickers hold UTC date-times, so that no zone moves what they show.
// The date and the time of day to the second; the day of the week and the
// milliseconds are not read.
QDateTime SystemTimeToDateTime(const SYSTEMTIME& time);
// The fields of `value` as it reads (its zone is not applied): the date,
// its day of the week (0 for Sunday) and the time of day to the second;
// milliseconds 0.
SYSTEMTIME DateTimeToSystemTime(const QDateTime& value);
// The date and the time of day to the second; day of the week and
// milliseconds 0.
SYSTEMTIME SystemTimeOf(const QDate& date, const QTime& time);

// A calendar day as the calendar views keep it.
struct DateYmd {
    int32_t year;
    int32_t month;
    int32_t day;
};
// Negative, 0 or positive as a lies before, on or after b.
int32_t CompareDateYmd(const DateYmd& a, const DateYmd& b);

bool IsLeapYear(int32_t year);
// 30 for a month outside 1..12.
int32_t DaysInMonth(int32_t year, int32_t month);

// Reads "%d:%d:%d" from the text's ANSI form; outputs that receive no value
// keep theirs. Returns the number of values read, -1 for an empty text or
// one whose ANSI form exceeds 255 bytes.
int ParseHmsA(const QString& text, int32_t& hours, int32_t& minutes, int32_t& seconds);
// ParseHmsA into zeros, then into the hour, minute and second fields; the
// date and milliseconds are not touched.
void ParseTimeOfDay(const QString& text, SYSTEMTIME& time);
