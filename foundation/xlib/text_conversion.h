// Conversions between wide text, ANSI (CP_ACP) and UTF-8 held in standard
// strings, and readable texts of error codes. The "Str" forms give one blank
// " " for an empty or failed text; the Exact and UTF-8 forms give "".
#pragma once

#include <string>

// Converts every character, embedded zeros included, then cuts the result
// at its first zero byte.
std::string WideToAnsiStr(const std::wstring& text);
// This and the functions below convert up to the source's first zero.
std::wstring AnsiToWideStr(const std::string& text);
std::string WideToAnsiExact(const std::wstring& text);
std::wstring AnsiToWideExact(const std::string& text);
std::string WideToUtf8Str(const std::wstring& text);
std::wstring Utf8ToWideStr(const std::string& text);
// Utf8ToWideStr, then WideToAnsiStr: "" gives " ".
std::string Utf8ToAnsiStr(const std::string& text);
// AnsiToWideStr, then WideToUtf8Str: "" gives " ".
std::string AnsiToUtf8Str(const std::string& text);
// Through wide text like Utf8ToAnsiStr, but "" for an empty or failed text.
std::string Utf8ToAnsiDirect(const std::string& text);

// "<message>.(<code>)" for an errno value; code 0 means the errno in force
// on entry. "" when the system has no message for the code.
std::string GetSystemErrorText(int code);
