/*
 * Builds and takes apart the virtual file names by fixed character positions. The readers go
 * through DiskBaseName, which checks the separator, length and dash, so the positions they index
 * lie inside the text; DiskNameRoot needs only a separator. The channel is 1-based in the name and
 * 0-based in the code, and a second channel digit moves only what follows it.
 */
#include "plugins/disk/disk_names.h"

#include <cstdio>
#include <cstring>

#include "plugins/disk/disk_time.h"

namespace {

const char* AfterLastSeparator(const char* path) {
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr) slash = std::strrchr(path, '\\');
    return slash == nullptr ? nullptr : slash + 1;
}

// The decimal value of `count` characters at `text`, 0 when one is not a digit.
int DiskNameField(const char* text, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
        // One bad character voids the whole field: "20x4" reads as 0, not 20.
        if (text[i] < '0' || text[i] > '9') return 0;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

const char* DiskBaseName(const char* path) {
    if (path == nullptr) return nullptr;
    const char* base = AfterLastSeparator(path);
    if (base == nullptr) return nullptr;
    const size_t length = std::strlen(base);
    if (length != kDiskNameShortLength && length != kDiskNameLongLength) return nullptr;
    // The length was checked first, so index 9, just after 'H' and the eight date digits, exists.
    return base[9] == '-' ? base : nullptr;
}

std::string DiskNameRoot(const char* path) {
    const char* base = path == nullptr ? nullptr : AfterLastSeparator(path);
    return base == nullptr ? std::string() : std::string(path, base);
}

std::optional<int> DiskNameChannel(const char* path) {
    const char* base = DiskBaseName(path);
    if (base == nullptr) return std::nullopt;
    // The digits "12" at positions 19 and 20 give channel 11. They are not checked to be digits.
    if (std::strlen(base) == kDiskNameLongLength) return (base[19] - '0') * 10 + (base[20] - '0') - 1;
    return base[19] - '0' - 1;
}

bool DiskNameIsAlarm(const char* path) {
    const char* base = DiskBaseName(path);
    // Position 18 comes before the channel, so it is the same for both name lengths. A path
    // without a base name counts as no alarm.
    return base != nullptr && std::strlen(base) < 46 && base[18] != 'N';
}

bool DiskNameTime(const char* path, SYSTEMTIME* time) {
    const char* base = DiskBaseName(path);
    if (base == nullptr) return false;
    *time = SYSTEMTIME{};
    time->wYear = static_cast<uint16_t>(DiskNameField(base + 1, 4));
    time->wMonth = static_cast<uint16_t>(DiskNameField(base + 5, 2));
    time->wDay = static_cast<uint16_t>(DiskNameField(base + 7, 2));
    time->wHour = static_cast<uint16_t>(DiskNameField(base + 10, 2));
    time->wMinute = static_cast<uint16_t>(DiskNameField(base + 12, 2));
    time->wSecond = static_cast<uint16_t>(DiskNameField(base + 14, 2));
    return true;
}

char DiskTypeCharacter(int type) {
    if (type == kDiskRecordType) return 'P';
    if (type >= 0 && type <= 9) return static_cast<char>('0' + type);
    // Letters carry on from the digits: 10 gives 'A' and 12 gives 'C'.
    return static_cast<char>('A' + type - 10);
}

std::optional<std::string> BuildDiskName(const std::string& root, uint32_t start, int channel, bool alarm,
                                         int type) {
    const SYSTEMTIME t = TimeTToSystemTimeUtc(start);
    char base[64];
    // Start 0, channel 0, no alarm and type 25 give "H19700101-000000P1N1P0.avi", which is 26
    // characters.
    std::snprintf(base, sizeof base, "H%4d%02d%02d-%02d%02d%02dP1%c%d%c0.avi", t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute, t.wSecond, alarm ? 'A' : 'N', channel + 1, DiskTypeCharacter(type));
    std::string name = root + base;
    // Equality is refused too, because the terminating zero needs a byte: 259 characters fit, 260
    // do not.
    if (name.size() >= kDiskPathSize) return std::nullopt;
    return name;
}
