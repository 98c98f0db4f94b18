#include "backends/disk_index/disk_time.h"

#include <ctime>

#include "platform/core/clock.h"
#include "platform/core/local_time.h"

namespace {

constexpr int64_t kSecondsPerDay = 86400;

// t's day with the given time of day, or `fallback` (measured from t's
// local time of day) where the conversion refuses the result, as it does for
// instants before 1970 UTC.
int64_t LocalTimeOfSameDay(int64_t t, int hour, int minute, int second, int64_t offset) {
    tm fields{};
    if (!core::LocalTime64(t, fields)) return t;
    const int64_t intoDay = fields.tm_hour * 3600 + fields.tm_min * 60 + fields.tm_sec;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    const int64_t result = core::MkTime64(fields);
    return result == -1 ? t - intoDay + offset : result;
}

}  // namespace

int64_t LocalDayStart(int64_t t) { return LocalTimeOfSameDay(t, 0, 0, 0, 0); }

int64_t LocalDayEnd(int64_t t) { return LocalTimeOfSameDay(t, 23, 59, 59, kSecondsPerDay - 1); }

int64_t NextLocalDayStart(int64_t dayStart) {
    // Noon lies inside the day whatever the zone does around midnight.
    tm fields{};
    if (!core::LocalTime64(dayStart + kSecondsPerDay / 2, fields)) return dayStart + kSecondsPerDay;
    fields.tm_mday += 1;
    fields.tm_hour = 0;
    fields.tm_min = 0;
    fields.tm_sec = 0;
    const int64_t next = core::MkTime64(fields);
    return next <= dayStart ? dayStart + kSecondsPerDay : next;
}

int64_t NowUtcSeconds() { return core::WallClockNow().tv_sec; }
