// Runs the utility library's readers of numbers, dates, hexadecimal texts
// and key=value lines on arbitrary input, taken once as UTF-8 and once as
// raw wide units, and aborts when a result breaks its contract.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/xlib/hex_bytes.h"
#include "foundation/xlib/key_value_lines.h"
#include "foundation/xlib/number_parsing.h"
#include "foundation/xlib/string_functions.h"
#include "foundation/xlib/x_date_time.h"
#include "platform/core/codec.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

bool IsTrimmedAtBothEnds(const std::wstring& text) {
    const auto trimmed = [](wchar_t ch) { return ch == L' ' || ch == L'\r' || ch == L'\n'; };
    return text.empty() || (!trimmed(text.front()) && !trimmed(text.back()));
}

// Destinations are sized exactly, so that the sanitizer sees any write past
// them.
void ReadHex(const std::string& narrow) {
    std::vector<uint8_t> whole(narrow.size() / 2 + 1);
    const int written = HexToBytes(narrow.c_str(), whole.data(), whole.size(), 0);
    Require(written >= 0 && static_cast<size_t>(written) <= whole.size());

    std::vector<uint8_t> small(3);
    Require(HexToBytes(narrow.c_str(), small.data(), small.size(), 0) <= 3);
    Require(HexToBytes(narrow.c_str(), small.data(), small.size(), 2) <= 2);
    Require(HexToBytes(narrow.c_str(), small.data(), small.size(), 1000) <= 3);

    HexToInt64A(narrow, 0);
    HexColorToRgbA(narrow);
}

void ReadText(const std::wstring& text) {
    ParseDouble(text);

    // Two fallbacks differ only where the fallback is the answer.
    const int32_t number = ToIntW(text, 1);
    Require(number == ToIntW(text, 2) || number == 1);
    const int64_t wide = ToInt64W(text, 1);
    Require(wide == ToInt64W(text, 2) || wide == 1);

    xDateTime value;
    if (value.Parse(text)) {
        Require(IsValidDateTime(value.GetYear(), value.GetMonth(), value.GetDay(),
                                value.GetHour(), value.GetMinute(), value.GetSecond(), 0));
    } else {
        Require(value == xDateTime());
    }

    std::wstring key;
    std::wstring entry;
    if (SplitKeyValueW(text, key, entry)) {
        Require(IsTrimmedAtBothEnds(key) && IsTrimmedAtBothEnds(entry));
        Require(key.size() + entry.size() < text.size());
    }

    HexColorToRgbW(text);
    ReadHex(ToAnsi(text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ReadHex(bytes);
    ReadText(core::DecodeText(CP_UTF8, bytes));

    // The same bytes as wide units, most of them not Unicode scalars.
    std::wstring units(size / sizeof(wchar_t), L'\0');
    if (!units.empty()) std::memcpy(units.data(), data, units.size() * sizeof(wchar_t));
    ReadText(units);
    return 0;
}
