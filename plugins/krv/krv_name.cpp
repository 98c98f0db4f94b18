/*
 * Reads the fields of a .krv recording's name at fixed positions. Each query first goes through
 * KrvBaseName, which finds the name and checks its shape, then compares the stem length with the
 * position it needs, so that a field is not read out of the extension. Nothing here opens the
 * file.
 */
#include "plugins/krv/krv_name.h"

#include <strings.h>

#include <cstring>

#include "media_source/zidero.h"

namespace {

constexpr size_t kExtensionLength = 4;
constexpr size_t kDashAt = 9;
constexpr size_t kAlarmAt = 16;
constexpr size_t kTypeAt = 20;
constexpr size_t kMaskAt = 20;
constexpr int kMaskChannels = 8;

// The characters of the name before ".krv".
size_t StemLength(const char* base) { return strlen(base) - kExtensionLength; }

bool Decimal(const char* at, int digits, int& value) {
    value = 0;
    for (int i = 0; i < digits; ++i) {
        if (at[i] < '0' || at[i] > '9') return false;
        value = value * 10 + (at[i] - '0');
    }
    return true;
}

// The mask digits are read this way, so an odd character clears its four channels instead of
// failing the name.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;  // lower case and anything else count 0
}

}  // namespace

const char* KrvBaseName(const char* path) {
    if (path == nullptr) return nullptr;
    const char* slash = strrchr(path, '/');
    if (slash == nullptr) slash = strrchr(path, '\\');
    if (slash == nullptr) return nullptr;
    const char* base = slash + 1;
    const size_t length = strlen(base);
    // At least 14 characters are required: ten up to the dash and four for the extension.
    // StemLength relies on this, as its subtraction would wrap on a shorter name.
    if (length < kDashAt + 1 + kExtensionLength || base[0] != 'H' || base[kDashAt] != '-') return nullptr;
    if (strcasecmp(base + length - kExtensionLength, ".krv") != 0) return nullptr;
    return base;
}

bool KrvNameTime(const char* path, SYSTEMTIME* time) {
    const char* base = KrvBaseName(path);
    if (base == nullptr || time == nullptr || StemLength(base) < kAlarmAt) return false;
    int year, month, day, hour, minute, second;
    // All six fields are parsed before the first is stored, which keeps the caller's time whole on
    // failure.
    if (!Decimal(base + 1, 4, year) || !Decimal(base + 5, 2, month) || !Decimal(base + 7, 2, day) ||
        !Decimal(base + 10, 2, hour) || !Decimal(base + 12, 2, minute) || !Decimal(base + 14, 2, second))
        return false;
    time->wYear = static_cast<WORD>(year);
    time->wMonth = static_cast<WORD>(month);
    time->wDay = static_cast<WORD>(day);
    time->wHour = static_cast<WORD>(hour);
    time->wMinute = static_cast<WORD>(minute);
    time->wSecond = static_cast<WORD>(second);
    return true;
}

bool KrvNameIsAlarm(const char* path) {
    const char* base = KrvBaseName(path);
    return base != nullptr && StemLength(base) > kAlarmAt && base[kAlarmAt] != 'N';
}

int KrvNameType(const char* path) {
    const char* base = KrvBaseName(path);
    if (base == nullptr || StemLength(base) <= kTypeAt) return ZIDERO_RECORD_TYPE_UNKNOWN;
    const char c = base[kTypeAt];
    // Digits give 0 to 9 and upper-case letters go on from 10: 'A' is 65 - 55 = 10.
    return c > '9' ? c - 55 : c - 48;
}

bool KrvNameChannels(const char* path, std::vector<int>& channels) {
    const char* base = KrvBaseName(path);
    if (base == nullptr || StemLength(base) <= kMaskAt + 1) return false;
    // The first digit is the high half: "A5" gives 165, bits 7, 5, 2 and 0, so channels 0, 2, 5
    // and 7 are appended in that order.
    const int mask = HexDigit(base[kMaskAt]) << 4 | HexDigit(base[kMaskAt + 1]);
    for (int channel = 0; channel < kMaskChannels; ++channel)
        if (mask & (1 << channel)) channels.push_back(channel);
    return true;
}
