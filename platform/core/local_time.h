// Local-time conversions with the range and summer-time handling of the
// Windows run time, and the Windows file-time zone shifts.
#pragma once

#include <cstdint>
#include <ctime>

#include "platform/core/win_types.h"

namespace core {

// Seconds since 1970 of a broken-down local time; the zone decides whether
// summer time applies (tm_isdst is set to -1 first). On success the fields
// are normalised as mktime does. Results before 1970-01-01 00:00:00 UTC or
// after 3000-12-31 23:59:59 UTC fail with -1 and leave the fields alone:
// callers test for -1, and the Windows run time refuses that range.
int64_t MkTime64(tm& fields);

// Local broken-down time of seconds since 1970; false outside the range of
// MkTime64, with `out` left alone.
bool LocalTime64(int64_t seconds, tm& out);

// Standard-time bias in minutes (UTC = local time + bias), as the Windows
// zone record's Bias: summer time never counts. CST-8 gives -480.
int TimeZoneBiasMinutes();

}  // namespace core

// A file time shifted by the zone offset in force at that instant, summer
// time included; sub-second ticks are kept. FALSE for a null pointer or a
// result outside the FILETIME range.
BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local);
// The inverse; a local time that does not exist or exists twice resolves as
// mktime resolves it.
BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc);
