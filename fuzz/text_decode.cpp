// Feeds arbitrary bytes through every code page in both directions, measuring
// before writing, and aborts when the passes disagree or a round trip that
// must be exact is not.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/codec.h"

namespace {

constexpr UINT kUnknownCodePage = 12345;
constexpr UINT kCodePages[] = {CP_ACP, CP_UTF8, 874,  932,  936,   949,   950,   1250,
                               1252,   1254,    1255, 1258, 20127, 28591, 54936, kUnknownCodePage};

void Require(bool condition) {
    if (!condition) std::abort();
}

// Buffers are sized exactly, so that the sanitizer sees any write past them.
std::wstring DecodeMeasured(UINT codePage, const char* bytes, int length) {
    const int needed = MultiByteToWideChar(codePage, 0, bytes, length, nullptr, 0);
    // Empty input and a failed call both end here as an empty string, which the caller still
    // compares with the codec's own result.
    if (needed <= 0) return {};
    std::vector<wchar_t> wide(static_cast<size_t>(needed));
    Require(MultiByteToWideChar(codePage, 0, bytes, length, wide.data(), needed) == needed);
    // One unit too few must give 0, not a cut text. With needed at 1 the short size would be 0,
    // which asks for a measurement again and returns 1, so that case is left out.
    if (needed > 1) {
        std::vector<wchar_t> tooSmall(static_cast<size_t>(needed) - 1);
        Require(MultiByteToWideChar(codePage, 0, bytes, length, tooSmall.data(), needed - 1) == 0);
    }
    return std::wstring(wide.data(), wide.size());
}

std::string EncodeMeasured(UINT codePage, const std::wstring& text) {
    const int length = static_cast<int>(text.size());
    BOOL measuredDefault = FALSE;
    const int needed = WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, nullptr,
                                           &measuredDefault);
    if (needed <= 0) return {};
    std::vector<char> bytes(static_cast<size_t>(needed));
    BOOL writtenDefault = FALSE;
    Require(WideCharToMultiByte(codePage, 0, text.data(), length, bytes.data(), needed, nullptr,
                                &writtenDefault) == needed);
    // The measuring pass writes nothing, yet it must report the use of a default character just as
    // the writing pass does.
    Require(measuredDefault == writtenDefault);
    if (needed > 1) {
        std::vector<char> tooSmall(static_cast<size_t>(needed) - 1);
        Require(WideCharToMultiByte(codePage, 0, text.data(), length, tooSmall.data(), needed - 1,
                                    nullptr, nullptr) == 0);
    }
    return std::string(bytes.data(), bytes.size());
}

// Surrogate halves count as failures, so a decoder must give U+1F600 as the single unit 0x1F600,
// not as the pair D83D DE00.
bool AllScalars(const std::wstring& text) {
    for (const wchar_t unit : text) {
        const auto value = static_cast<uint32_t>(unit);
        if ((value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Lengths are passed as int. A byte can decode to one unit and that unit encode to four bytes,
    // so four times the size has to fit.
    if (size > INT_MAX / 4) return 0;
    // A std::string keeps a terminator after the data for the -1 length.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const int length = static_cast<int>(bytes.size());
    // The same bytes read as wide units, most of them not Unicode scalars.
    std::wstring units(size / sizeof(wchar_t), L'\0');
    if (!units.empty()) std::memcpy(units.data(), data, units.size() * sizeof(wchar_t));

    for (const UINT codePage : kCodePages) {
        const std::wstring decoded = DecodeMeasured(codePage, bytes.data(), length);
        Require(decoded == core::DecodeText(codePage, bytes));
        Require(AllScalars(decoded));
        Require(EncodeMeasured(codePage, decoded) == core::EncodeText(codePage, decoded));

        // A length of -1 takes in the terminator, hence the + 1: the bytes "AB", NUL, "C" become
        // three bytes, "AB" and its NUL.
        const std::string terminated(bytes.c_str(), std::strlen(bytes.c_str()) + 1);
        Require(DecodeMeasured(codePage, bytes.c_str(), -1) ==
                core::DecodeText(codePage, terminated));

        // These units may have no encoding at all, so agreement between the two encoders is asked
        // for, not a round trip.
        Require(EncodeMeasured(codePage, units) == core::EncodeText(codePage, units));
    }

    const std::wstring utf8 = core::DecodeText(CP_UTF8, bytes);
    // Malformed bytes may be replaced in the first decoding, so the text must survive a round trip
    // here, while the bytes must do so only when they were valid UTF-8.
    Require(core::DecodeText(CP_UTF8, core::EncodeText(CP_UTF8, utf8)) == utf8);
    if (core::IsValidUtf8(bytes)) Require(core::EncodeText(CP_UTF8, utf8) == bytes);
    core::DecodeDeviceText(bytes);

    const std::wstring utf16 = core::DecodeUtf16Le(bytes);
    Require(AllScalars(utf16));
    Require(core::DecodeUtf16Le(core::EncodeUtf16Le(utf16)) == utf16);
    // Units that are not scalars cannot come back unchanged, but what they are encoded to must
    // still decode to scalars.
    Require(AllScalars(core::DecodeUtf16Le(core::EncodeUtf16Le(units))));
    return 0;
}
