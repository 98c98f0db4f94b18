/*
 * Splitting, trimming, replacing and ASCII case mapping are templates that the narrow and wide
 * functions instantiate, so both follow the same rules. Plain conversions forward to
 * text_conversion, while BstrToAnsiAlloc uses the codec directly so that embedded zeros survive.
 * Narrow formatting measures the result and then writes it once; wide formatting has to retry with
 * larger buffers. The functions share no state, so what a call does depends on its arguments and,
 * where formatting or ANSI conversion is involved, on the process's locale settings.
 */
#include "foundation/xlib/string_functions.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <memory>
#include <new>

#include "foundation/xlib/text_conversion.h"
#include "platform/core/codec.h"

namespace {

// glibc's vswprintf answers -1 both to a short buffer and to an encoding
// error, so the buffer doubles up to this size and the text is dropped beyond.
constexpr size_t kMaxWideFormatUnits = size_t{1} << 20;
// Texts of up to 1023 units plus the terminator fit the first attempt; the heap retries start at
// twice this size.
constexpr size_t kStackFormatUnits = 1024;

template <typename Char>
Char LowerAscii(Char ch) {
    // Plain range checks keep the locale out of it: 'Q' becomes 'Q' - 'A' + 'a' = 'q', while an
    // accented letter comes back unchanged.
    return ch >= 'A' && ch <= 'Z' ? static_cast<Char>(ch - 'A' + 'a') : ch;
}

template <typename Char>
Char UpperAscii(Char ch) {
    return ch >= 'a' && ch <= 'z' ? static_cast<Char>(ch - 'a' + 'A') : ch;
}

template <typename Char>
bool IsTrimmed(Char ch) {
    return ch == ' ' || ch == '\r' || ch == '\n';
}

template <typename Char>
std::basic_string<Char> TrimLeft(const std::basic_string<Char>& text) {
    // If the whole text is trimmed, first equals end() and the result is empty.
    const auto first = std::find_if_not(text.begin(), text.end(), IsTrimmed<Char>);
    return std::basic_string<Char>(first, text.end());
}

template <typename Char>
std::basic_string<Char> TrimRight(const std::basic_string<Char>& text) {
    // The reverse search stops at the last unit to keep, and base() points just past it, so that
    // unit stays in the range. For "ab \n" base() is at index 2, giving "ab"; a text of blanks
    // gives begin() and so "".
    const auto last = std::find_if_not(text.rbegin(), text.rend(), IsTrimmed<Char>);
    return std::basic_string<Char>(text.begin(), last.base());
}

template <typename Char>
void Split(const std::basic_string<Char>& text, const std::basic_string<Char>& separator,
           std::vector<std::basic_string<Char>>& list) {
    if (text.empty()) return;
    // An empty separator would be found at start again and again without moving on, so the loop
    // below would never end.
    if (separator.empty()) {
        list.push_back(text);
        return;
    }
    size_t start = 0;
    for (size_t found; (found = text.find(separator, start)) != std::basic_string<Char>::npos;
         start = found + separator.size()) {
        list.push_back(text.substr(start, found - start));
    }
    // The rest after the last separator is a piece even when empty. For "a,,b," the pieces start
    // at 0, 2, 3 and 5, and substr accepts 5, the text's size, and returns "".
    list.push_back(text.substr(start));
}

template <typename Char>
int SplitByChar(const Char* text, Char separator, std::vector<std::basic_string<Char>>& list) {
    if (!text) return 0;
    int pieces = 0;
    std::basic_string<Char> piece;
    for (; *text; ++text) {
        if (*text == separator) {
            list.push_back(std::move(piece));
            // A moved-from string has an unspecified value, so it must be cleared before the next
            // piece is collected.
            piece.clear();
            ++pieces;
        } else {
            piece.push_back(*text);
        }
    }
    // Only the tail is dropped when empty: "," alone still gives one empty piece, added at the
    // separator.
    if (!piece.empty()) {
        list.push_back(std::move(piece));
        ++pieces;
    }
    return pieces;
}

template <typename Char>
std::basic_string<Char> ReplaceAll(std::basic_string<Char>& text,
                                   const std::basic_string<Char>& what,
                                   const std::basic_string<Char>& with) {
    // An empty text matches at every position, so the loop below would never run out of matches.
    if (what.empty()) return text;
    for (size_t found = text.find(what); found != std::basic_string<Char>::npos;
         found = text.find(what, found + with.size())) {
        text.replace(found, what.size(), with);
    }
    return text;
}

// Beyond the stack buffer, doubles a heap buffer until the text fits or the
// limit is reached.
std::wstring FormatWide(const wchar_t* format, va_list arguments) {
    wchar_t onStack[kStackFormatUnits];
    va_list attempt;
    // vswprintf uses up the va_list it is given, so each attempt gets a fresh copy and arguments
    // stays usable for the next size.
    va_copy(attempt, arguments);
    int written = vswprintf(onStack, kStackFormatUnits, format, attempt);
    va_end(attempt);
    if (written >= 0) return std::wstring(onStack, static_cast<size_t>(written));
    // The sizes run from 2048 to 1048576 units, ten attempts at most. An encoding error fails them
    // all and ends in the empty text below.
    for (size_t units = 2 * kStackFormatUnits; units <= kMaxWideFormatUnits; units *= 2) {
        const std::unique_ptr<wchar_t[]> buffer(new (std::nothrow) wchar_t[units]);
        // The nothrow allocation turns lack of memory into an empty result instead of an
        // exception.
        if (!buffer) break;
        va_copy(attempt, arguments);
        written = vswprintf(buffer.get(), units, format, attempt);
        va_end(attempt);
        if (written >= 0) return std::wstring(buffer.get(), static_cast<size_t>(written));
    }
    return {};
}

}  // namespace

std::string ToAnsi(const std::wstring& text) { return WideToAnsiStr(text); }

std::wstring ToWide(const std::string& text) { return AnsiToWideStr(text); }

// Null must not reach the std::string constructor. Null gives "", whereas an empty text goes on to
// AnsiToWideStr and gives " ".
std::wstring ToWide(const char* text) { return text ? ToWide(std::string(text)) : std::wstring(); }

std::wstring FromUtf8(const std::string& text) { return Utf8ToWideStr(text); }

std::string ToUtf8(const std::wstring& text) { return WideToUtf8Str(text); }

char* BstrToAnsiAlloc(std::u16string_view text) {
    // An empty view with a non-null pointer passes this check and yields an array holding just the
    // terminator.
    if (!text.data()) return nullptr;
    std::string utf16le;
    utf16le.reserve(text.size() * 2);
    for (const char16_t unit : text) {
        // The low byte goes first, as the UTF-16LE decoder expects: 0x20AC is stored as AC 20.
        utf16le.push_back(static_cast<char>(unit & 0xFF));
        utf16le.push_back(static_cast<char>(unit >> 8));
    }
    // The terminator is converted with the text, so even an empty text gives
    // a non-empty result unless the code page has no converter.
    const std::string ansi = core::EncodeText(CP_ACP, core::DecodeUtf16Le(utf16le) + L'\0');
    if (ansi.empty()) return nullptr;
    // The size already includes the converted terminator, and memcpy carries embedded zeros across
    // where a string copy would stop.
    char* result = new char[ansi.size()];
    std::memcpy(result, ansi.data(), ansi.size());
    return result;
}

std::wstring FormatWString(const wchar_t* format, ...) {
    if (!format) return {};
    va_list arguments;
    va_start(arguments, format);
    std::wstring text = FormatWide(format, arguments);
    va_end(arguments);
    return text;
}

std::string FormatAString(const char* format, ...) {
    if (!format) return {};
    va_list arguments;
    va_start(arguments, format);
    va_list measure;
    va_copy(measure, arguments);
    // With no buffer vsnprintf only returns the length needed. It consumes measure, which leaves
    // arguments for the writing call. A negative length, meaning a formatting error, leaves the
    // text empty, as 0 does.
    const int length = vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<size_t>(length));
        // Writes the terminator into the string's own terminator slot.
        vsnprintf(text.data(), text.size() + 1, format, arguments);
    }
    va_end(arguments);
    return text;
}

void SplitW(const std::wstring& text, const std::wstring& separator,
            std::vector<std::wstring>& list) {
    Split(text, separator, list);
}

void SplitA(const std::string& text, const std::string& separator,
            std::vector<std::string>& list) {
    Split(text, separator, list);
}

int SplitByCharW(const wchar_t* text, wchar_t separator, std::vector<std::wstring>& list) {
    return SplitByChar(text, separator, list);
}

int SplitByCharA(const char* text, char separator, std::vector<std::string>& list) {
    return SplitByChar(text, separator, list);
}

int CountCharW(const std::wstring& text, wchar_t ch) {
    return static_cast<int>(std::count(text.begin(), text.end(), ch));
}

int CountCharA(const std::string& text, char ch) {
    return static_cast<int>(std::count(text.begin(), text.end(), ch));
}

int FindW(const std::wstring& text, const std::wstring& what) {
    const size_t found = text.find(what);
    // An empty search text is found at 0, even in an empty text.
    return found == std::wstring::npos ? -1 : static_cast<int>(found);
}

// The parameter is a copy, so the caller's string stays unchanged; the same holds for the three
// functions below.
std::wstring ToLowerW(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(), LowerAscii<wchar_t>);
    return text;
}

std::wstring ToUpperW(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(), UpperAscii<wchar_t>);
    return text;
}

std::string ToLowerA(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), LowerAscii<char>);
    return text;
}

std::string ToUpperA(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), UpperAscii<char>);
    return text;
}

std::wstring TrimLeftW(const std::wstring& text) { return TrimLeft(text); }
std::wstring TrimRightW(const std::wstring& text) { return TrimRight(text); }
std::wstring TrimW(const std::wstring& text) { return TrimLeft(TrimRight(text)); }
std::string TrimLeftA(const std::string& text) { return TrimLeft(text); }
std::string TrimRightA(const std::string& text) { return TrimRight(text); }
std::string TrimA(const std::string& text) { return TrimLeft(TrimRight(text)); }

std::wstring ReplaceAllW(std::wstring& text, const std::wstring& what, const std::wstring& with) {
    return ReplaceAll(text, what, with);
}

std::string ReplaceAllA(std::string& text, const std::string& what, const std::string& with) {
    return ReplaceAll(text, what, with);
}

int CompareW(const std::wstring& a, const std::wstring& b) {
    const int order = a.compare(b);
    // compare() promises only a sign, so the two tests reduce it: an order of 5 gives 1 - 0 = 1,
    // and -3 gives 0 - 1 = -1.
    return (order > 0) - (order < 0);
}

int CompareNoCaseW(const std::wstring& a, const std::wstring& b) {
    return CompareW(ToLowerW(a), ToLowerW(b));
}

int32_t AddInts(int32_t a, int32_t b) {
    // Signed overflow is undefined, so the sum is formed unsigned, where it wraps: 2147483647 + 1
    // gives -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
