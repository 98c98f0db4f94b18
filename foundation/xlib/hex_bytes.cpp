/*
 * Converts bytes to hexadecimal text and back, with BytesToHexBuf doing the formatting for both
 * string forms, and copies bytes through an index table.
 */
#include "foundation/xlib/hex_bytes.h"

#include <algorithm>

#include "foundation/xlib/string_functions.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// -1 for a character that is not a hexadecimal digit.
int HexValue(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

}  // namespace

int BytesToHexBuf(const uint8_t* bytes, int count, char* buffer) {
    // A negative count is taken as 0, so the terminator still lands at buffer[0].
    const int written = std::max(count, 0);
    for (int i = 0; i < written; ++i) {
        // The high half comes first: 0xAF gives 'A', then 'F'.
        buffer[2 * i] = kHexDigits[bytes[i] >> 4];
        buffer[2 * i + 1] = kHexDigits[bytes[i] & 0x0F];
    }
    buffer[2 * written] = '\0';
    return 2 * written;
}

std::string BytesToHexA(const uint8_t* bytes, int count) {
    if (count < 1) return {};
    std::string text(2 * static_cast<size_t>(count), '\0');
    // The string's own terminator slot takes the buffer's terminator.
    BytesToHexBuf(bytes, count, text.data());
    return text;
}

std::wstring BytesToHexW(const uint8_t* bytes, int count) {
    // Only a negative count returns here; 0 goes on through ToWide, unlike the test in
    // BytesToHexA.
    if (count < 0) return {};
    return ToWide(BytesToHexA(bytes, count));
}

// "1F2" gives 0x1F and 0x02; "1G" gives nothing, because a broken pair is dropped whole.
int HexToBytes(const char* text, uint8_t* bytes, size_t capacity, int limit) {
    if (!text || !bytes) return 0;
    const size_t room = limit > 0 ? std::min(capacity, static_cast<size_t>(limit)) : capacity;
    size_t written = 0;
    for (const char* pair = text; written < room && pair[0] != '\0'; pair += 2) {
        const int high = HexValue(pair[0]);
        if (high < 0) break;
        // Stopping here also keeps `pair += 2` from stepping over the terminator.
        if (pair[1] == '\0') {
            bytes[written++] = static_cast<uint8_t>(high);
            break;
        }
        const int low = HexValue(pair[1]);
        if (low < 0) break;
        bytes[written++] = static_cast<uint8_t>(high * 16 + low);
    }
    return static_cast<int>(written);
}

void GatherByIndex(const int32_t* indexes, int count, const uint8_t* source, uint8_t* target) {
    for (int i = 0; i < count; ++i) target[i] = source[indexes[i]];
}

// Undoes GatherByIndex when the table is a permutation: with {2, 0, 1}, "abc" gathers to "cab" and
// scatters back to "abc". Indexes are not checked, so they must lie inside `target`.
void ScatterByIndex(const int32_t* indexes, int count, const uint8_t* source, uint8_t* target) {
    for (int i = 0; i < count; ++i) target[indexes[i]] = source[i];
}
