// The twelve code-page conversions in both shapes under several ANSI code
// pages, the emptied destination on failure, and the UTF-8 mark test.
#include "foundation/code_page.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/codec.h"
#include "tests/support/test_home.h"

namespace {

// Runs six conversions between UTF-8, ANSI and wide text, each as an allocating and a buffer
// function, against samples that spell one text in all three forms. The tables hold the function
// pairs, ForEachConversion hands every pair to a check, and ExpectConverts compares both functions
// with the sample. The parameterised tests repeat this for each ANSI code page, which the fixture
// sets before a test and puts back afterwards. An unknown code page and the UTF-8 mark test have
// tests of their own at the end.
enum class Form { kUtf8, kAnsi, kWide };

// One text in its three forms under the ANSI code page of the test.
struct Sample {
    std::wstring wide;
    std::string ansi;
    std::string utf8;
};

// The unit type alone decides for wide text. Both narrow forms use char, so there the form picks
// between UTF-8 and ANSI.
template <typename Unit>
std::basic_string<Unit> TextOf(const Sample& sample, Form form);

template <>
std::wstring TextOf<wchar_t>(const Sample& sample, Form) {
    return sample.wide;
}

template <>
std::string TextOf<char>(const Sample& sample, Form form) {
    return form == Form::kUtf8 ? sample.utf8 : sample.ansi;
}

template <typename Source, typename Unit>
struct Conversion {
    using SourceUnit = Source;
    using OutputUnit = Unit;
    const char* name;
    Form from;
    Form to;
    // Returns the length in units with the terminator counted, and hands over an array that the
    // caller frees with delete[].
    int (*alloc)(const Source*, Unit**);
    // The last argument is the room in units, terminator included; the result counts in the same
    // way.
    int (*buffer)(const Source*, Unit*, int);
};

// There are three tables because the function pointer types differ with the source and output
// units.
const Conversion<char, wchar_t> kToWide[] = {
    {"Utf8ToWide", Form::kUtf8, Form::kWide, Utf8ToWideAlloc, Utf8ToWideBuf},
    {"AnsiToWide", Form::kAnsi, Form::kWide, AnsiToWideAlloc, AnsiToWideBuf},
};
const Conversion<wchar_t, char> kFromWide[] = {
    {"WideToAnsi", Form::kWide, Form::kAnsi, WideToAnsiAlloc, WideToAnsiBuf},
    {"WideToUtf8", Form::kWide, Form::kUtf8, WideToUtf8Alloc, WideToUtf8Buf},
};
const Conversion<char, char> kBetweenNarrow[] = {
    {"Utf8ToAnsi", Form::kUtf8, Form::kAnsi, Utf8ToAnsiAlloc, Utf8ToAnsiBuf},
    {"AnsiToUtf8", Form::kAnsi, Form::kUtf8, AnsiToUtf8Alloc, AnsiToUtf8Buf},
};

// The check is called with three different Conversion types, so it has to be generic, such as a
// lambda taking const auto&.
template <typename Check>
void ForEachConversion(Check check) {
    for (const auto& conversion : kToWide) check(conversion);
    for (const auto& conversion : kFromWide) check(conversion);
    for (const auto& conversion : kBetweenNarrow) check(conversion);
}

// Both shapes give the expected text; a destination one unit too small
// gives 0 and "". Buffers are sized exactly so that the sanitizer sees any
// write past them.
template <typename Source, typename Unit>
void ExpectConverts(const Conversion<Source, Unit>& conversion, const Sample& sample) {
    SCOPED_TRACE(conversion.name);
    const std::basic_string<Source> source = TextOf<Source>(sample, conversion.from);
    const std::basic_string<Unit> expected = TextOf<Unit>(sample, conversion.to);
    // One more for the terminator: "中文 ok" is 5 wide units, so 6 here, but 9 bytes in UTF-8, so
    // 10.
    const int units = static_cast<int>(expected.size()) + 1;
    // An empty text would leave tooSmall below without elements, and its first one is read.
    ASSERT_GT(units, 1) << "samples are never empty";

    Unit* allocated = nullptr;
    EXPECT_EQ(conversion.alloc(source.c_str(), &allocated), units);
    ASSERT_NE(allocated, nullptr);
    EXPECT_EQ(std::basic_string<Unit>(allocated), expected);
    delete[] allocated;

    // Filled with '#' rather than zeros, so that a missing terminator is not hidden by the
    // buffer's own content.
    std::vector<Unit> exact(static_cast<size_t>(units), Unit('#'));
    EXPECT_EQ(conversion.buffer(source.c_str(), exact.data(), units), units);
    EXPECT_EQ(std::basic_string<Unit>(exact.data()), expected);

    // Has room for the text but not for its terminator, the narrowest way to be too small.
    std::vector<Unit> tooSmall(static_cast<size_t>(units - 1), Unit('#'));
    EXPECT_EQ(conversion.buffer(source.c_str(), tooSmall.data(), units - 1), 0);
    EXPECT_EQ(tooSmall[0], Unit(0));
}

// Repeats the sample and pads it with 'x' to exactly `characters`.
Sample Lengthened(const Sample& sample, size_t characters) {
    Sample longer;
    // Adds whole copies while they fit, counted in wide units. The sample must not be empty, or
    // the loop would never end.
    while (longer.wide.size() + sample.wide.size() <= characters) {
        longer.wide += sample.wide;
        longer.ansi += sample.ansi;
        longer.utf8 += sample.utf8;
    }
    // For 1500 characters, the 7-character Thai sample fits 214 times, which makes 1498 and leaves
    // 2 for padding. An 'x' is one unit in each form, so the three texts stay alike.
    const size_t padding = characters - longer.wide.size();
    longer.wide.append(padding, L'x');
    longer.ansi.append(padding, 'x');
    longer.utf8.append(padding, 'x');
    return longer;
}

struct CodePageCase {
    const char* name;
    UINT codePage;
    Sample sample;
    // A character the code page lacks, with its replacement as ANSI form.
    Sample unrepresentable;
};

// Under CP_ACP the ANSI form is the same as the UTF-8 form, and what cannot be converted becomes
// the bytes EF BF BD. The other code pages put a '?' instead, so "a中" becomes "a?" under 874.
const CodePageCase kCodePageCases[] = {
    // UTF-8 lacks only values that are no characters, such as a lone
    // surrogate or a broken sequence.
    {"Utf8", CP_ACP, {L"中文 ok", "中文 ok", "中文 ok"}, {L"a\xD800", "a\xEF\xBF\xBD", "a\xED"}},
    {"Cp936",
     936,
     {L"中文测试", "\xD6\xD0\xCE\xC4\xB2\xE2\xCA\xD4", "中文测试"},
     {L"aก", "a?", "aก"}},
    {"Cp874", 874, {L"ภาษาไทย", "\xC0\xD2\xC9\xD2\xE4\xB7\xC2", "ภาษาไทย"}, {L"a中", "a?", "a中"}},
    {"Cp1254",
     1254,
     {L"İğŞış Çöü", "\xDD\xF0\xDE\xFD\xFE\x20\xC7\xF6\xFC", "İğŞış Çöü"},
     {L"a中", "a?", "a中"}},
};

class CodePageTest : public ::testing::TestWithParam<CodePageCase> {
protected:
    void SetUp() override { core::SetAnsiCodePageForTesting(GetParam().codePage); }
    // The code page set for a test stays in force after it, so it has to be put back for the tests
    // that follow.
    void TearDown() override { core::SetAnsiCodePageForTesting(CP_ACP); }
};

TEST_P(CodePageTest, TextsConvertInBothShapes) {
    ForEachConversion([](const auto& conversion) { ExpectConverts(conversion, GetParam().sample); });
}

TEST_P(CodePageTest, ALongTextArrivesWhole) {
    // For code page 936 this is 375 copies of the sample: 3000 bytes in ANSI and 4500 in UTF-8.
    const Sample longText = Lengthened(GetParam().sample, 1500);
    ASSERT_EQ(longText.wide.size(), 1500u);
    ForEachConversion([&](const auto& conversion) { ExpectConverts(conversion, longText); });
}

TEST_P(CodePageTest, AnEmptyTextGivesOneTerminator) {
    // The lambda takes its argument as a const reference, so the type is decayed before its unit
    // types can be named.
    ForEachConversion([](const auto& conversion) {
        using Source = typename std::decay_t<decltype(conversion)>::SourceUnit;
        using Unit = typename std::decay_t<decltype(conversion)>::OutputUnit;
        SCOPED_TRACE(conversion.name);
        const Source empty[] = {0};
        Unit* allocated = nullptr;
        // An empty text is a success, not a failure: the result is 1 for the terminator, and there
        // is still an array to free.
        EXPECT_EQ(conversion.alloc(empty, &allocated), 1);
        ASSERT_NE(allocated, nullptr);
        EXPECT_EQ(allocated[0], Unit(0));
        delete[] allocated;
        // Room for a single unit is enough, since only the terminator is written.
        Unit one[] = {Unit('#')};
        EXPECT_EQ(conversion.buffer(empty, one, 1), 1);
        EXPECT_EQ(one[0], Unit(0));
    });
}

TEST_P(CodePageTest, NullArgumentsGiveZero) {
    ForEachConversion([](const auto& conversion) {
        using Source = typename std::decay_t<decltype(conversion)>::SourceUnit;
        using Unit = typename std::decay_t<decltype(conversion)>::OutputUnit;
        SCOPED_TRACE(conversion.name);
        const Source text[] = {Source('a'), 0};
        Unit* untouched = nullptr;
        // On a null source the caller's pointer is left as it was, here null, so there is nothing
        // to free.
        EXPECT_EQ(conversion.alloc(nullptr, &untouched), 0);
        EXPECT_EQ(untouched, nullptr);
        EXPECT_EQ(conversion.alloc(text, nullptr), 0);
        Unit buffer[4] = {Unit('#'), Unit('#'), Unit('#'), Unit('#')};
        // A null source still empties a usable destination, so the caller never reads what was
        // there before.
        EXPECT_EQ(conversion.buffer(nullptr, buffer, 4), 0);
        EXPECT_EQ(buffer[0], Unit(0));
        EXPECT_EQ(conversion.buffer(text, nullptr, 4), 0);
        // The call with a null source left a 0 here. The mark is set again to show that a
        // destination with no room is not written to at all.
        buffer[0] = Unit('#');
        EXPECT_EQ(conversion.buffer(text, buffer, 0), 0);
        EXPECT_EQ(buffer[0], Unit('#'));
    });
}

TEST_P(CodePageTest, CharactersTheCodePageLacksBecomeItsReplacement) {
    ForEachConversion([](const auto& conversion) {
        // Only the conversions into ANSI are checked, since the sample's ANSI form holds the
        // replacement and cannot lead back to the lost character.
        if (conversion.to == Form::kAnsi) ExpectConverts(conversion, GetParam().unrepresentable);
    });
}

INSTANTIATE_TEST_SUITE_P(AnsiCodePages, CodePageTest, ::testing::ValuesIn(kCodePageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CodePageUnknown, ConversionsThroughAnsiFailAndEmptyTheDestination) {
    core::SetAnsiCodePageForTesting(12345);
    // Seven marks and the terminator fill the buffer, so an empty string afterwards can only come
    // from the failed call.
    char narrow[8] = "#######";
    wchar_t wide[8] = L"#######";
    EXPECT_EQ(WideToAnsiBuf(L"abc", narrow, 8), 0);
    EXPECT_STREQ(narrow, "");
    EXPECT_EQ(AnsiToWideBuf("abc", wide, 8), 0);
    EXPECT_STREQ(wide, L"");
    // The call before has emptied the buffer, so it is marked again before each further check.
    narrow[0] = '#';
    EXPECT_EQ(AnsiToUtf8Buf("abc", narrow, 8), 0);
    EXPECT_STREQ(narrow, "");
    narrow[0] = '#';
    EXPECT_EQ(Utf8ToAnsiBuf("abc", narrow, 8), 0);
    EXPECT_STREQ(narrow, "");
    char* untouched = nullptr;
    // The allocating functions report the same failure with 0 and leave the pointer null.
    EXPECT_EQ(AnsiToUtf8Alloc("abc", &untouched), 0);
    EXPECT_EQ(Utf8ToAnsiAlloc("abc", &untouched), 0);
    EXPECT_EQ(untouched, nullptr);
    // Done by hand because this test has no fixture to do it. The checks above are all EXPECT, so
    // a failed one does not skip this line.
    core::SetAnsiCodePageForTesting(CP_ACP);
}

class HasUtf8BomTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = testsupport::HomeRoot() + "/" + name;
        // The stream is a temporary that closes at the end of the statement, so the bytes are in
        // the file before the path is used. Binary mode keeps them unchanged.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

TEST_F(HasUtf8BomTest, OnlyAFileStartingWithTheMarkHasIt) {
    // The mark alone is enough; no text has to follow it.
    EXPECT_TRUE(HasUtf8Bom(Write("bom_only", "\xEF\xBB\xBF").c_str()));
    EXPECT_TRUE(HasUtf8Bom(Write("bom_text", "\xEF\xBB\xBF[Section]\r\n").c_str()));
    EXPECT_FALSE(HasUtf8Bom(Write("two_bytes", "\xEF\xBB").c_str()));
    EXPECT_FALSE(HasUtf8Bom(Write("empty", "").c_str()));
    EXPECT_FALSE(HasUtf8Bom(Write("utf16", "\xFF\xFE[\0").c_str()));
    // The mark counts only at the very start; a single space before it is enough for false.
    EXPECT_FALSE(HasUtf8Bom(Write("late_bom", " \xEF\xBB\xBF").c_str()));
    // A missing file, a folder and a null path all answer false, just like a file without the
    // mark.
    EXPECT_FALSE(HasUtf8Bom((testsupport::HomeRoot() + "/missing").c_str()));
    EXPECT_FALSE(HasUtf8Bom(testsupport::HomeRoot().c_str()));
    EXPECT_FALSE(HasUtf8Bom(nullptr));
}

}  // namespace
