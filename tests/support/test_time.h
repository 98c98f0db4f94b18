// SYSTEMTIME values for tests: built from numbers, shown as one text in
// failure messages, and the UTC seconds a date and time stand for.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/core/clock.h"
#include "platform/core/win_types.h"

namespace testsupport {

// Every field as given, wild values included; nothing is checked or derived.
inline SYSTEMTIME MakeSystemTime(int year, int month, int day, int hour = 0, int minute = 0,
                                 int second = 0, int milliseconds = 0, int dayOfWeek = 0) {
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(year);
    time.wMonth = static_cast<WORD>(month);
    time.wDayOfWeek = static_cast<WORD>(dayOfWeek);
    time.wDay = static_cast<WORD>(day);
    time.wHour = static_cast<WORD>(hour);
    time.wMinute = static_cast<WORD>(minute);
    time.wSecond = static_cast<WORD>(second);
    time.wMilliseconds = static_cast<WORD>(milliseconds);
    return time;
}

// Every field, the day of week included, as one comparable text.
inline std::string SystemTimeText(const SYSTEMTIME& time) {
    char text[64];
    snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u dow %u", time.wYear,
             time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond, time.wMilliseconds,
             time.wDayOfWeek);
    return text;
}

// Seconds since 1970 of a UTC date and time, without the C library.
inline int64_t UtcSeconds(int year, int month, int day, int hour, int minute, int second) {
    return core::DaysFromCivil(year, month, day) * 86'400 + hour * 3600 + minute * 60 + second;
}

}  // namespace testsupport
