/*
 * Takes channel, time of day and record type out of a recording's name by fixed character
 * positions. Each public function starts from H264BaseName, whose length check keeps the later
 * indexed reads inside the string. The pointer it returns lies within the caller's path and lives
 * only as long as that does.
 */
#include "plugins/h264/h264_name.h"

#include <cstring>

namespace {

constexpr size_t kNameLength = 32;
constexpr size_t kDashes[] = {3, 6, 13, 20};
constexpr size_t kChannelAt = 5;
constexpr size_t kTimeAt = 7;
constexpr size_t kTypeAt = 24;
constexpr int kChannels = 16;

// -1 when either character is not a digit. The range is not checked: "75" gives 75.
int TwoDigits(const char* at) {
    int value = 0;
    for (int i = 0; i < 2; ++i) {
        if (at[i] < '0' || at[i] > '9') return -1;
        value = value * 10 + (at[i] - '0');
    }
    return value;
}

}  // namespace

const char* H264BaseName(const char* path) {
    if (path == nullptr) return nullptr;
    const char* slash = strrchr(path, '/');
    // A backslash counts only when the path has no '/' at all.
    if (slash == nullptr) slash = strrchr(path, '\\');
    const char* base = slash ? slash + 1 : path;
    if (strlen(base) != kNameLength) return nullptr;
    for (const size_t dash : kDashes)
        if (base[dash] != '-') return nullptr;
    return base;
}

bool H264NameChannels(const char* path, std::vector<int>& channels) {
    const char* base = H264BaseName(path);
    if (base == nullptr) return false;
    // Channels past the ninth continue through the characters after '9': ':' gives 9 and '@' gives
    // 15.
    const int channel = base[kChannelAt] - '1';
    if (channel < 0 || channel >= kChannels) return false;
    channels.push_back(channel);
    return true;
}

bool H264NameIsAlarm(const char* path) {
    const char* base = H264BaseName(path);
    return base != nullptr && base[kTypeAt] != '0';
}

bool H264NameTime(const char* path, SYSTEMTIME* time) {
    const char* base = H264BaseName(path);
    if (base == nullptr || time == nullptr) return false;
    const int hour = TwoDigits(base + kTimeAt), minute = TwoDigits(base + kTimeAt + 2),
              second = TwoDigits(base + kTimeAt + 4);
    if (hour < 0 || minute < 0 || second < 0) return false;
    time->wYear = 2012;
    time->wMonth = 1;
    time->wDay = 1;
    time->wHour = static_cast<WORD>(hour);
    time->wMinute = static_cast<WORD>(minute);
    time->wSecond = static_cast<WORD>(second);
    return true;
}

int H264NameType(const char* path) {
    const char* base = H264BaseName(path);
    if (base == nullptr) return 25;
    // The signed cast gives the same result whether plain char is signed or not. 'a' (97) becomes
    // type 1.
    const int c = static_cast<signed char>(base[kTypeAt]);
    if (c < 96) return 25;
    if (c == 127) return 30;  // DEL stands for the recorders' type 30
    return c - 96;
}
