// The disk module's clock: recorder times are seconds since 1970 read as UTC,
// with no time zone applied either way.
#pragma once

#include <cstdint>

#include "platform/core/win_types.h"

// Year, month, day, hour, minute and second of `seconds`; day of week and
// milliseconds 0.
SYSTEMTIME TimeTToSystemTimeUtc(uint32_t seconds);
// The fields read as UTC, back to seconds since 1970.
int64_t SystemTimeToTimeTUtc(const SYSTEMTIME& time);
