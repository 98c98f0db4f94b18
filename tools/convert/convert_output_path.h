// The output file of a single conversion: the first recording's name, with
// the start time written into it when the range starts after the recording
// start, in the output folder, made unique against every directory entry.
#pragma once

#include <QString>

#include <string>

#include "platform/core/win_types.h"

// `firstPath` with the last occurrence in its file name of the recording
// start's "HHMMSS" replaced by `from`'s, when `startOffset` is above 0;
// otherwise, or without such digits, unchanged.
std::string RewriteConvertStartTime(const std::string& firstPath, const SYSTEMTIME& recordingStart,
                                    const SYSTEMTIME& from, int startOffset);

// `folder` (ending in a separator) + base name + ".mp4" or ".avi", where
// the base name is the rewritten path's file name (after the last '/' or
// '\') without the part from its last dot; "_1", "_2", ... are added while
// an entry of that name exists (a dangling link counts).
QString MakeConvertOutputPath(const std::string& firstPath, const SYSTEMTIME& recordingStart, const SYSTEMTIME& from,
                              int startOffset, const QString& folder, bool mp4);
