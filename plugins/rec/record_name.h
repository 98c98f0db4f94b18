// The naming rules of the record files. The base name follows the path's
// last '/' or, without one, its last '\'; a path with neither is no record
// file. A record name is longer than 14 characters and is either an 'F' name
// of a path ending in ".asf" (any case) or an 'H' or 'M' name of a path
// ending in ".264". In it:
//   1-2, 3-4, 5-6  hour, minute, second of the start (two digits each;
//                  a field with another character reads 0)
//   9              alarm digit ('0' = 0)
//   10             channel digit, '1' = channel 0 ('0' gives -1)
//   11             record type: a digit, or a letter with 'A' = 10
#pragma once

#include "platform/core/win_types.h"

// Where the base name begins in `path`, or null when it is no record name.
const char* RecordBaseName(const char* path);

// Each gives false for a path that is no record name.
bool RecordNameTime(const char* path, SYSTEMTIME* time);  // only hour, minute, second
bool RecordNameChannel(const char* path, int* channel);
bool RecordNameAlarm(const char* path, int* alarm);
bool RecordNameType(const char* path, int* type);
