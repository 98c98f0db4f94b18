// The virtual names under which the disk module lists a disk's recordings:
// <root>H<yyyymmdd>-<hhmmss>P1<A|N><channel + 1><type>0.avi, the time the
// file's start in UTC. These read and build them; none reads past the text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/win_types.h"

// The base name's length with a one-digit and with a two-digit channel.
inline constexpr size_t kDiskNameShortLength = 26;
inline constexpr size_t kDiskNameLongLength = 27;
// Record type of every disk recording; its name character is 'P'.
inline constexpr int kDiskRecordType = 25;
// Every virtual name fits this many bytes with its terminating zero.
inline constexpr size_t kDiskPathSize = 260;

// Where the base name begins (after the last '/', else the last '\'), or
// null when there is no separator, its length is not 26 or 27 or its tenth
// character is not '-'.
const char* DiskBaseName(const char* path);
// The text before the base name; empty when the path has no separator.
std::string DiskNameRoot(const char* path);
// The 0-based channel; nothing without a base name.
std::optional<int> DiskNameChannel(const char* path);
// The base name is shorter than 46 characters and its character 18 is not 'N'.
bool DiskNameIsAlarm(const char* path);
// Year, month, day, hour, minute and second from the base name; a field that
// is not digits reads as 0. False without a base name.
bool DiskNameTime(const char* path, SYSTEMTIME* time);
// The type character: 25 'P', 0..9 digits, larger 'A' + type - 10.
char DiskTypeCharacter(int type);
// root + the base name of a file of `channel` (0-based) starting at `start`;
// nothing when it would not fit kDiskPathSize.
std::optional<std::string> BuildDiskName(const std::string& root, uint32_t start, int channel, bool alarm,
                                         int type);
