// The line prefix and the file name of the rolling log, each defined only
// here; the installed LogProfile picks the variant a module uses.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "foundation/helpers/log_profile.h"
#include "foundation/helpers/module_paths.h"
#include "foundation/helpers/time_helpers.h"
#include "platform/core/win_types.h"

// The line's local time, "yyyy-mm-dd   hh:mm:ss mmmm  " or, without the
// milliseconds, "yyyy-mm-dd   hh:mm:ss   ". Returns the snprintf result.
inline int FormatLogLinePrefix(char* out, size_t size, const SYSTEMTIME& now, LogLinePrefix form) {
    if (form == LogLinePrefix::WithoutMilliseconds)
        return snprintf(out, size, "%04d-%02d-%02d   %02d:%02d:%02d   ", now.wYear, now.wMonth, now.wDay,
                        now.wHour, now.wMinute, now.wSecond);
    return snprintf(out, size, "%04d-%02d-%02d   %02d:%02d:%02d %04d  ", now.wYear, now.wMonth, now.wDay,
                    now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
}

// "<folder><name>----<start>----<now>.log", with the host program's base
// name and "----" before <name> for LogFileNaming::WithHostProgram. Each time
// is "yyyy-mm-dd hh-mm-ss": no ':', so the names are valid on any file system.
inline std::string FormatLogFileName(LogFileNaming naming, const std::string& folder, const std::string& name,
                                     const SYSTEMTIME& start, const SYSTEMTIME& now) {
    CStrA startText = FormatDateTimeA(start);
    CStrA nowText = FormatDateTimeA(now);
    startText.Replace(':', '-');
    nowText.Replace(':', '-');
    const std::string host =
        naming == LogFileNaming::WithHostProgram ? std::string(GetExeBaseName()) + "----" : std::string();
    return folder + host + name + "----" + startText.GetString() + "----" + nowText.GetString() + ".log";
}
