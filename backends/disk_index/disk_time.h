// Local-day arithmetic of the disk index, on the platform's local-time
// conversion (summer time decided by the zone), and the wall clock that the
// open-section rule compares with (the test clock when one is set).
#pragma once

#include <cstdint>

// Local midnight of t's calendar day.
int64_t LocalDayStart(int64_t t);
// Local 23:59:59 of t's calendar day.
int64_t LocalDayEnd(int64_t t);
// Local midnight of the calendar day after the one starting at `dayStart`:
// 23 or 25 hours later across a summer-time change.
int64_t NextLocalDayStart(int64_t dayStart);
// UTC seconds since 1970.
int64_t NowUtcSeconds();
