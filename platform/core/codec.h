// Conversions between wide text (32-bit wchar_t, one code point per unit)
// and byte texts in Windows code pages. UTF-8 is converted natively; every
// other code page goes through iconv with one cached descriptor per thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/win_types.h"

// The Windows conversion calls with no flags (other flags are ignored).
// CP_ACP means core::GetAnsiCodePage(). A source length of -1 reads up to and
// including the terminator, which is then converted and counted like any
// other unit. A null destination or a capacity of 0 only measures. Returns the
// units written (or needed), or 0 on failure with errno set: EINVAL for a null
// source, a length of 0 or below -1, a negative capacity or an unknown code
// page; E2BIG when the destination is too small (its content is then
// unspecified). An invalid byte becomes U+FFFD.
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* source, int sourceLength,
                        wchar_t* destination, int destinationCapacity);

// A character the code page cannot represent, and any value that is not a
// Unicode scalar, becomes *defaultChar (or '?') and sets *usedDefault. For
// UTF-8 the replacement is always U+FFFD. usedDefault, when given, is set on
// every successful call.
int WideCharToMultiByte(UINT codePage, DWORD flags, const wchar_t* source, int sourceLength,
                        char* destination, int destinationCapacity, const char* defaultChar,
                        BOOL* usedDefault);

namespace core {

// The code page that stands for "ANSI": UTF-8 unless a test sets another.
UINT GetAnsiCodePage();
// Passing CP_ACP restores UTF-8.
void SetAnsiCodePageForTesting(UINT codePage);

// The code page of device texts that are not valid UTF-8 (936 by default).
UINT GetLegacyCodePage();
void SetLegacyCodePage(UINT codePage);

// Texts written by recorders: UTF-8 when the bytes are valid UTF-8, else the
// legacy code page.
std::wstring DecodeDeviceText(std::string_view bytes);
bool IsValidUtf8(std::string_view bytes);

// Whole-buffer forms of the conversion calls: every byte or unit is converted,
// embedded zeros included. An unknown code page gives an empty result.
std::wstring DecodeText(UINT codePage, std::string_view bytes);
std::string EncodeText(UINT codePage, std::wstring_view text, bool* usedDefault = nullptr);

// An odd trailing byte and an unpaired surrogate each become U+FFFD.
std::wstring DecodeUtf16Le(std::string_view bytes);
// A value that is not a Unicode scalar is written as U+FFFD.
std::string EncodeUtf16Le(std::wstring_view text);

// The iconv name of a Windows code page, or nullptr when it is not supported.
const char* IconvNameForCodePage(UINT codePage);

}  // namespace core
