/*
 * Takes the start time from a raw terminal block in two steps: CopyStartText makes a bounded,
 * terminated string of it, and ParseStartText turns such a string into the number fields of the
 * file info.
 */
#include "backends/record_parser/start_text.h"

#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstring>

namespace {

// The copy never reaches past the terminal block.
constexpr size_t kStartTextMax = 31;

}  // namespace

void CopyStartText(const uint8_t* block, size_t size, char* out) {
    out[0] = '\0';
    if (block == nullptr || size <= QAN_RP_START_TEXT_OFFSET) return;
    const char* text = reinterpret_cast<const char*>(block) + QAN_RP_START_TEXT_OFFSET;
    // strnlen stops at a zero byte or at the bound, so text without a terminator is cut there.
    const size_t length = strnlen(text, std::min(kStartTextMax, size - QAN_RP_START_TEXT_OFFSET));
    memcpy(out, text, length);
    out[length] = '\0';
}

bool ParseStartText(const char* text, QAN_RP_FILE_INFO& info) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (text == nullptr || text[0] == '\0' ||
        sscanf(text, "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second) != 6)
        return false;
    info.second = second;
    info.minute = minute;
    info.hour = hour;
    info.day = day;
    // Wide arithmetic: a lying text must not overflow.
    info.month = static_cast<int32_t>(int64_t{month} - 1);
    // A year of 2016 is stored as 116.
    info.year = static_cast<int32_t>(int64_t{year} - 1900);
    return true;
}
