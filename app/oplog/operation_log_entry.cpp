/*
 * Cuts texts to a budget of UTF-16 units or UTF-8 bytes without splitting a character, measuring
 * wide characters one at a time or backing off inside a byte string.
 */
#include "app/oplog/operation_log_entry.h"

namespace {

size_t Utf16Units(wchar_t c) { return static_cast<uint32_t>(c) > 0xFFFF ? 2 : 1; }

size_t Utf8Bytes(wchar_t c) {
    const auto value = static_cast<uint32_t>(c);
    if (value < 0x80) return 1;
    if (value < 0x800) return 2;
    if (value < 0x10000) return 3;
    return 4;
}

template <typename Measure>
std::wstring CutToBudget(std::wstring text, size_t budget, Measure measure) {
    size_t used = 0;
    size_t length = 0;
    for (; length < text.size(); ++length) {
        const size_t size = measure(text[length]);
        if (used + size > budget) break;
        used += size;
    }
    text.resize(length);
    return text;
}

}  // namespace

std::wstring CutToUtf16Units(std::wstring text, size_t units) {
    return CutToBudget(std::move(text), units, Utf16Units);
}

std::wstring CutToUtf8Bytes(std::wstring text, size_t bytes) {
    return CutToBudget(std::move(text), bytes, Utf8Bytes);
}

size_t Utf8PrefixLength(std::string_view bytes, size_t limit) {
    if (bytes.size() <= limit) return bytes.size();
    // With the bytes 61 C3 A9 and a limit of 2, bytes[2] is the continuation byte A9, so the
    // length drops to 1 and C3 goes too.
    size_t length = limit;
    // Back off the continuation bytes of a sequence that the limit cuts.
    while (length > 0 && (static_cast<uint8_t>(bytes[length]) & 0xC0) == 0x80 && limit - length < 3)
        --length;
    // Still on a continuation byte, the input is not valid UTF-8 and is cut at the plain limit.
    return (static_cast<uint8_t>(bytes[length]) & 0xC0) == 0x80 ? limit : length;
}
