/*
 * Runs xIniFile against real files in a scratch folder that is emptied around each test. The
 * parameterized round trip takes one committed file in three encodings, reads it, edits it through
 * one object, compares the whole file with an expected text built by hand, and reads it again
 * through a second object. The remaining tests write small files or start with none, and pin the
 * edges: cut strings and lists, number and date text, defaults, and which section names an object
 * knows about.
 */
#include "foundation/xlib/x_ini_file.h"

#include <gtest/gtest.h>
#include <langinfo.h>
#include <locale.h>

#include <string>
#include <vector>

#include "platform/core/codec.h"
#include "platform/core/folders.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"
#include "tests/support/utf8_text.h"

namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

using WideLines = std::vector<std::wstring>;

// "车载录像回放" and "新标题".
const std::wstring kTitle = L"\x8F66\x8F7D\x5F55\x50CF\x56DE\x653E";
const std::wstring kNewTitle = L"\x65B0\x6807\x9898";

using testsupport::Wide;

// Fixture that owns the scratch folder. The folder has one fixed name below HomeRoot(), so two of
// these tests must not run at the same time over the same root.
class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = testsupport::HomeRoot() + "/ini/";
        // Clears what an aborted run may have left. Tests that compare a whole file, such as
        // IntegersAreWrittenPlain, would otherwise find old keys in it.
        testsupport::RemoveTree(folder_);
        // A fatal failure here makes gtest skip the test body, so no test runs without its folder.
        ASSERT_TRUE(core::MakeFolders(folder_, 0700));
    }
    void TearDown() override { testsupport::RemoveTree(folder_); }

    // Plain concatenation works because folder_ ends with a slash.
    std::string Path(const std::string& name) const { return folder_ + name; }
    std::wstring WidePath(const std::string& name) const { return Wide(Path(name)); }

    std::string folder_;
};

// The committed file and the two copies made from it.
enum class Form { Utf16Le, Utf8Bom, Plain };

// Puts the byte order mark in front of the encoded text. Plain leaves the switch and shares the
// last return, which gives the same UTF-8 bytes as Utf8Bom without the mark.
std::string Encode(Form form, const std::wstring& text) {
    switch (form) {
        case Form::Utf16Le:
            return "\xFF\xFE" + core::EncodeUtf16Le(text);
        case Form::Utf8Bom:
            return "\xEF\xBB\xBF" + core::EncodeText(CP_UTF8, text);
        case Form::Plain:
            break;
    }
    return core::EncodeText(CP_UTF8, text);
}

// Splits at CR LF pairs; a lone LF stays inside its line. Text that ends in CR LF yields a last
// empty line, so "a\r\nb\r\n" becomes "a", "b", "" and JoinCrLf can restore it exactly.
WideLines SplitCrLf(const std::wstring& text) {
    WideLines lines;
    size_t start = 0;
    for (size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    // Pushed even when empty, so the result holds at least one line.
    lines.push_back(text.substr(start));
    return lines;
}

// Inverse of SplitCrLf: the separator goes before each line except the first, and a final empty
// line turns back into the closing CR LF.
std::wstring JoinCrLf(const WideLines& lines) {
    std::wstring text;
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? L"\r\n" : L"") + lines[i];
    return text;
}

// Finds the first line that matches exactly, including case. A missing line marks the test as
// failed but returns 0, which is a valid index for what SplitCrLf returns, so the caller can carry
// on.
size_t IndexOf(const WideLines& lines, const std::wstring& line) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == line) return i;
    ADD_FAILURE() << "no line " << core::EncodeText(CP_UTF8, line);
    return 0;
}

class IniRoundTripTest : public IniFileTest, public ::testing::WithParamInterface<Form> {};

TEST_P(IniRoundTripTest, WritesChangeOnlyTheirLinesAndReadBack) {
    const std::string committed = ReadFile(testsupport::FixturePath("ini/layout_utf16le.ini"));
    ASSERT_EQ(committed.substr(0, 2), "\xFF\xFE");
    const std::wstring original = core::DecodeUtf16Le(committed.substr(2));
    // Proves that decoding and encoding lose nothing. Without this, a mismatch in the final file
    // comparison could come from the helpers instead of xIniFile.
    ASSERT_EQ(Encode(Form::Utf16Le, original), committed);
    WriteFile(Path("custom.def"), Encode(GetParam(), original));

    xIniFile ini(WidePath("custom.def"));
    EXPECT_EQ(ini.GetString(L"Custom", L"Title", L""), kTitle);
    EXPECT_EQ(ini.GetStringA("Custom", "Title", ""), core::EncodeText(CP_UTF8, kTitle));
    EXPECT_EQ(ini.GetString(L"Custom", L"Logo", L""), L"logo.bmp");
    EXPECT_TRUE(ini.GetBool(L"Custom", L"ShowLogin", false));
    // The file spells the section "Custom"; lookups of values ignore case.
    EXPECT_EQ(ini.GetInt(L"custom", L"WIDTH", 0), 1024);
    EXPECT_EQ(ini.GetDouble(L"Player", L"Zoom", 0), 1.5);
    EXPECT_EQ(ini.GetDateTime(L"Player", L"Start", xDateTime()).ToString(), L"2014-01-01 00:00:15");
    // The value comes back without its surrounding quotes, while GetSection below returns the same
    // entry with the quotes still in place.
    EXPECT_EQ(ini.GetString(L"Player", L"Path", L""), L"C:\\Records\\");
    WideLines names;
    EXPECT_EQ(ini.GetSectionNames(names), 4);
    EXPECT_EQ(names, (WideLines{L"Custom", L"Player", L"Obsolete", L"Map"}));
    WideLines player;
    EXPECT_EQ(ini.GetSection(L"Player", player), 4);
    EXPECT_EQ(player, (WideLines{L"Volume=50", L"Zoom=1.5", L"Start=2014-01-01 00:00:15",
                             L"Path=\"C:\\Records\\\""}));

    // The key exists under another spelling. The write must replace that entry and keep the file's
    // own "Title", as the expected text below shows, and not add a second key.
    ini.WriteString(L"custom", L"TITLE", kNewTitle);
    ini.WriteInt(L"Player", L"Volume", -5);
    ini.WriteDouble(L"Player", L"Zoom", 1e20);
    ini.WriteDateTime(L"Player", L"Start", MakeDateTime(2013, 12, 31, 23, 59, 30, 0));
    ini.DeleteSection(L"Obsolete");
    // Map has no Layer key yet, so this write adds a line instead of replacing one.
    ini.WriteString(L"Map", L"Layer", L"roads");

    // Starts from the original text and applies each edit by hand, so a line that is not touched
    // here must come out of xIniFile unchanged.
    WideLines expected = SplitCrLf(original);
    expected[IndexOf(expected, L"Title=" + kTitle)] = L"Title=" + kNewTitle;
    expected[IndexOf(expected, L"Volume=50")] = L"Volume=-5";
    expected[IndexOf(expected, L"Zoom=1.5")] = L"Zoom=1e+020";
    expected[IndexOf(expected, L"Start=2014-01-01 00:00:15")] = L"Start=2013-12-31 23:59:30";
    const size_t obsolete = IndexOf(expected, L"[Obsolete]");
    // Removes the header and whatever stands before [Map]; the end of the range is exclusive, so
    // [Map] itself stays.
    expected.erase(expected.begin() + obsolete, expected.begin() + IndexOf(expected, L"[Map]"));
    // A new key is expected directly after the section's Type=2 entry.
    expected.insert(expected.begin() + IndexOf(expected, L"Type=2") + 1, L"Layer=roads");
    // Compares raw bytes, so the encoding, its mark and the line ends must survive the edits too.
    EXPECT_EQ(ReadFile(Path("custom.def")), Encode(GetParam(), JoinCrLf(expected)));

    // A fresh object has to get its values from the file, which shows that the writes did not just
    // live in the first object.
    const xIniFile again(WidePath("custom.def"));
    EXPECT_EQ(again.GetString(L"Custom", L"Title", L""), kNewTitle);
    EXPECT_EQ(again.GetInt(L"Player", L"Volume", 0), -5);
    EXPECT_EQ(again.GetDouble(L"Player", L"Zoom", 0), 1e20);
    EXPECT_EQ(again.GetDateTime(L"Player", L"Start", xDateTime()).ToString(),
              L"2013-12-31 23:59:30");
    EXPECT_EQ(again.GetString(L"Obsolete", L"Old", L"gone"), L"gone");
    EXPECT_EQ(again.GetString(L"Map", L"Layer", L""), L"roads");
    // The vector still holds the four names from before; getting exactly three shows that the call
    // replaces the contents instead of appending.
    EXPECT_EQ(again.GetSectionNames(names), 3);
    EXPECT_EQ(names, (WideLines{L"Custom", L"Player", L"Map"}));
}

// Supplies the test name suffix. The array is indexed by the enum value, so its order must follow
// Form, and gtest accepts only letters, digits and underscores here.
std::string FormName(const ::testing::TestParamInfo<Form>& info) {
    const char* names[] = {"Utf16Le", "Utf8Bom", "Plain"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Encodings, IniRoundTripTest,
                         ::testing::Values(Form::Utf16Le, Form::Utf8Bom, Form::Plain), FormName);

TEST_F(IniFileTest, StringsAreCutTo258Characters) {
    xIniFile ini(WidePath("long.ini"));
    const std::wstring longText(300, L'a');
    ini.WriteString(L"S", L"Long", longText);
    // U+5730 takes three bytes in UTF-8, so the narrow limit of 258 bytes holds 258 / 3 = 86 of
    // these characters.
    ini.WriteString(L"S", L"Wide", std::wstring(300, L'\x5730'));

    EXPECT_EQ(ini.GetString(L"S", L"Long", L""), longText.substr(0, 258));
    // The default is cut in the same way as a stored value.
    EXPECT_EQ(ini.GetString(L"S", L"Missing", longText), longText.substr(0, 258));
    EXPECT_EQ(ini.GetStringA("S", "Long", ""), std::string(258, 'a'));
    EXPECT_EQ(ini.GetStringA("S", "Missing", std::string(300, 'b')), std::string(258, 'b'));
    // The narrow limit counts bytes and never splits a character.
    EXPECT_EQ(ini.GetStringA("S", "Wide", ""),
              core::EncodeText(CP_UTF8, std::wstring(86, L'\x5730')));
}

TEST_F(IniFileTest, BooleansAreTrueOnlyForOne) {
    WriteFile(Path("flags.ini"), "[F]\none=1\ntwo=2\nzero=0\nword=yes\nminus=-1\n");
    const xIniFile ini(WidePath("flags.ini"));
    struct Case {
        const wchar_t* key;
        bool defaultValue;
        bool expected;
    };
    // Each key that exists with a value other than 1 is asked for with the default true, and "one"
    // with false, so a correct answer cannot come from the default. The missing key is tried with
    // both.
    const Case cases[] = {
        {L"one", false, true},      {L"two", true, false},   {L"zero", true, false},
        {L"word", true, false},     {L"minus", true, false}, {L"missing", true, true},
        {L"missing", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(core::EncodeText(CP_UTF8, c.key));
        EXPECT_EQ(ini.GetBool(L"F", c.key, c.defaultValue), c.expected);
    }

    xIniFile writer(WidePath("flags.ini"));
    writer.WriteBool(L"F", L"two", true);
    writer.WriteBool(L"F", L"one", false);
    EXPECT_TRUE(writer.GetBool(L"F", L"two", false));
    EXPECT_FALSE(writer.GetBool(L"F", L"one", true));
    EXPECT_EQ(writer.GetString(L"F", L"two", L""), L"1");
    EXPECT_EQ(writer.GetString(L"F", L"one", L""), L"0");
}

TEST_F(IniFileTest, IntegersAreWrittenPlain) {
    xIniFile ini(WidePath("numbers.ini"));
    ini.WriteInt(L"N", L"Negative", -5);
    // The smallest value has no positive counterpart in 32 bits, so code that negates before
    // printing digits would overflow here.
    ini.WriteInt(L"N", L"Smallest", INT32_MIN);
    ini.WriteInt(L"N", L"Zero", 0);
    // The first write creates the file and the section header, and later keys follow in the order
    // written, with CR LF line ends and no byte order mark.
    EXPECT_EQ(ReadFile(Path("numbers.ini")),
              "[N]\r\nNegative=-5\r\nSmallest=-2147483648\r\nZero=0\r\n");
    EXPECT_EQ(ini.GetInt(L"N", L"Smallest", 0), INT32_MIN);
    EXPECT_EQ(ini.GetInt(L"N", L"Missing", 77), 77);
}

TEST_F(IniFileTest, DoublesAreWrittenAsPercentGWithThreeExponentDigits) {
    xIniFile ini(WidePath("doubles.ini"));
    struct Case {
        double value;
        const wchar_t* text;
    };
    // %g keeps six significant digits, so 123456789 becomes 1.23457e+008. It turns to an exponent
    // from 1e6 upwards and below 0.0001, which is why 100000 and 0.0001 stay plain while their
    // neighbours do not. Two-digit exponents are padded to three; 1e-300 already has three.
    const Case cases[] = {
        {1e20, L"1e+020"},
        {0.5, L"0.5"},
        {-2.25, L"-2.25"},
        {0, L"0"},
        {100000, L"100000"},
        {1e6, L"1e+006"},
        {123456789, L"1.23457e+008"},
        {0.0001, L"0.0001"},
        {0.00001, L"1e-005"},
        {3.14159265, L"3.14159"},
        {1e-300, L"1e-300"},
        {-1.5e200, L"-1.5e+200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(core::EncodeText(CP_UTF8, c.text));
        ini.WriteDouble(L"D", L"Value", c.value);
        EXPECT_EQ(ini.GetString(L"D", L"Value", L""), c.text);
    }
}

TEST_F(IniFileTest, DoublesReadWithTheLenientParser) {
    WriteFile(Path("doubles.ini"),
              "[D]\nshort=1e+20\nlong=1e+020\ncomma=,5\nletters=abc\nhalf=0.5\n");
    const xIniFile ini(WidePath("doubles.ini"));
    EXPECT_EQ(ini.GetDouble(L"D", L"short", 0), 1e20);
    EXPECT_EQ(ini.GetDouble(L"D", L"long", 0), 1e20);
    // A comma counts as the decimal point and the digits before it may be absent, so ",5" reads as
    // 0.5.
    EXPECT_EQ(ini.GetDouble(L"D", L"comma", 9), 0.5);
    // Text without a number gives 0, not the default of 9, because the key is present.
    EXPECT_EQ(ini.GetDouble(L"D", L"letters", 9), 0);
    EXPECT_EQ(ini.GetDouble(L"D", L"half", 9), 0.5);
    // The default goes through the same six-digit text.
    EXPECT_EQ(ini.GetDouble(L"D", L"missing", 3.14159265), 3.14159);
    EXPECT_EQ(ini.GetDouble(L"D", L"missing", 1e20), 1e20);
}

// A locale whose decimal separator is a comma, when one is installed.
std::string DecimalCommaLocale() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8",
                             "ru_RU.UTF-8", "nl_NL.UTF-8", "it_IT.UTF-8", "es_ES.UTF-8"}) {
        const locale_t locale = newlocale(LC_NUMERIC_MASK, name, nullptr);
        if (!locale) continue;
        // Asks the locale object directly, so the process locale stays untouched. The comparison
        // is done before freelocale, after which the returned text may no longer be valid.
        const bool comma = std::string(nl_langinfo_l(RADIXCHAR, locale)) == ",";
        freelocale(locale);
        if (comma) return name;
    }
    return {};
}

TEST_F(IniFileTest, NumbersIgnoreTheDecimalCommaLocale) {
    const std::string name = DecimalCommaLocale();
    if (name.empty()) GTEST_SKIP() << "no decimal-comma locale is installed";
    // Copied into a string because a later setlocale call may overwrite the buffer it returns.
    const std::string previous = setlocale(LC_NUMERIC, nullptr);
    ASSERT_TRUE(setlocale(LC_NUMERIC, name.c_str()));

    xIniFile ini(WidePath("locale.ini"));
    ini.WriteDouble(L"D", L"Half", 0.5);
    ini.WriteDouble(L"D", L"Big", 1.5e20);
    const std::wstring half = ini.GetString(L"D", L"Half", L"");
    const std::wstring big = ini.GetString(L"D", L"Big", L"");
    const double readBack = ini.GetDouble(L"D", L"Big", 0);
    // The locale applies to the whole process, so results are collected first and the old setting
    // is back before anything is compared or another test runs.
    setlocale(LC_NUMERIC, previous.c_str());

    EXPECT_EQ(half, L"0.5");
    EXPECT_EQ(big, L"1.5e+020");
    EXPECT_EQ(readBack, 1.5e20);
}

TEST_F(IniFileTest, DateTimesFallBackOnTheDefault) {
    WriteFile(Path("times.ini"),
              "[T]\nempty=\nbad=2013-02-30 10:00:00\nword=soon\ngood=2012/6/5 7:08:09\n");
    const xIniFile ini(WidePath("times.ini"));
    const xDateTime fallback = MakeDateTime(2000, 1, 2, 3, 4, 5, 0);
    // An empty value, an impossible date (30 February), plain words and a missing key are treated
    // alike.
    for (const wchar_t* key : {L"empty", L"bad", L"word", L"missing"}) {
        SCOPED_TRACE(core::EncodeText(CP_UTF8, key));
        EXPECT_EQ(ini.GetDateTime(L"T", key, fallback), fallback);
    }
    // Slashes and single digits are accepted as well as the dashed, zero-padded form.
    EXPECT_EQ(ini.GetDateTime(L"T", L"good", fallback), MakeDateTime(2012, 6, 5, 7, 8, 9, 0));
}

TEST_F(IniFileTest, HasSectionIsCaseSensitiveAndFollowsTheObjectsOwnWrites) {
    WriteFile(Path("custom.def"), "[Custom]\nTitle=Player\n[Old]\nx=1\n");
    xIniFile ini(WidePath("custom.def"));

    EXPECT_TRUE(ini.HasSection(L"Custom"));
    EXPECT_FALSE(ini.HasSection(L"custom"));
    // Reading a value ignores case although HasSection does not, so a false HasSection does not
    // mean that a read will fall back on its default.
    EXPECT_EQ(ini.GetString(L"custom", L"title", L""), L"Player");

    EXPECT_TRUE(ini.HasSection(L"Old"));
    ini.DeleteSection(L"Old");
    EXPECT_FALSE(ini.HasSection(L"Old"));
    EXPECT_FALSE(ini.HasSection(L"New"));
    ini.WriteInt(L"New", L"n", 1);
    EXPECT_TRUE(ini.HasSection(L"New"));

    // Another object's writes reach the file but not this object's list.
    xIniFile other(WidePath("custom.def"));
    other.WriteString(L"Third", L"k", L"v");
    EXPECT_FALSE(ini.HasSection(L"Third"));
    EXPECT_TRUE(other.HasSection(L"Third"));
}

// Items are numbered from 1000 and 10000 to give them one width. A section name takes 12
// characters plus a terminator, so 150 need 1950 against a limit of 1024; an entry takes 15 plus
// one, so 2500 need 40000 against 32770.
TEST_F(IniFileTest, ListsAreCutAtTheirBufferSizes) {
    std::string text;
    WideLines sections;
    for (int i = 0; i < 150; ++i) {
        sections.push_back(L"Section_" + std::to_wstring(1000 + i));
        text += "[" + core::EncodeText(CP_UTF8, sections.back()) + "]\n";
    }
    WideLines entries;
    text += "[Big]\n";
    for (int i = 0; i < 2500; ++i) {
        entries.push_back(L"Key_" + std::to_wstring(10000 + i) + L"=value");
        text += core::EncodeText(CP_UTF8, entries.back()) + "\n";
    }
    WriteFile(Path("many.ini"), text);
    const xIniFile ini(WidePath("many.ini"));

    // Each list keeps its first items whole; the last one may be cut short.
    const auto checkPrefix = [](const WideLines& got, const WideLines& all, size_t capacity) {
        ASSERT_FALSE(got.empty());
        // Also keeps all[got.size()] below within range. A failed assertion leaves the lambda
        // only, not the test.
        ASSERT_LT(got.size(), all.size());
        size_t units = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            // The extra one stands for the terminator after each item.
            units += got[i].size() + 1;
            if (i + 1 < got.size())
                EXPECT_EQ(got[i], all[i]);
            else
                EXPECT_EQ(all[i].compare(0, got[i].size(), got[i]), 0);
        }
        EXPECT_LE(units, capacity);
        // Guards against cutting too early: the next item must not have fitted. With 78 whole
        // section names, 78 * 13 = 1014, and 12 more make 1026, above 1022.
        EXPECT_GT(units + all[got.size()].size(), capacity - 2);
    };
    WideLines names;
    ini.GetSectionNames(names);
    checkPrefix(names, sections, 1024);
    WideLines lines;
    ini.GetSection(L"Big", lines);
    checkPrefix(lines, entries, 32770);
}

TEST_F(IniFileTest, MissingFileGivesEveryDefault) {
    xIniFile ini(WidePath("absent.ini"));
    // The stale entry shows that the call empties the list even when it finds nothing.
    WideLines list{L"stale"};
    EXPECT_EQ(ini.GetSectionNames(list), 0);
    EXPECT_TRUE(list.empty());
    list = {L"stale"};
    EXPECT_EQ(ini.GetSection(L"S", list), 0);
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(ini.HasSection(L"S"));
    // Trailing blanks are dropped from the default as well.
    EXPECT_EQ(ini.GetString(L"S", L"k", L"default  "), L"default");
    EXPECT_EQ(ini.GetStringA("S", "k", "narrow"), "narrow");
    EXPECT_EQ(ini.GetInt(L"S", L"k", -7), -7);
    EXPECT_EQ(ini.GetDouble(L"S", L"k", 2.5), 2.5);
    ini.DeleteSection(L"S");
    EXPECT_FALSE(ini.HasSection(L"S"));
}

}  // namespace
