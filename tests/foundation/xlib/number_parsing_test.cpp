// Number readers: fallbacks, 32-bit ranges, the locale-free decimal point,
// ParseDouble's lenient scan, hexadecimal values and colours.
#include "foundation/xlib/number_parsing.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace {

// No case parses to this number, so getting it back can only mean that the reader gave up.
constexpr int32_t kFallback = -77;

struct IntCase {
    std::string text;
    int32_t expected;
};

// Leading white space is skipped, then one sign may come directly before the digits, and reading
// ends at the first other character. A number outside the 32-bit range gives the fallback and is
// not clamped: 2147483647 is read, 2147483648 is not.
TEST(NumberParsing, ToIntReadsA32BitNumberAtTheStart) {
    const IntCase cases[] = {
        {" 42abc", 42},
        {"\t\r\n 7", 7},
        {"-15", -15},
        {"+8", 8},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int32_t>::min()},
        {"2147483648", kFallback},
        {"-2147483649", kFallback},
        {"99999999999", kFallback},
        {"abc", kFallback},
        {"", kFallback},
        {" ", kFallback},
        {"+-5", kFallback},
        {"--5", kFallback},
        {"- 5", kFallback},
        {"+", kFallback},
        {"12.9", 12},
    };
    for (const IntCase& c : cases) {
        EXPECT_EQ(ToIntA(c.text, kFallback), c.expected) << '"' << c.text << '"';
        // Widening character by character is enough because the texts in the table are plain
        // ASCII.
        const std::wstring wide(c.text.begin(), c.text.end());
        EXPECT_EQ(ToIntW(wide, kFallback), c.expected) << '"' << c.text << '"';
    }
}

// Digits after the foreign character are not joined to those before it: the first text gives 12,
// not 123.
TEST(NumberParsing, WideReadersStopAtTheFirstCharacterBeyondAscii) {
    EXPECT_EQ(ToIntW(L"12中3", kFallback), 12);
    EXPECT_EQ(ToIntW(L"中3", kFallback), kFallback);
    EXPECT_EQ(ToInt64W(L"5\u0663", 0), 5);  // an Arabic-Indic digit is no digit here
    EXPECT_DOUBLE_EQ(ToDoubleW(L"2.5€", 0), 2.5);
}

TEST(NumberParsing, ToInt64ReadsThe64BitRange) {
    EXPECT_EQ(ToInt64A("99999999999", 0), 99999999999);
    // The minimum comes from numeric_limits because C++ has no negative literals, and
    // 9223372036854775808 alone does not fit in int64_t.
    EXPECT_EQ(ToInt64W(L" -9223372036854775808x", 0), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(ToInt64A("9223372036854775807", 0), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(ToInt64A("9223372036854775808", 3), 3);
    EXPECT_EQ(ToInt64A("-9223372036854775809", 3), 3);
    EXPECT_EQ(ToInt64W(L"", 3), 3);
    EXPECT_EQ(ToInt64W(L"x1", 3), 3);
}

// The 0x prefix counts only in base 16. In base 10 "0x10" is a 0 followed by text, and "0x" with
// no hex digit after it also reads as that 0. "zz" in base 36 is 35 * 36 + 35 = 1295. Bases
// outside 2 to 36 give the fallback.
TEST(NumberParsing, ToIntBaseReadsOtherBases) {
    EXPECT_EQ(ToIntBaseA("0x1F", 16, kFallback), 31);
    EXPECT_EQ(ToIntBaseA("0X1f", 16, kFallback), 31);
    EXPECT_EQ(ToIntBaseA("1f", 16, kFallback), 31);
    EXPECT_EQ(ToIntBaseA("-0x10", 16, kFallback), -16);
    EXPECT_EQ(ToIntBaseA("0x", 16, kFallback), 0);
    EXPECT_EQ(ToIntBaseA("0xg", 16, kFallback), 0);
    EXPECT_EQ(ToIntBaseA("0x80000000", 16, kFallback), kFallback);
    EXPECT_EQ(ToIntBaseA("0x10", 10, kFallback), 0);
    EXPECT_EQ(ToIntBaseA("101", 2, kFallback), 5);
    EXPECT_EQ(ToIntBaseA("zz", 36, kFallback), 1295);
    EXPECT_EQ(ToIntBaseA("12", 1, kFallback), kFallback);
    EXPECT_EQ(ToIntBaseA("12", 37, kFallback), kFallback);
    EXPECT_EQ(ToIntBaseA("12", 0, kFallback), kFallback);
}

struct DoubleCase {
    std::wstring text;
    double expected;
};

// A comma ends the number, so "1,25" is 1, while ",5" has no digit before the comma and gives the
// fallback. "1e999" is too large for a double and gives the fallback, not infinity.
TEST(NumberParsing, ToDoubleReadsADecimalNumberAtTheStart) {
    const DoubleCase cases[] = {
        {L"2.5", 2.5},     {L"  +0.125x", 0.125}, {L"-.5", -0.5},   {L"1e3", 1000},
        {L"1,25", 1},      {L"7.", 7},            {L"abc", -1},     {L"", -1},
        {L"+-1", -1},      {L"1e999", -1},        {L",5", -1},      {L"-1E-2", -0.01},
    };
    for (const DoubleCase& c : cases) {
        EXPECT_DOUBLE_EQ(ToDoubleW(c.text, -1), c.expected) << std::string(c.text.begin(), c.text.end());
        const std::string narrow(c.text.begin(), c.text.end());
        EXPECT_DOUBLE_EQ(ToDoubleA(narrow, -1), c.expected) << narrow;
    }
}

// The scan runs only when no number can be read at the start, so "1,25" stays 1 but ",25" becomes
// 0.25. In the scan, digits after other characters count as decimals: "ab12" gives 0.12. A minus
// between them turns the whole result negative, as "x1-2" giving -0.12 shows.
TEST(NumberParsing, ParseDoubleFallsBackToALenientScan) {
    const DoubleCase cases[] = {
        {L"2.5", 2.5},
        {L"1,25", 1},
        {L",25", 0.25},
        {L"-.5", -0.5},
        {L" ,5 ", 0.5},
        {L"abc", 0},
        {L"", 0},
        {L"ab12", 0.12},
        {L"x1-2", -0.12},
        {L"305419896", 305419896},
        {L"--", 0},
        // Only the first 16 characters are scanned.
        {L"x12345678901234567", 0.123456789012345},
    };
    for (const DoubleCase& c : cases) {
        EXPECT_NEAR(ParseDouble(c.text), c.expected, 1e-12)
            << std::string(c.text.begin(), c.text.end());
    }
}

// Part of the program runs under the user's locale after start-up; numbers in
// files keep the decimal point.
TEST(NumberParsing, ADecimalCommaLocaleChangesNothing) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string it returned.
    const std::string saved = previous ? previous : "C";
    bool installed = false;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"}) {
        // A failed setlocale returns null and leaves the locale as it was, so the skip below has
        // nothing to restore.
        if (std::setlocale(LC_NUMERIC, name)) {
            installed = true;
            break;
        }
    }
    if (!installed) GTEST_SKIP() << "no decimal-comma locale is installed";
    EXPECT_DOUBLE_EQ(ToDoubleA("0.5", -1), 0.5);
    EXPECT_DOUBLE_EQ(ParseDouble(L"2.25"), 2.25);
    EXPECT_DOUBLE_EQ(ParseDouble(L"1,5"), 1);
    // The locale belongs to the whole process, so later tests would otherwise run with the decimal
    // comma.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

// The 64-bit result keeps ffffffff at 4294967295, apart from the fallback of -1. 100000000 is 2 to
// the power of 32, one too many, and gives the fallback. A bare "0x" does so as well, unlike in
// ToIntBaseA, where it reads as 0.
TEST(NumberParsing, HexToInt64ReadsUpTo32Bits) {
    struct HexCase {
        std::string text;
        int64_t expected;
    };
    const HexCase cases[] = {
        {"FF", 255},
        {"0xff", 255},
        {"0XfF", 255},
        {"ffffffff", 0xFFFFFFFF},
        {"100000000", -1},
        {"ffffffffffffffffffff", -1},
        {"zz", -1},
        {"", -1},
        {"0x", -1},
        {"12g", 0x12},
        {" 1a", 0x1A},
    };
    for (const HexCase& c : cases) {
        EXPECT_EQ(HexToInt64A(c.text, -1), c.expected) << '"' << c.text << '"';
    }
}

// The text must be one leading character and six digits. That character need not be '#', as the X
// case shows. "#FF8000" gives red 255, green 128 and blue 0, which is 0x0080FF as a COLORREF. A
// pair that is not hexadecimal counts as 0 without spoiling the others.
TEST(NumberParsing, HexColoursPutRedInTheLowByte) {
    struct ColourCase {
        std::string text;
        COLORREF expected;
    };
    const ColourCase cases[] = {
        {"#00FF00", RGB(0, 255, 0)},
        {"#FF8000", RGB(255, 128, 0)},
        {"#0000ff", RGB(0, 0, 255)},
        {"X102030", RGB(0x10, 0x20, 0x30)},
        {"00FF00", 0},
        {"#00FF000", 0},
        {"", 0},
        {"#zz10gg", RGB(0, 0x10, 0)},
    };
    for (const ColourCase& c : cases) {
        EXPECT_EQ(HexColorToRgbA(c.text), c.expected) << '"' << c.text << '"';
        const std::wstring wide(c.text.begin(), c.text.end());
        EXPECT_EQ(HexColorToRgbW(wide), c.expected) << '"' << c.text << '"';
    }
    EXPECT_EQ(HexColorToRgbW(L"#中0000"), 0u);
}

}  // namespace
