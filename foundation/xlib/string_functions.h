// Everyday operations on standard strings: encoding conversions with the
// utility library's empty-text rules, printf-style formatting, splitting,
// counting, case, trimming, replacing and comparing. Narrow twins end in A,
// wide ones in W; positions count units and "not found" is -1. Nothing
// throws.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// WideToAnsiStr / AnsiToWideStr: one blank " " for an empty or failed text.
std::string ToAnsi(const std::wstring& text);
std::wstring ToWide(const std::string& text);
// A null text gives ""; otherwise ToWide of the text.
std::wstring ToWide(const char* text);
// Utf8ToWideStr / WideToUtf8Str: "" for an empty or failed text.
std::wstring FromUtf8(const std::string& text);
std::string ToUtf8(const std::wstring& text);
// A new array (freed with delete[]) holding the ANSI form of every unit of
// the UTF-16 text, embedded zeros included, plus a terminator; nullptr for a
// null view or a failed conversion.
char* BstrToAnsiAlloc(std::u16string_view text);

// "" for a null format or a formatting error. Wide formats take wide text
// arguments as %ls (glibc reads %s as narrow). A wide result longer than
// about a million characters gives "".
std::wstring FormatWString(const wchar_t* format, ...);
std::string FormatAString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Appends the pieces between occurrences of the separator, empty ones
// included; "a,,b," gives "a", "", "b", "". An empty text appends nothing; an
// empty separator appends the whole text as one piece.
void SplitW(const std::wstring& text, const std::wstring& separator,
            std::vector<std::wstring>& list);
void SplitA(const std::string& text, const std::string& separator,
            std::vector<std::string>& list);
// Like SplitW, but a separator at the very end adds no empty piece: "a,,b,"
// gives "a", "", "b". Returns the number of pieces appended; a null or empty
// text appends none.
int SplitByCharW(const wchar_t* text, wchar_t separator, std::vector<std::wstring>& list);
int SplitByCharA(const char* text, char separator, std::vector<std::string>& list);

int CountCharW(const std::wstring& text, wchar_t ch);
int CountCharA(const std::string& text, char ch);
int FindW(const std::wstring& text, const std::wstring& what);

// Only A-Z and a-z change, whatever the locale.
std::wstring ToLowerW(std::wstring text);
std::wstring ToUpperW(std::wstring text);
std::string ToLowerA(std::string text);
std::string ToUpperA(std::string text);

// Remove blanks, carriage returns and line feeds; tabs stay.
std::wstring TrimLeftW(const std::wstring& text);
std::wstring TrimRightW(const std::wstring& text);
std::wstring TrimW(const std::wstring& text);
std::string TrimLeftA(const std::string& text);
std::string TrimRightA(const std::string& text);
std::string TrimA(const std::string& text);

// Replaces in place and returns a copy of the result. The search resumes
// after each inserted text, so "a" -> "aa" on "aaa" ends with six a's. An
// empty search text changes nothing.
std::wstring ReplaceAllW(std::wstring& text, const std::wstring& what, const std::wstring& with);
std::string ReplaceAllA(std::string& text, const std::string& what, const std::string& with);

// -1, 0 or 1 by wchar_t values, a prefix first.
int CompareW(const std::wstring& a, const std::wstring& b);
// CompareW of the ToLowerW forms.
int CompareNoCaseW(const std::wstring& a, const std::wstring& b);

// The 32-bit sum, wrapping on overflow.
int32_t AddInts(int32_t a, int32_t b);
