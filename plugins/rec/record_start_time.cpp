/*
 * Checks the parser's start fields together before writing, so `out` is either filled whole or
 * left alone.
 */
#include "plugins/rec/record_start_time.h"

#include <cstdint>

bool RecordStartTime(const QAN_RP_FILE_INFO& info, SYSTEMTIME& out) {
    // Widened before adding, so an extreme preset value cannot overflow int. Years count from 1900
    // and months from 0: 124 and 0 mean January 2024.
    const int64_t year = int64_t{info.year} + 1900;
    const int64_t month = int64_t{info.month} + 1;
    if (year < 1601 || year > 30827 || month < 1 || month > 12 || info.day < 1 || info.day > 31 || info.hour < 0 ||
        info.hour > 23 || info.minute < 0 || info.minute > 59 || info.second < 0 || info.second > 59)
        return false;
    out = SYSTEMTIME{};
    out.wYear = static_cast<WORD>(year);
    out.wMonth = static_cast<WORD>(month);
    out.wDay = static_cast<WORD>(info.day);
    out.wHour = static_cast<WORD>(info.hour);
    out.wMinute = static_cast<WORD>(info.minute);
    out.wSecond = static_cast<WORD>(info.second);
    return true;
}
