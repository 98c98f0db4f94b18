/*
 * Reads numbers from text and gives the caller's fallback when no number can be read or it does
 * not fit. The wide integer and double readers cut their text to its ASCII prefix and call the
 * narrow ones, which rest on ReadInteger and ReadDouble. Those skip leading blanks, read as far as
 * the number goes and ignore what follows. ParseDouble adds a second, more forgiving pass, and the
 * colour readers build on ToIntBaseA.
 */
#include "foundation/xlib/number_parsing.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>

#include "foundation/xlib/string_functions.h"

namespace {

// ParseDouble's mark for "nothing read"; a text holding exactly this number
// takes the lenient scan and comes out the same.
constexpr double kNothingRead = 305419896;
constexpr size_t kLenientScanLength = 16;

bool IsBlank(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

bool IsHexDigit(char ch) {
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

std::string_view SkipBlanks(std::string_view text) {
    size_t start = 0;
    while (start < text.size() && IsBlank(text[start])) ++start;
    return text.substr(start);
}

// Numbers are ASCII: the wide text's ASCII prefix reads as the whole text
// would.
std::string AsciiPrefix(const std::wstring& text) {
    std::string ascii;
    for (const wchar_t ch : text) {
        // wchar_t may be signed, hence the test for values below 0; an embedded null character
        // ends the prefix too.
        if (ch <= 0 || ch > 0x7F) break;
        ascii.push_back(static_cast<char>(ch));
    }
    return ascii;
}

template <typename Integer>
std::optional<Integer> ReadInteger(std::string_view text, int base) {
    // std::from_chars requires a base from 2 to 36.
    if (base < 2 || base > 36) return std::nullopt;
    text = SkipBlanks(text);
    bool negative = false;
    // from_chars takes no sign for an unsigned type, so one sign is handled here and a second one,
    // as in "+-5", makes the reading fail.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // The prefix is dropped only when a hexadecimal digit follows; "0xg" keeps it and reads as 0.
    if (base == 16 && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') &&
        IsHexDigit(text[2])) {
        text.remove_prefix(2);
    }
    uint64_t magnitude = 0;
    const char* last = text.data() + text.size();
    if (std::from_chars(text.data(), last, magnitude, base).ec != std::errc()) return std::nullopt;
    const auto largest = static_cast<uint64_t>(std::numeric_limits<Integer>::max());
    // The negative range reaches one further than the positive one.
    if (magnitude > largest + (negative ? 1 : 0)) return std::nullopt;
    // The subtraction wraps in unsigned arithmetic and the cast brings it back: 0 - 5 becomes -5,
    // and the lowest value needs no negation that would overflow.
    return static_cast<Integer>(negative ? 0 - magnitude : magnitude);
}

std::optional<double> ReadDouble(std::string_view text) {
    text = SkipBlanks(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // from_chars accepts '-' itself but not '+', so without this test "+-5" would read as -5.
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    double value = 0;
    const char* last = text.data() + text.size();
    if (std::from_chars(text.data(), last, value).ec != std::errc()) return std::nullopt;
    return value;
}

// Collects digits and counts those after the first character that is neither digit nor '-'. "-.25"
// gives 25 with two decimal places and a negative sign, so -0.25. A text without digits gives
// zero.
double LenientScan(const std::wstring& text) {
    double value = 0;
    double sign = 1;
    bool nonDigitSeen = false;
    int decimalPlaces = 0;
    for (const wchar_t ch : text.substr(0, kLenientScanLength)) {
        if (ch == '-') {
            sign = -1;
        } else if (ch >= '0' && ch <= '9') {
            value = value * 10 + (ch - '0');
            if (nonDigitSeen) ++decimalPlaces;
        } else {
            nonDigitSeen = true;
        }
    }
    for (int i = 0; i < decimalPlaces; ++i) value /= 10;
    return value * sign;
}

}  // namespace

int32_t ToIntW(const std::wstring& text, int32_t fallback) {
    return ToIntA(AsciiPrefix(text), fallback);
}

int32_t ToIntA(const std::string& text, int32_t fallback) {
    return ReadInteger<int32_t>(text, 10).value_or(fallback);
}

int32_t ToIntBaseA(const std::string& text, int base, int32_t fallback) {
    return ReadInteger<int32_t>(text, base).value_or(fallback);
}

int64_t ToInt64W(const std::wstring& text, int64_t fallback) {
    return ToInt64A(AsciiPrefix(text), fallback);
}

int64_t ToInt64A(const std::string& text, int64_t fallback) {
    return ReadInteger<int64_t>(text, 10).value_or(fallback);
}

double ToDoubleW(const std::wstring& text, double fallback) {
    return ToDoubleA(AsciiPrefix(text), fallback);
}

double ToDoubleA(const std::string& text, double fallback) {
    return ReadDouble(text).value_or(fallback);
}

double ParseDouble(const std::wstring& text) {
    const double value = ToDoubleW(text, kNothingRead);
    // The lenient scan runs only when the strict reading got nothing, as for ",5", which becomes
    // ".5" and then 0.5.
    if (value != kNothingRead) return value;
    std::wstring withPoints = text;
    ReplaceAllW(withPoints, L",", L".");
    return LenientScan(TrimW(withPoints));
}

int64_t HexToInt64A(const std::string& text, int64_t fallback) {
    std::string lower = ToLowerA(text);
    // Guarantees exactly one prefix to step over. For " 0xFF" one is inserted before the blank,
    // and strtoull then skips the blank and the text's own prefix, giving 255.
    if (lower.compare(0, 2, "0x") != 0) lower.insert(0, "0x");
    // What follows the "0x" reads as a scanf %x conversion reads it.
    const char* digits = lower.c_str() + 2;
    char* end = nullptr;
    // strtoull sets errno only on failure, so an older ERANGE has to be cleared first.
    errno = 0;
    const unsigned long long value = std::strtoull(digits, &end, 16);
    // Values above 0xFFFFFFFF fall back, and so does "-1", which strtoull wraps to its largest
    // value.
    if (end == digits || errno == ERANGE || value > std::numeric_limits<uint32_t>::max()) {
        return fallback;
    }
    return static_cast<int64_t>(value);
}

COLORREF HexColorToRgbA(const std::string& text) {
    // One leading character, which is not examined, and three pairs of digits: "#FF8000" gives
    // 255, 128 and 0.
    if (text.size() != 7) return 0;
    const auto channel = [&text](size_t start) {
        // The added "0x" keeps a blank or sign inside a pair from being accepted: " 5" reads as 0,
        // not 5.
        return static_cast<unsigned>(ToIntBaseA("0x" + text.substr(start, 2), 16, 0));
    };
    return RGB(channel(1), channel(3), channel(5));
}

COLORREF HexColorToRgbW(const std::wstring& text) { return HexColorToRgbA(ToAnsi(text)); }
