// String conversions with the library's empty-text rules, formatting,
// splitting, replacing, trimming, case and comparison.
#include "foundation/xlib/string_functions.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/codec.h"
#include "tests/support/scoped_ansi_code_page.h"

namespace {

using testsupport::ScopedAnsiCodePage;

using namespace std::string_literals;
using Pieces = std::vector<std::string>;
using WidePieces = std::vector<std::wstring>;

// Pins down the exact results of the string helpers, mostly through tables of inputs and expected
// outputs. Where a helper has a narrow and a wide form, the tables are often written in narrow
// text and widened character by character, which works because their entries are plain ASCII. The
// conversion tests depend on the ANSI code page, which is shared state, so they set it before they
// convert. Empty input needs care throughout: an empty text converts to a single space in ToAnsi
// and ToWide, a null pointer gives an empty text, and the UTF-8 forms keep empty as empty.
TEST(StringConversions, EmptyAndNullTexts) {
    EXPECT_EQ(ToAnsi(L""), " ");
    EXPECT_EQ(ToWide(""s), L" ");
    EXPECT_EQ(ToWide(""), L" ");
    EXPECT_EQ(ToWide(static_cast<const char*>(nullptr)), L"");
    EXPECT_EQ(FromUtf8(""), L"");
    EXPECT_EQ(ToUtf8(L""), "");
}

TEST(StringConversions, AnsiFollowsTheCodePageAndUtf8DoesNot) {
    // In this page each of the two characters takes two bytes, while the UTF-8 functions must give
    // the same result whatever page is set.
    const ScopedAnsiCodePage cp936(936);
    EXPECT_EQ(ToAnsi(L"中文"), "\xD6\xD0\xCE\xC4");
    EXPECT_EQ(ToWide("\xD6\xD0\xCE\xC4"), L"中文");
    EXPECT_EQ(ToUtf8(L"中文"), "中文");
    EXPECT_EQ(FromUtf8("中文"), L"中文");
}

TEST(StringConversions, BstrToAnsiAllocKeepsEmbeddedZeros) {
    const ScopedAnsiCodePage cp936(936);
    const std::u16string text = u"中\0a"s;
    // The caller owns the returned array and must free it with delete[], which this unique_ptr
    // does.
    const std::unique_ptr<char[]> ansi(BstrToAnsiAlloc(text));
    ASSERT_NE(ansi, nullptr);
    // Three characters become D6 D0, 00, 61 and a closing zero: five bytes. The length is given
    // because a plain C string would end at the embedded zero.
    EXPECT_EQ(std::string(ansi.get(), 5), "\xD6\xD0\0a\0"s);

    // A surrogate pair is one character.
    core::SetAnsiCodePageForTesting(CP_ACP);
    // Two UTF-16 units, D83D DE00, must be joined before encoding; they give four UTF-8 bytes, not
    // two separate sequences.
    const std::unique_ptr<char[]> emoji(BstrToAnsiAlloc(u"\U0001F600"));
    ASSERT_NE(emoji, nullptr);
    EXPECT_STREQ(emoji.get(), "\xF0\x9F\x98\x80");

    // An empty text still gets an array holding just the closing zero. A default-constructed view,
    // whose data pointer is null, gives a null pointer instead.
    const std::unique_ptr<char[]> empty(BstrToAnsiAlloc(u""));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty[0], '\0');
    EXPECT_EQ(BstrToAnsiAlloc(std::u16string_view()), nullptr);

    // There is no converter for this page, so the failure shows as a null pointer and not as an
    // empty array.
    core::SetAnsiCodePageForTesting(12345);
    EXPECT_EQ(BstrToAnsiAlloc(u"abc"), nullptr);
}

TEST(StringFormatting, FormatsLikePrintf) {
    // 2.25 is exact in binary and lies halfway, so printf rounds it to the even digit, 2.2, then
    // pads it with zeros to five places.
    EXPECT_EQ(FormatAString("%s=%d;%05.1f", "key", -3, 2.25), "key=-3;002.2");
    // In the wide format %ls takes a wide text and %s a narrow one.
    EXPECT_EQ(FormatWString(L"%ls=%d:%s", L"键", 7, "narrow"), L"键=7:narrow");
    EXPECT_EQ(FormatAString("%s", ""), "");
    // Through a pointer, which carries no format check, as a caller with a
    // format from data would call it.
    std::string (*formatNarrow)(const char*, ...) = FormatAString;
    EXPECT_EQ(formatNarrow(nullptr), "");
    EXPECT_EQ(FormatWString(nullptr), L"");
}

TEST(StringFormatting, LongResultsArriveWhole) {
    // 1023 characters and their closing zero fill 1024 places exactly, and 1024 characters need
    // one more. The longer lengths must not be cut either.
    for (const int length : {1023, 1024, 5000, 300000}) {
        const std::string narrow(static_cast<size_t>(length), 'n');
        const std::wstring wide(static_cast<size_t>(length), L'w');
        EXPECT_EQ(FormatAString("%s", narrow.c_str()), narrow) << length;
        EXPECT_EQ(FormatWString(L"%ls", wide.c_str()), wide) << length;
    }
}

TEST(StringFormatting, AWideResultBeyondTheLimitGivesNothing) {
    // 3 * 2^20 = 3145728 characters. The result is dropped whole and not shortened, so a caller
    // sees an empty text.
    const std::wstring huge(size_t{3} << 20, L'w');
    EXPECT_EQ(FormatWString(L"%ls", huge.c_str()), L"");
}

TEST(StringSplitting, SplitKeepsEveryPiece) {
    struct SplitCase {
        std::string text;
        std::string separator;
        Pieces expected;
    };
    // A text with n separators gives n + 1 pieces, empty ones included, but an empty text gives
    // none. Matching runs from the left, so "a:::b" splits at its first two colons and leaves
    // ":b". An empty separator never matches and the text stays whole.
    const SplitCase cases[] = {
        {"a,,b,", ",", {"a", "", "b", ""}},
        {"a", ",", {"a"}},
        {",", ",", {"", ""}},
        {"a::b::::c", "::", {"a", "b", "", "c"}},
        {"a:::b", "::", {"a", ":b"}},
        {"", ",", {}},
        {"abc", "", {"abc"}},
        {"", "", {}},
    };
    for (const SplitCase& c : cases) {
        // The entry already present shows that the split appends to the list and does not clear
        // it.
        Pieces pieces = {"kept"};
        SplitA(c.text, c.separator, pieces);
        Pieces expected = {"kept"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(pieces, expected) << '"' << c.text << "\" by \"" << c.separator << '"';

        WidePieces widePieces;
        SplitW(std::wstring(c.text.begin(), c.text.end()),
               std::wstring(c.separator.begin(), c.separator.end()), widePieces);
        ASSERT_EQ(widePieces.size(), c.expected.size()) << c.text;
        for (size_t i = 0; i < widePieces.size(); ++i) {
            EXPECT_EQ(widePieces[i], std::wstring(c.expected[i].begin(), c.expected[i].end()));
        }
    }
}

TEST(StringSplitting, SplitByCharDropsOnlyATrailingEmptyPiece) {
    struct SplitByCharCase {
        const char* text;
        Pieces expected;
    };
    // Unlike SplitA, a separator at the very end adds no empty piece: "a,,b," gives three pieces
    // here and four there. Empty pieces at the start or in the middle stay, so "," alone gives
    // one.
    const SplitByCharCase cases[] = {
        {"a,,b,", {"a", "", "b"}},
        {",a", {"", "a"}},
        {",", {""}},
        {"abc", {"abc"}},
        {"", {}},
        {nullptr, {}},
    };
    for (const SplitByCharCase& c : cases) {
        Pieces pieces = {"kept"};
        // The return value counts the pieces added by this call, not the size of the list.
        EXPECT_EQ(SplitByCharA(c.text, ',', pieces), static_cast<int>(c.expected.size()));
        EXPECT_EQ(Pieces(pieces.begin() + 1, pieces.end()), c.expected) << (c.text ? c.text : "null");
    }
    WidePieces wide;
    EXPECT_EQ(SplitByCharW(L"中;;文;", L';', wide), 3);
    EXPECT_EQ(wide, (WidePieces{L"中", L"", L"文"}));
    // The list still holds three pieces from the call before, yet a null text returns 0.
    EXPECT_EQ(SplitByCharW(nullptr, L';', wide), 0);
}

TEST(StringSearch, CountAndFind) {
    EXPECT_EQ(CountCharA("a,b,,c", ','), 3);
    EXPECT_EQ(CountCharA("", ','), 0);
    EXPECT_EQ(CountCharW(L"中a中", L'中'), 2);
    EXPECT_EQ(FindW(L"hello", L"ll"), 2);
    EXPECT_EQ(FindW(L"hello", L"x"), -1);
    // An empty search text is found at position 0, and -1 is kept for no match.
    EXPECT_EQ(FindW(L"hello", L""), 0);
    EXPECT_EQ(FindW(L"", L"a"), -1);
}

TEST(StringReplace, ReplacesInPlaceWithoutRescanningInsertedText) {
    struct ReplaceCase {
        std::string text;
        std::string what;
        std::string with;
        std::string expected;
    };
    // The search goes on after the inserted text: "aaa" with "a" to "aa" gives six letters, where
    // rescanning would never end. An empty search text changes nothing. In the third row a
    // backslash followed by n, two characters, becomes one line feed.
    const ReplaceCase cases[] = {
        {"aaa", "a", "aa", "aaaaaa"},
        {"abc", "b", "", "ac"},
        {"a\\nb\\n", "\\n", "\n", "a\nb\n"},
        {"xyz", "q", "r", "xyz"},
        {"abab", "ab", "b", "bb"},
        {"abc", "", "x", "abc"},
        {"", "a", "b", ""},
    };
    for (const ReplaceCase& c : cases) {
        std::string text = c.text;
        // The result is returned and also left in the argument, so both are checked.
        EXPECT_EQ(ReplaceAllA(text, c.what, c.with), c.expected) << c.text;
        EXPECT_EQ(text, c.expected) << c.text;

        std::wstring wide(c.text.begin(), c.text.end());
        const std::wstring expected(c.expected.begin(), c.expected.end());
        EXPECT_EQ(ReplaceAllW(wide, std::wstring(c.what.begin(), c.what.end()),
                              std::wstring(c.with.begin(), c.with.end())),
                  expected);
        EXPECT_EQ(wide, expected);
    }
}

TEST(StringTrim, RemovesBlanksAndLineEndsOnly) {
    struct TrimCase {
        std::string text;
        std::string left;
        std::string right;
        std::string both;
    };
    // Spaces, carriage returns and line feeds are removed in any mix, but a tab is kept and also
    // stops the trimming. A text made only of these characters becomes empty.
    const TrimCase cases[] = {
        {"  a b \r\n", "a b \r\n", "  a b", "a b"},
        {"\ta\t", "\ta\t", "\ta\t", "\ta\t"},
        {"\r\n \n", "", "", ""},
        {"", "", "", ""},
        {"x", "x", "x", "x"},
    };
    for (const TrimCase& c : cases) {
        EXPECT_EQ(TrimLeftA(c.text), c.left);
        EXPECT_EQ(TrimRightA(c.text), c.right);
        EXPECT_EQ(TrimA(c.text), c.both);
        const std::wstring wide(c.text.begin(), c.text.end());
        EXPECT_EQ(TrimLeftW(wide), std::wstring(c.left.begin(), c.left.end()));
        EXPECT_EQ(TrimRightW(wide), std::wstring(c.right.begin(), c.right.end()));
        EXPECT_EQ(TrimW(wide), std::wstring(c.both.begin(), c.both.end()));
    }
}

TEST(StringCase, OnlyAsciiLettersChange) {
    EXPECT_EQ(ToLowerW(L"AbZ-ÄÉ中Ω09"), L"abz-ÄÉ中Ω09");
    EXPECT_EQ(ToUpperW(L"aBz-äé中ω09"), L"ABZ-äé中ω09");
    // The characters @, [, ` and { sit directly beside the letter ranges in ASCII, so a range that
    // is one too wide would change them. The high byte must not be taken for a letter.
    EXPECT_EQ(ToLowerA("AbZ@[`{\xC4"), "abz@[`{\xC4");
    EXPECT_EQ(ToUpperA("aBz@[`{\xE4"), "ABZ@[`{\xE4");
}

TEST(StringCompare, OrdersByCharacterValues) {
    struct CompareCase {
        std::wstring a;
        std::wstring b;
        int expected;
        int expectedNoCase;
    };
    // Results are exactly -1, 0 or 1. 'A' (65) sorts before 'a' (97), so "ABC" comes first unless
    // case is ignored. Ignoring case covers ASCII only: U+00C4 and U+00E4 still differ.
    const CompareCase cases[] = {
        {L"abc", L"abd", -1, -1},
        {L"abd", L"abc", 1, 1},
        {L"ABC", L"abc", -1, 0},
        {L"ab", L"abc", -1, -1},
        {L"", L"", 0, 0},
        {L"b", L"B", 1, 0},
        {L"Ä", L"ä", -1, -1},
        {L"中", L"a", 1, 1},
    };
    for (const CompareCase& c : cases) {
        EXPECT_EQ(CompareW(c.a, c.b), c.expected);
        EXPECT_EQ(CompareNoCaseW(c.a, c.b), c.expectedNoCase);
    }
}

TEST(StringMisc, AddIntsWrapsLike32BitArithmetic) {
    EXPECT_EQ(AddInts(2, 3), 5);
    EXPECT_EQ(AddInts(-7, 3), -4);
    // 2147483647 + 1 gives -2147483648. A plain signed addition would be undefined behaviour here,
    // so callers rely on the function for the wrap.
    EXPECT_EQ(AddInts(INT_MAX, 1), INT_MIN);
}

}  // namespace
