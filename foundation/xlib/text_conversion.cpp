/*
 * Decode and Encode separate an empty text from a code page without a converter, and the public
 * functions then pick the fallback, a blank or an empty text. ANSI and UTF-8 are converted into
 * each other by chaining two functions through wide text, so the fallback of the first step
 * becomes the input of the second.
 */
#include "foundation/xlib/text_conversion.h"

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string_view>

#include "platform/core/codec.h"
#include "platform/core/error_text.h"

namespace {

const std::string kBlank = " ";
const std::wstring kWideBlank = L" ";

// The view points into the text's own buffer, so the text must outlive it. "ab\0cd" gives a view
// of two units.
template <typename Unit>
std::basic_string_view<Unit> UpToFirstZero(const std::basic_string<Unit>& text) {
    return std::basic_string_view<Unit>(text.c_str());
}

// A non-empty text always converts to at least one unit (an unconvertible
// one becomes a replacement), so an empty result means the code page has no
// converter.
std::optional<std::wstring> Decode(UINT codePage, std::string_view bytes) {
    // Empty input is a success with an empty value; nullopt is kept for failure, so value_or
    // replaces only that.
    if (bytes.empty()) return std::wstring();
    std::wstring text = core::DecodeText(codePage, bytes);
    if (text.empty()) return std::nullopt;
    return text;
}

std::optional<std::string> Encode(UINT codePage, std::wstring_view text) {
    if (text.empty()) return std::string();
    std::string bytes = core::EncodeText(codePage, text);
    if (bytes.empty()) return std::nullopt;
    return bytes;
}

}  // namespace

std::string WideToAnsiStr(const std::wstring& text) {
    if (text.empty()) return kBlank;
    const std::optional<std::string> bytes = Encode(CP_ACP, text);
    if (!bytes) return kBlank;
    // A text that begins with a zero is not empty() and so passes the first check, but comes out
    // here as "", not as the blank.
    return std::string(bytes->c_str());
}

std::wstring AnsiToWideStr(const std::string& text) {
    if (text.empty()) return kWideBlank;
    return Decode(CP_ACP, UpToFirstZero(text)).value_or(kWideBlank);
}

std::string WideToAnsiExact(const std::wstring& text) {
    return Encode(CP_ACP, UpToFirstZero(text)).value_or(std::string());
}

std::wstring AnsiToWideExact(const std::string& text) {
    return Decode(CP_ACP, UpToFirstZero(text)).value_or(std::wstring());
}

std::string WideToUtf8Str(const std::wstring& text) {
    return Encode(CP_UTF8, UpToFirstZero(text)).value_or(std::string());
}

std::wstring Utf8ToWideStr(const std::string& text) {
    return Decode(CP_UTF8, UpToFirstZero(text)).value_or(std::wstring());
}

std::string Utf8ToAnsiStr(const std::string& text) { return WideToAnsiStr(Utf8ToWideStr(text)); }

std::string AnsiToUtf8Str(const std::string& text) { return WideToUtf8Str(AnsiToWideStr(text)); }

std::string Utf8ToAnsiDirect(const std::string& text) {
    return WideToAnsiExact(Utf8ToWideStr(text));
}

std::string GetSystemErrorText(int code) {
    // errno is read before any other call can change it.
    if (code == 0) code = errno;
    const std::string message = core::SystemErrorText(code);
    if (message.empty()) return {};
    char suffix[16];
    // Ten digits are the most a 32-bit value needs, so the suffix takes at most 14 of the 16
    // bytes, terminator included.
    std::snprintf(suffix, sizeof suffix, ".(%u)", static_cast<unsigned>(code));
    return message + suffix;
}
