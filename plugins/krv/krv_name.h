// The naming rules of .krv recordings: "HYYYYMMDD-hhmmssA???MM.krv" with the
// date at 1-8, '-' at 9, the time at 10-15, 'N' or an alarm letter at 16, the
// record type at 20 and two upper-case hexadecimal mask digits at 20-21 (bit
// i: channel i, 0 to 7). The base name follows the last '/' or, without one,
// the last '\'. A name too short for a field does not carry it.
#pragma once

#include <vector>

#include "platform/core/win_types.h"

// Where the base name begins, or null when the path breaks the rules.
const char* KrvBaseName(const char* path);
// Date and time of the name; false, `time` untouched, when the name lacks them.
bool KrvNameTime(const char* path, SYSTEMTIME* time);
bool KrvNameIsAlarm(const char* path);
// The record type, or 25 when the name does not tell it.
int KrvNameType(const char* path);
// Appends the mask's channels; false when the name has no mask.
bool KrvNameChannels(const char* path, std::vector<int>& channels);
