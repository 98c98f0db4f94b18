/*
 * Builds a conversion's output path in two steps: the start time in the first recording's name may
 * be replaced, then the base name of the result goes to FirstFreeOutputPath with the folder and
 * extension.
 */
#include "tools/convert/convert_output_path.h"

#include "tools/convert/convert_output_name.h"

#include <cstdio>

namespace {

std::string ConvertNameSixDigits(const SYSTEMTIME& time) {
    char digits[16];
    // Modulo 100 keeps each field at two digits: 9:05:07 gives "090507".
    std::snprintf(digits, sizeof digits, "%02d%02d%02d", time.wHour % 100, time.wMinute % 100, time.wSecond % 100);
    return digits;
}

size_t ConvertFileNameStart(const std::string& path) {
    const size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? 0 : separator + 1;
}

}  // namespace

std::string RewriteConvertStartTime(const std::string& firstPath, const SYSTEMTIME& recordingStart,
                                    const SYSTEMTIME& from, int startOffset) {
    if (startOffset <= 0) return firstPath;
    const std::string start = ConvertNameSixDigits(recordingStart);
    const size_t nameStart = ConvertFileNameStart(firstPath);
    // The search covers the folders too, so a match before the file name is turned down below.
    // With start 10:15:00 and `from` 10:17:30, "/rec/cam_101500.avi" becomes
    // "/rec/cam_101730.avi".
    const size_t found = firstPath.rfind(start);
    if (found == std::string::npos || found < nameStart) return firstPath;
    std::string rewritten = firstPath;
    rewritten.replace(found, start.size(), ConvertNameSixDigits(from));
    return rewritten;
}

QString MakeConvertOutputPath(const std::string& firstPath, const SYSTEMTIME& recordingStart, const SYSTEMTIME& from,
                              int startOffset, const QString& folder, bool mp4) {
    const std::string source = RewriteConvertStartTime(firstPath, recordingStart, from, startOffset);
    return QString::fromStdString(FirstFreeOutputPath(folder.toStdString(), ConversionBaseName(source),
                                                      mp4 ? ".mp4" : ".avi"));
}
