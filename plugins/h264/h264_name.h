// The naming rules of bare .h264 recordings: a base name of exactly 32
// characters, '-' at 3, 6, 13 and 20, the channel digit at 5 ('1' is channel
// 0), the time of day at 7-12 and the record type at 24. The date is not in
// the name: 2012-01-01 stands for it.
#pragma once

#include <vector>

#include "platform/core/win_types.h"

const char* H264BaseName(const char* path);
bool H264NameChannels(const char* path, std::vector<int>& channels);
bool H264NameIsAlarm(const char* path);
bool H264NameTime(const char* path, SYSTEMTIME* time);
// 25 for a character below 96 (a byte of 128 or more counts negative).
int H264NameType(const char* path);
