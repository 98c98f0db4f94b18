// The string conversions' empty, failure and zero rules under several ANSI
// code pages, and the error texts.
#include "foundation/xlib/text_conversion.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/core/codec.h"
#include "tests/support/scoped_ansi_code_page.h"

namespace {

using testsupport::ScopedAnsiCodePage;

using namespace std::string_literals;

// Runs one set of conversion checks under four ANSI code pages, then adds single tests for a page
// without converter and for system error texts. Each table row holds one text in wide, ANSI and
// UTF-8 form, so every conversion can be checked against its neighbours. The fixture sets the
// row's page before a test and puts CP_ACP back after it, because the page is shared by all
// conversions. Two rules recur: some functions give a single space for empty or failed input, the
// others an empty text.
constexpr UINT kUnknownCodePage = 12345;

struct CodePageCase {
    const char* name;
    UINT codePage;
    std::wstring wide;
    std::string ansi;
    std::string utf8;
    // A character the page lacks, and its replacement.
    std::wstring missing;
    std::string replacement;
};

// The pages differ in width: the four characters of the 936 row take two bytes each, the seven of
// the 874 row one byte each. With CP_ACP the ANSI form equals the UTF-8 form, and its missing
// character is a lone surrogate, replaced by U+FFFD.
const CodePageCase kCodePageCases[] = {
    // UTF-8 lacks only values that are no characters.
    {"Utf8", CP_ACP, L"中文 ok", "中文 ok", "中文 ok", L"\xD800", "\xEF\xBF\xBD"},
    {"Cp936", 936, L"中文测试", "\xD6\xD0\xCE\xC4\xB2\xE2\xCA\xD4", "中文测试", L"ก", "?"},
    {"Cp874", 874, L"ภาษาไทย", "\xC0\xD2\xC9\xD2\xE4\xB7\xC2", "ภาษาไทย", L"中", "?"},
    {"Cp1254", 1254, L"İğŞış Çöü", "\xDD\xF0\xDE\xFD\xFE\x20\xC7\xF6\xFC", "İğŞış Çöü", L"中",
     "?"},
};

class TextConversionTest : public ::testing::TestWithParam<CodePageCase> {
protected:
    void SetUp() override { core::SetAnsiCodePageForTesting(GetParam().codePage); }
    void TearDown() override { core::SetAnsiCodePageForTesting(CP_ACP); }
};

// The four Str functions that read or write ANSI text turn empty into one space. The Exact and
// Direct forms and the two that link wide text and UTF-8 keep it empty, so swapping one function
// for another changes what callers see.
TEST_P(TextConversionTest, EmptyTextsFollowEachFormsRule) {
    EXPECT_EQ(WideToAnsiStr(L""), " ");
    EXPECT_EQ(AnsiToWideStr(""), L" ");
    EXPECT_EQ(Utf8ToAnsiStr(""), " ");
    EXPECT_EQ(AnsiToUtf8Str(""), " ");
    EXPECT_EQ(WideToAnsiExact(L""), "");
    EXPECT_EQ(AnsiToWideExact(""), L"");
    EXPECT_EQ(WideToUtf8Str(L""), "");
    EXPECT_EQ(Utf8ToWideStr(""), L"");
    EXPECT_EQ(Utf8ToAnsiDirect(""), "");
}

TEST_P(TextConversionTest, TextsConvertBetweenAllThreeForms) {
    const CodePageCase& c = GetParam();
    EXPECT_EQ(WideToAnsiStr(c.wide), c.ansi);
    EXPECT_EQ(WideToAnsiExact(c.wide), c.ansi);
    EXPECT_EQ(AnsiToWideStr(c.ansi), c.wide);
    EXPECT_EQ(AnsiToWideExact(c.ansi), c.wide);
    EXPECT_EQ(Utf8ToWideStr(c.utf8), c.wide);
    EXPECT_EQ(WideToUtf8Str(c.wide), c.utf8);
    EXPECT_EQ(Utf8ToAnsiStr(c.utf8), c.ansi);
    EXPECT_EQ(Utf8ToAnsiDirect(c.utf8), c.ansi);
    EXPECT_EQ(AnsiToUtf8Str(c.ansi), c.utf8);
}

TEST_P(TextConversionTest, CharactersThePageLacksBecomeItsReplacement) {
    const CodePageCase& c = GetParam();
    const std::string expected = "a" + c.replacement;
    EXPECT_EQ(WideToAnsiStr(L"a" + c.missing), expected);
    EXPECT_EQ(WideToAnsiExact(L"a" + c.missing), expected);
    // The character passes through UTF-8 first; in the rows other than CP_ACP it survives that
    // step and is lost only on the way to the ANSI page.
    EXPECT_EQ(Utf8ToAnsiStr("a" + WideToUtf8Str(c.missing)), expected);
    EXPECT_EQ(Utf8ToAnsiDirect("a" + WideToUtf8Str(c.missing)), expected);
}

TEST_P(TextConversionTest, TextsEndAtTheirFirstZero) {
    const CodePageCase& c = GetParam();
    // WideToAnsiStr converts the zero and what follows, then cuts.
    EXPECT_EQ(WideToAnsiStr(c.wide + L'\0' + c.wide), c.ansi);
    // The input has four characters, so the space rule for empty input does not apply, although
    // the cut leaves nothing.
    EXPECT_EQ(WideToAnsiStr(L"\0abc"s), "");
    EXPECT_EQ(WideToAnsiExact(c.wide + L'\0' + c.wide), c.ansi);
    EXPECT_EQ(AnsiToWideStr(c.ansi + '\0' + c.ansi), c.wide);
    EXPECT_EQ(AnsiToWideExact(c.ansi + '\0' + c.ansi), c.wide);
    EXPECT_EQ(Utf8ToWideStr(c.utf8 + '\0' + c.utf8), c.wide);
    EXPECT_EQ(WideToUtf8Str(c.wide + L'\0' + c.wide), c.utf8);
}

// The row names become part of the test names, so they must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(AnsiCodePages, TextConversionTest, ::testing::ValuesIn(kCodePageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextConversion, ChineseUtf8ReadsAsItsCp936Form) {
    const ScopedAnsiCodePage cp936(936);
    const std::wstring fromUtf8 = Utf8ToWideStr("中文测试");
    EXPECT_EQ(fromUtf8, AnsiToWideStr("\xD6\xD0\xCE\xC4\xB2\xE2\xCA\xD4"));
    EXPECT_EQ(fromUtf8, L"中文测试");
}

TEST(TextConversion, AnAnsiPageWithoutConverterFailsEachFormItsOwnWay) {
    // A failure gives the same value as an empty input does, a space or an empty text, so callers
    // cannot tell the two apart by the result.
    const ScopedAnsiCodePage unknown(kUnknownCodePage);
    EXPECT_EQ(WideToAnsiStr(L"abc"), " ");
    EXPECT_EQ(AnsiToWideStr("abc"), L" ");
    EXPECT_EQ(Utf8ToAnsiStr("abc"), " ");
    EXPECT_EQ(AnsiToUtf8Str("abc"), " ");
    EXPECT_EQ(WideToAnsiExact(L"abc"), "");
    EXPECT_EQ(AnsiToWideExact("abc"), L"");
    EXPECT_EQ(Utf8ToAnsiDirect("abc"), "");
    // UTF-8 does not depend on the ANSI page.
    EXPECT_EQ(Utf8ToWideStr("abc"), L"abc");
    EXPECT_EQ(WideToUtf8Str(L"abc"), "abc");
}

TEST(SystemErrorTextTest, KnownCodesEndInTheirNumber) {
    // The text is the system's message, then a full stop and the code in brackets.
    EXPECT_EQ(GetSystemErrorText(ENOENT), "No such file or directory.(2)");
    EXPECT_EQ(GetSystemErrorText(EACCES), "Permission denied.(13)");
}

TEST(SystemErrorTextTest, CodeZeroTakesErrno) {
    // Set directly before the call, since other library calls in between could change errno.
    errno = EEXIST;
    EXPECT_EQ(GetSystemErrorText(0), "File exists.(17)");
}

TEST(SystemErrorTextTest, UnknownCodesGiveNoText) {
    // The C library's own message function may make up a text such as "Unknown error 99999"; here
    // an unknown code must give nothing.
    EXPECT_EQ(GetSystemErrorText(99999), "");
    EXPECT_EQ(GetSystemErrorText(-5), "");
}

}  // namespace
