/*
 * Reads a record's start time, channel, alarm digit and type from fixed places in its file name.
 * The four readers first pass the path through RecordBaseName, which checks it and finds the name,
 * and they leave the output untouched when it returns null.
 */
#include "plugins/rec/record_name.h"

#include <cstring>
#include <strings.h>

namespace {

// Fifteen characters keep the highest position read, 11, inside the name, so the readers need no
// length checks of their own.
constexpr size_t kShortestName = 15;
constexpr size_t kAlarmAt = 9;
constexpr size_t kChannelAt = 10;
constexpr size_t kTypeAt = 11;

bool EndsWith(const char* text, size_t length, const char* suffix, bool anyCase) {
    const size_t suffixLength = strlen(suffix);
    if (length < suffixLength) return false;
    const char* tail = text + length - suffixLength;
    return anyCase ? strcasecmp(tail, suffix) == 0 : strcmp(tail, suffix) == 0;
}

int TwoDigits(const char* at) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return digit(at[0]) && digit(at[1]) ? (at[0] - '0') * 10 + (at[1] - '0') : 0;
}

}  // namespace

const char* RecordBaseName(const char* path) {
    if (path == nullptr) return nullptr;
    const char* slash = strrchr(path, '/');
    // Tried just when the path has no '/': in "a/b\c" the name is "b\c".
    if (slash == nullptr) slash = strrchr(path, '\\');
    if (slash == nullptr) return nullptr;
    const char* name = slash + 1;
    const size_t nameLength = strlen(name);
    if (nameLength < kShortestName) return nullptr;
    const size_t pathLength = strlen(path);
    // The leading letter must be a capital in both forms; the suffix ignores case for ".asf"
    // alone.
    const bool asf = name[0] == 'F' && EndsWith(path, pathLength, ".asf", true);
    const bool stream = (name[0] == 'H' || name[0] == 'M') && EndsWith(path, pathLength, ".264", false);
    return asf || stream ? name : nullptr;
}

bool RecordNameTime(const char* path, SYSTEMTIME* time) {
    const char* name = RecordBaseName(path);
    if (name == nullptr || time == nullptr) return false;
    // A name starting "H081530" gives 08:15:30; the date fields keep what the caller put there.
    time->wHour = static_cast<WORD>(TwoDigits(name + 1));
    time->wMinute = static_cast<WORD>(TwoDigits(name + 3));
    time->wSecond = static_cast<WORD>(TwoDigits(name + 5));
    return true;
}

bool RecordNameChannel(const char* path, int* channel) {
    const char* name = RecordBaseName(path);
    if (name == nullptr || channel == nullptr) return false;
    *channel = name[kChannelAt] - '1';
    return true;
}

bool RecordNameAlarm(const char* path, int* alarm) {
    const char* name = RecordBaseName(path);
    if (name == nullptr || alarm == nullptr) return false;
    *alarm = name[kAlarmAt] - '0';
    return true;
}

bool RecordNameType(const char* path, int* type) {
    const char* name = RecordBaseName(path);
    if (name == nullptr || type == nullptr) return false;
    // Subtracting 55 maps 'A' (65) to 10 and 'C' to 12; subtracting 48 maps '7' to 7.
    const char code = name[kTypeAt];
    *type = code > '9' ? code - 55 : code - 48;
    return true;
}
