// The shipped language files: their format, the complete set of text numbers
// the program asks for, texts the profile engine reads exactly as written,
// translations that keep the English separators and format conversions, and
// the copies beside the built program.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/language.h"
#include "app/operation_code.h"
#include "platform/core/codec.h"
#include "platform/core/profile.h"
#include "tests/app/app_test_home.h"

namespace {

// Every text number the program asks for, as ranges.
constexpr std::pair<int, int> kTextNumbers[] = {
    {10001, 10012},   {10014, 10014},   {10017, 10019},   {10022, 10026},   {10035, 10045},
    {10101, 10101},   {10152, 10154},   {10156, 10157},   {10160, 10161},   {10201, 10201},
    {10203, 10203},   {10316, 10329},   {10501, 10505},   {10599, 10602},   {10604, 10604},
    {10606, 10620},   {10624, 10629},   {10632, 10633},   {10635, 10636},   {10638, 10660},
    {10662, 10668},   {10670, 10670},   {10672, 10675},   {10701, 10703},   {11004, 11004},
    {11051, 11051},   {11054, 11055},   {11057, 11061},   {11081, 11084},   {11086, 11095},
    {11100, 11132},   {11141, 11152},   {11160, 11162},   {11164, 11164},   {11170, 11177},
    {11180, 11182},   {11184, 11201},   {11210, 11237},   {11244, 11245},   {19992, 19992},
    {20077, 20085},   {20100, 20119},   {28001, 28016},   {29017, 29027},   {29100, 29102},
    {29104, 29104},   {35051, 35055},   {35060, 35067},   {62006, 62007},   {63000, 63002},
    {63007, 63008},   {63010, 63011},   {63015, 63015},   {63017, 63027},   {63040, 63042},
    {63045, 63046},   {63050, 63052},   {63054, 63055},   {64000, 64040},   {291000, 291003},
    {292000, 292024}, {293000, 293026}, {293101, 293140},
};

// Each name is a file in resources/Language and also a test parameter. The built folder holds
// turkey as well, a second copy of Turkish that has its own test below.
const char* const kShippedFiles[] = {"chinese", "english", "chinese traditional",
                                     "Turkish", "Portugal", "Thai"};

// Both ends of a range count, so {10001, 10012} adds twelve numbers. Numbers in overlapping ranges
// would be kept once.
std::set<int> ExpectedNumbers() {
    std::set<int> numbers;
    for (const auto& [first, last] : kTextNumbers)
        for (int n = first; n <= last; ++n) numbers.insert(n);
    return numbers;
}

std::string SourceFile(const std::string& name) {
    return std::string(CORVANE_SOURCE_DIR) + "/resources/Language/" + name;
}

std::string BuiltFile(const std::string& name) {
    return std::string(CORVANE_BIN_DIR) + "/Language/" + name;
}

// One line of a language file in two forms: the raw one serves to compare quoting and conversions
// between files, the decoded one to compare with what the profile engine returns.
struct Text {
    std::string raw;      // as written after '='
    std::wstring meant;   // the text the line stands for
    bool quoted = false;
};

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// Reads the file as its format says: "[STRING]", then one "<number>=<text>"
// line per number in ascending order. Faults are added to `faults`.
std::map<int, Text> ParseLanguageFile(const std::string& bytes, std::vector<std::string>& faults) {
    std::map<int, Text> texts;
    // Such a mark also spoils the comparison of the first line, so the file then gets two faults.
    if (bytes.starts_with("\xEF\xBB\xBF")) faults.push_back("starts with a byte-order mark");
    if (!core::IsValidUtf8(bytes)) faults.push_back("is not valid UTF-8");
    std::istringstream lines(bytes);
    std::string line;
    // getline removes the line feed but leaves a carriage return, so both line endings are
    // accepted.
    if (!std::getline(lines, line) || (line != "[STRING]" && line != "[STRING]\r"))
        faults.push_back("does not start with [STRING]");
    // The carriage return is matched outside the second group, so it does not become part of the
    // text. Blank lines and comments do not match and are reported as faults.
    static const std::regex entry(R"(^([0-9]+)=(.*?)\r?$)");
    int previous = 0;
    while (std::getline(lines, line)) {
        std::smatch match;
        if (!std::regex_match(line, match, entry)) {
            faults.push_back("has the line \"" + line + "\"");
            continue;
        }
        const int number = std::stoi(match[1]);
        // Starting from 0 makes the number 0 a fault too. After a fault the lower number becomes
        // the new mark: 5, 3, 4 reports only 3. A repeated number is reported, and its later text
        // replaces the earlier one in the map.
        if (number <= previous) faults.push_back(match[1].str() + " is out of order or twice");
        previous = number;
        Text text;
        text.raw = match[2];
        // The length check keeps a lone quote from counting as both the opening and the closing
        // one, and keeps size() - 2 below from wrapping round.
        text.quoted = text.raw.size() >= 2 && text.raw.front() == '"' && text.raw.back() == '"';
        text.meant = core::DecodeText(
            CP_UTF8, text.quoted ? text.raw.substr(1, text.raw.size() - 2) : text.raw);
        texts[number] = text;
    }
    return texts;
}

// The printf conversions of a text, in order.
std::vector<std::string> Conversions(const std::string& text) {
    // Flags, width and precision belong to the match, and so does a doubled percent: "%d of
    // %5.1f%%" gives %d, %5.1f and %%. A space counts as a flag, so "50% of" yields "% o".
    static const std::regex conversion(R"(%[-+ #0]*[0-9]*(\.[0-9]+)?(l|ll|h)?[a-zA-Z%])");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), conversion);
         it != std::sregex_iterator(); ++it)
        found.push_back(it->str());
    return found;
}

class LanguageFilesTest : public ::testing::TestWithParam<const char*> {};

TEST_P(LanguageFilesTest, HoldsEveryNumberOnceAsTheEngineReadsIt) {
    const std::string path = SourceFile(GetParam());
    std::vector<std::string> faults;
    const std::map<int, Text> texts = ParseLanguageFile(apptest::ReadFile(path), faults);
    // Faults are gathered first and reported together, so one run shows all that the parser found
    // in a file.
    for (const std::string& fault : faults) ADD_FAILURE() << GetParam() << " " << fault;

    const std::set<int> expected = ExpectedNumbers();
    // Guards the table itself. Adding or removing a range changes this count, and a range that
    // overlaps another adds fewer numbers than it spans.
    ASSERT_EQ(expected.size(), 502u);
    for (const int number : expected)
        if (!texts.count(number)) ADD_FAILURE() << GetParam() << " lacks " << number;
    for (const auto& [number, text] : texts)
        if (!expected.count(number)) ADD_FAILURE() << GetParam() << " has the stray " << number;

    // A second section, or a header the engine reads differently from the parser, would show here.
    EXPECT_EQ(core::ProfileSectionNames(path), std::vector<std::wstring>{L"STRING"});
    for (const auto& [number, text] : texts) {
        SCOPED_TRACE(std::string(GetParam()) + " " + std::to_string(number));
        const auto read = core::ReadProfileString(path, L"STRING", std::to_wstring(number));
        ASSERT_TRUE(read);
        EXPECT_FALSE(read->empty());
        // CLanguage returns at most 258 characters of a text, so a longer one would be cut off on
        // screen.
        EXPECT_LE(read->size(), 258u);
        // A blank at either end, or quotes around the text, need the quotes.
        EXPECT_EQ(*read, text.meant) << "written as: " << text.raw;
    }
}

TEST_P(LanguageFilesTest, KeepsTheSeparatorsQuotingAndConversionsOfTheEnglishFile) {
    std::vector<std::string> faults;
    // The faults collected here are not looked at, since the test above reports them. For the
    // parameter english the file is compared with itself.
    const auto english = ParseLanguageFile(apptest::ReadFile(SourceFile("english")), faults);
    const auto texts = ParseLanguageFile(apptest::ReadFile(SourceFile(GetParam())), faults);
    for (const auto& [number, text] : texts) {
        const auto found = english.find(number);
        // A number the English file lacks has nothing to be compared with.
        if (found == english.end()) continue;
        const Text& source = found->second;
        SCOPED_TRACE(std::string(GetParam()) + " " + std::to_string(number) + ": " + text.raw);
        EXPECT_EQ(text.quoted, source.quoted);
        // The order counts too: swapping %s and %d in a translation would make printf read its
        // arguments as the wrong types.
        EXPECT_EQ(Conversions(text.raw), Conversions(source.raw));
        // Tells whether a text begins and ends with a blank. "Name: " gives (false, true), so a
        // translation that loses the final blank fails. The empty checks keep front() and back()
        // off an empty string.
        const auto ends = [](const std::wstring& s) {
            return std::make_pair(!s.empty() && IsBlank(s.front()),
                                  !s.empty() && IsBlank(s.back()));
        };
        EXPECT_EQ(ends(text.meant), ends(source.meant));
    }
}

TEST_P(LanguageFilesTest, LiesBesideTheBuiltProgram) {
    EXPECT_EQ(apptest::ReadFile(BuiltFile(GetParam())), apptest::ReadFile(SourceFile(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Shipped, LanguageFilesTest, ::testing::ValuesIn(kShippedFiles),
                         [](const auto& info) {
                             // GoogleTest does not allow spaces in a parameter's name, so "chinese
                             // traditional" becomes chinese_traditional.
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

TEST(LanguageFileCopiesTest, TheTurkishFileIsAlsoTurkey) {
    const std::string turkish = apptest::ReadFile(SourceFile("Turkish"));
    ASSERT_FALSE(turkish.empty());
    // CCustomDef leads language 4 to the name turkey, so the built folder needs the text under
    // that name too.
    EXPECT_EQ(apptest::ReadFile(BuiltFile("turkey")), turkish);
}

// With no language file readable, the English one included, the texts
// built into the program answer every number the program asks for, as the
// shipped English file words them.
TEST(LanguageFileCopiesTest, TheBuiltInTextsAnswerEveryNumberAsTheEnglishFile) {
    // Drops any file and cache set earlier in the process, so that GetString has only the built-in
    // texts to answer from.
    CLanguage::Release();
    for (const int number : ExpectedNumbers()) {
        const std::wstring shipped =
            core::ReadProfileString(SourceFile("english"), L"STRING", std::to_wstring(number)).value_or(L"");
        // A missing entry was turned into an empty string above, which would otherwise match an
        // empty answer from GetString.
        ASSERT_FALSE(shipped.empty()) << number;
        EXPECT_EQ(CLanguage::GetString(number).toStdWString(), shipped) << number;
    }
    CLanguage::Release();
}

// The log page names each row by its code's texts: they must say what the
// writer of that code did.
TEST(LanguageFileCopiesTest, OperationNamesSayWhatWasDone) {
    const struct {
        int code;
        const wchar_t* says;
        // The search minds letter case, so the word must be written here as it would appear in the
        // text.
        const wchar_t* never;
    } cases[] = {
        {kOpOperationLogExport, L"operation log", L"recorder"},
        {kOpRecorderLogExport, L"recorder log", L"operation"},
        // One code for every target format.
        {kOpConvertAvi, L"Convert", L"AVI"},
    };
    for (const auto& c : cases) {
        const OperationTexts texts = GetOperationTexts(c.code);
        for (const LanguageTextId number : {texts.name, texts.phrase}) {
            const std::wstring text =
                core::ReadProfileString(SourceFile("english"), L"STRING", std::to_wstring(number)).value_or(L"");
            SCOPED_TRACE(std::to_string(c.code) + " " + std::to_string(number) + " " + core::EncodeText(CP_UTF8, text));
            EXPECT_NE(text.find(c.says), std::wstring::npos);
            EXPECT_EQ(text.find(c.never), std::wstring::npos);
        }
    }
}

TEST(LanguageFileCopiesTest, TheApplicationIsNamedAsTheReadmeNamesIt) {
    const std::string readme = apptest::ReadFile(std::string(CORVANE_SOURCE_DIR) + "/README.md");
    // Skips the two characters "# " and stops before the line feed. For "# Player" the line feed
    // is at 8, so six characters are taken. A README of fewer than two characters makes substr
    // throw, which fails the test.
    const std::string title = readme.substr(2, readme.find('\n') - 2);  // "# <name>"
    for (const char* name : kShippedFiles)
        EXPECT_EQ(core::ReadProfileString(SourceFile(name), L"STRING", L"10005"),
                  core::DecodeText(CP_UTF8, title))
            << name;
}

}  // namespace
