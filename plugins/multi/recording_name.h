// The recorders' naming rules: where the recording name begins in a path,
// and the time, channel, alarm flag and record type it carries.
//
// The file name is the text after the path's last '/' or '\'. Kinds:
//   long   (46 or more characters, '_' at 8 and 15): YYYYMMDD_HHMMSS_...
//   short  (26 or 27 characters, '-' at 9): a letter, YYYYMMDD-HHMMSS, two
//          characters, the alarm flag at 18 ('N' normal), the 1-based
//          channel at 19 (27 characters: 19-20), the record type after it;
//   other  (28 or more characters): the file name split at '-'; the name
//          begins where the third piece's text first occurs in the file name.
// A name too short for a field does not carry it.
#pragma once

#include <string_view>
#include <vector>

#include "platform/core/win_types.h"

// The file name part of `path`, or null when the path has no separator.
const char* RecordingFileName(const char* path);
// Where the recording name begins in `path` (a pointer into it), or null.
const char* RecordingName(const char* path);

// Appends the recording's channel (0-based) and returns true; false, with
// nothing appended, for a path without a name or a name too short.
bool RecordingChannels(const char* path, std::vector<int>& channels);
bool IsAlarmRecording(const char* path);
// Year, month, day, hour, minute and second from the name, each read as a
// "%4d" / "%2d" field; the day of the week and milliseconds are left alone.
bool RecordingTime(const char* path, SYSTEMTIME* time);
// The record type character: a digit, or a letter with 'A' = 10.
bool RecordingType(const char* path, int* type);

// The files of one time slot agree in the first GroupPrefixLength characters
// of their paths (folder, letter, date and time) and in the character two
// places after (the alarm flag). 0 when the path can have no partners: it
// has no '-', or is too short to hold that character.
size_t GroupPrefixLength(std::string_view path);
// Whether `other` agrees with a path whose prefix is `prefix` and whose flag
// character is `flag`.
bool SameTimeSlot(std::string_view prefix, char flag, std::string_view other);
