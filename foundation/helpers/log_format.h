// The line prefix and the file name of the rolling log, each defined only
// here: the per-module variants of the plug-ins are compile definitions of
// these two functions.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "foundation/helpers/time_helpers.h"
#include "platform/core/win_types.h"

// "yyyy-mm-dd   hh:mm:ss mmmm  " of the line's local time. Returns the
// snprintf result.
inline int FormatLogLinePrefix(char* out, size_t size, const SYSTEMTIME& now) {
    return snprintf(out, size, "%04d-%02d-%02d   %02d:%02d:%02d %04d  ", now.wYear, now.wMonth,
                    now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
}

// "<folder><name>----<start>----<now>.log", each time as
// "yyyy-mm-dd hh-mm-ss": no ':', so the names are valid on any file system.
inline std::string FormatLogFileName(const std::string& folder, const std::string& name,
                                     const SYSTEMTIME& start, const SYSTEMTIME& now) {
    CStrA startText = FormatDateTimeA(start);
    CStrA nowText = FormatDateTimeA(now);
    startText.Replace(':', '-');
    nowText.Replace(':', '-');
    return folder + name + "----" + startText.GetString() + "----" + nowText.GetString() + ".log";
}
