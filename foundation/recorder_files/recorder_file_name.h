// The fields of a recording's file name of the ".VDR" family, such as
// "D1603051_1015_000001.VDR": "D", two-digit year, month and day, a file
// number up to '_', '_', two-digit hour and minute, '_', any text, ".VDR" in
// any case.
#pragma once

#include <cstdint>
#include <string_view>

struct RecorderFileName {
    int32_t year = 0;  // four digits
    int32_t month = 0;
    int32_t day = 0;
    int32_t number = 0;
    int32_t hour = 0;
    int32_t minute = 0;
};

// True when the name has that shape, is at least 24 characters long and
// every field reads; `fields` is left untouched otherwise.
bool ParseRecorderFileName(std::string_view name, RecorderFileName& fields);
