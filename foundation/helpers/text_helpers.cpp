#include "foundation/helpers/text_helpers.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

bool IsAllDigits(const char* text) {
    if (text == nullptr) return true;
    for (; *text != '\0'; ++text) {
        if (*text < '0' || *text > '9') return false;
    }
    return true;
}

void MakeGuidText(char* out) {
    uint8_t bytes[16] = {};
    // Up to 256 bytes come whole once the pool is ready; only a signal
    // arriving before that can cut a call short.
    for (size_t filled = 0; filled < sizeof bytes;) {
        const ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (got > 0) filled += static_cast<size_t>(got);
        else if (errno != EINTR) break;
    }
    const uint32_t data1 = uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
    const unsigned data2 = unsigned{bytes[4]} << 8 | bytes[5];
    // Version 4 in the top nibble of the third group, the RFC 4122 variant in
    // the top bits of the fourth.
    const unsigned data3 = ((unsigned{bytes[6]} << 8 | bytes[7]) & 0x0FFFu) | 0x4000u;
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3Fu) | 0x80u);
    snprintf(out, 33, "%08X%04X%04X%02X%02X%02X%02X%02X%02X%02X%02X", data1, data2, data3, bytes[8], bytes[9],
             bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
}

void SplitString(const char* text, char separator, std::vector<std::string>& list) {
    if (text == nullptr) text = "";
    for (;;) {
        const char* end = strchr(text, separator);
        if (end == nullptr || separator == '\0') {
            list.emplace_back(text);
            return;
        }
        list.emplace_back(text, end);
        text = end + 1;
    }
}

char* ReplaceCharA(char* text, char from, char to) {
    if (text == nullptr) return nullptr;
    for (; *text != '\0'; ++text) {
        if (*text == from) *text = to;
    }
    return text;
}
