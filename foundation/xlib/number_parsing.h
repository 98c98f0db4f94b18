// Numbers read from the start of a text with a fallback, independent of the
// locale: leading blanks and one '+' are skipped, a '-' is accepted, and what
// follows the number is ignored. A text without a number at its start, or a
// number outside the result type, gives the fallback.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/win_types.h"

// Base 10.
int32_t ToIntW(const std::wstring& text, int32_t fallback);
int32_t ToIntA(const std::string& text, int32_t fallback);
// Bases 2 to 36 (others give the fallback); base 16 accepts a leading "0x".
int32_t ToIntBaseA(const std::string& text, int base, int32_t fallback);
int64_t ToInt64W(const std::wstring& text, int64_t fallback);
int64_t ToInt64A(const std::string& text, int64_t fallback);
double ToDoubleW(const std::wstring& text, double fallback);
double ToDoubleA(const std::string& text, double fallback);

// Never fails: ToDoubleW first; when that reads nothing, a lenient scan of
// the first 16 characters with ',' taken as '.', in which every digit after
// a non-digit counts as a decimal place and a '-' anywhere makes the value
// negative. ",25" gives 0.25, "1,25" gives 1, a text without digits 0.
double ParseDouble(const std::wstring& text);

// A hexadecimal text with or without "0x"; values beyond 32 bits give the
// fallback.
int64_t HexToInt64A(const std::string& text, int64_t fallback);

// "#RRGGBB" as a Windows colour value (red in the low byte); 0 for a text
// whose length is not 7. The first character is not examined; a pair that
// is not hexadecimal reads as 0.
COLORREF HexColorToRgbA(const std::string& text);
// Through ToAnsi.
COLORREF HexColorToRgbW(const std::wstring& text);
