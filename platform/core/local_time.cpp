#include "platform/core/local_time.h"

#include "platform/core/clock.h"

namespace core {
namespace {

// 3000-12-31 23:59:59 UTC, the last second the Windows run time converts.
constexpr int64_t kLastSecond = 32'535'215'999;
constexpr uint64_t kFileTimeTicksPerMs = 10'000;

bool InWindowsRange(int64_t seconds) { return seconds >= 0 && seconds <= kLastSecond; }

// Converts whole milliseconds through `convert` and carries the ticks below
// a millisecond over unchanged.
template <typename Convert>
BOOL ShiftFileTime(const FILETIME* in, FILETIME* out, Convert convert) {
    if (in == nullptr || out == nullptr) return FALSE;
    SYSTEMTIME from{};
    SYSTEMTIME to{};
    FILETIME shifted{};
    if (!FileTimeToSystemTime(in, &from) || !convert(from, to) ||
        !SystemTimeToFileTime(&to, &shifted)) {
        return FALSE;
    }
    out->ticks = shifted.ticks + in->ticks % kFileTimeTicksPerMs;
    return TRUE;
}

}  // namespace

int64_t MkTime64(tm& fields) {
    tm normalised = fields;
    normalised.tm_isdst = -1;
    // mktime's own -1 lies before 1970 and so fails the range test too.
    const int64_t seconds = mktime(&normalised);
    if (!InWindowsRange(seconds)) return -1;
    fields = normalised;
    return seconds;
}

bool LocalTime64(int64_t seconds, tm& out) {
    if (!InWindowsRange(seconds)) return false;
    const time_t value = static_cast<time_t>(seconds);
    return localtime_r(&value, &out) != nullptr;
}

int TimeZoneBiasMinutes() {
    tzset();
    // `timezone` is the standard offset in seconds west of UTC; tm_gmtoff
    // would include summer time.
    return static_cast<int>(timezone / 60);
}

}  // namespace core

BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local) {
    return core::ShiftFileTime(utc, local, core::UtcToLocal);
}

BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc) {
    return core::ShiftFileTime(local, utc, core::LocalToUtc);
}
