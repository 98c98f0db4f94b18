// Every text number the program's sources use has a text in every shipped
// language file. Numbers are found in the forms language_text_id.h asks for:
// literal arguments of CLanguage::GetString, LanguageTextId{n}, initialisers
// of LanguageTextId arrays, and LanguageTextRange{first, last} groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/core/profile.h"
#include "tests/app/app_test_home.h"
#include "tests/support/source_text.h"

namespace {

namespace fs = std::filesystem;

// Text numbers used by one source text, each with the line it is on.
std::multimap<int, int> TextNumbersIn(const std::string& source) {
    // Matching and line counting both run on the stripped text, so the reported lines fit the
    // source only while WithoutComments keeps the line breaks.
    const std::string code = testsupport::WithoutComments(source);
    std::multimap<int, int> found;
    // Counts the line breaks before the offset and adds 1, so a match on the first line gives 1.
    const auto lineOf = [&](std::ptrdiff_t offset) {
        return 1 + static_cast<int>(std::count(code.begin(), code.begin() + offset, '\n'));
    };
    const auto eachMatch = [&](const std::regex& pattern, auto&& take) {
        for (auto it = std::sregex_iterator(code.begin(), code.end(), pattern);
             it != std::sregex_iterator(); ++it)
            take(*it, lineOf(it->position()));
    };
    // Takes a number only when it stands alone between the brackets: GetString(id) does not match,
    // and neither does an expression, so such calls have to get their numbers through one of the
    // other forms.
    static const std::regex single(
        R"((?:CLanguage::GetString|LanguageTextId)\s*[({]\s*([0-9]+)\s*[)}])");
    eachMatch(single,
              [&](const std::smatch& m, int line) { found.emplace(std::stoi(m[1]), line); });

    // "LanguageTextId name[...] = {...}" or "std::array<LanguageTextId, N> name{{...}}".
    static const std::regex array(
        R"((?:LanguageTextId\s+\w+\s*\[[^\]]*\])"
        R"(|std::array\s*<\s*LanguageTextId\s*,[^>]*>\s*\w+)\s*=?\s*\{+([^}]*)\})");
    static const std::regex number(R"(\b[0-9]+\b)");
    // The match starts at the declaration, so the numbers of an array spread over several lines
    // are all reported at the line where it begins. The capture ends at the first closing brace,
    // which also handles the double braces of std::array.
    eachMatch(array, [&](const std::smatch& m, int line) {
        const std::string items = m[1];
        for (auto it = std::sregex_iterator(items.begin(), items.end(), number);
             it != std::sregex_iterator(); ++it)
            found.emplace(std::stoi(it->str()), line);
    });

    static const std::regex range(
        R"(LanguageTextRange\s*(?:\w+\s*)?=?\s*[({]\s*([0-9]+)\s*,\s*([0-9]+)\s*[)}])");
    // The name and the equals sign are optional in the pattern, so both a declared range and an
    // unnamed one inside another initialiser are found.
    eachMatch(range, [&](const std::smatch& m, int line) {
        // Both ends belong to the range: {28001, 28003} adds 28001, 28002 and 28003. A pair whose
        // first number is larger adds nothing.
        for (int n = std::stoi(m[1]); n <= std::stoi(m[2]); ++n) found.emplace(n, line);
    });
    return found;
}

std::set<int> Numbers(const std::multimap<int, int>& found) {
    std::set<int> numbers;
    for (const auto& [number, line] : found) numbers.insert(number);
    return numbers;
}

TEST(TextNumberScanTest, FindsEveryFormAndSkipsComments) {
    const std::string source = R"(
        QString a = CLanguage::GetString(10005);
        QString b = CLanguage::GetString( 11160 ) + CLanguage::GetString(id);
        const Row rows[] = {{1001, LanguageTextId{10024}}, {1002, LanguageTextId(10026)}};
        constexpr LanguageTextId kLabels[] = {293013, 293014};
        const std::array<LanguageTextId, 2> kMore{{20100, 20101}};
        constexpr LanguageTextRange kInputs{28001, 28003};
        const Band band{2, 1001, LanguageTextRange{293001, 293002}};
        // CLanguage::GetString(99999) in a comment
        /* LanguageTextId{99998} */ const char* s = "// not a comment";
        QString c = CLanguage::GetString(10001); // after a string with slashes
    )";
    // Besides the commented-out 99999 and 99998, the set must not hold the row keys 1001 and 1002
    // or the array size 2: those are plain integers, not text numbers.
    EXPECT_EQ(Numbers(TextNumbersIn(source)),
              (std::set<int>{10001, 10005, 11160, 10024, 10026, 293013, 293014, 20100, 20101, 28001,
                             28002, 28003, 293001, 293002}));
    EXPECT_EQ(TextNumbersIn(source).find(10001)->second, 11);
}

TEST(TextNumberScanTest, EveryNumberInUseHasATextInEveryShippedFile) {
    const fs::path root = CORVANE_SOURCE_DIR;
    std::map<int, std::string> uses;  // number -> where it is used first
    for (const char* folder : {"app", "ui", "workspace", "views", "tools", "foundation"}) {
        if (!fs::is_directory(root / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
            // emplace keeps the entry already there, so a number used in many places is reported
            // with one place. Which one depends on the order in which the directory iterator
            // delivers the files.
            for (const auto& [number, line] : TextNumbersIn(apptest::ReadFile(entry.path())))
                uses.emplace(number, fs::relative(entry.path(), root).string() + ":" +
                                         std::to_string(line));
        }
    }
    // The recorder-log bands are declared in app/, so an empty scan is a broken scan.
    ASSERT_TRUE(uses.count(293140)) << "the scan found no recorder-log texts";

    for (const char* name : {"chinese", "english", "chinese traditional", "Turkish", "Portugal",
                             "Thai"}) {
        const std::string file = (root / "resources/Language" / name).string();
        for (const auto& [number, where] : uses) {
            // The key is the plain decimal number in the STRING section, without padding.
            const auto text = core::ReadProfileString(file, L"STRING", std::to_wstring(number));
            // A key without text counts as missing too. ADD_FAILURE lets the loops go on, so one
            // run names all the gaps in all the language files.
            if (!text || text->empty())
                ADD_FAILURE() << "text " << number << " (used at " << where
                              << ") is missing from the language file \"" << name << "\"";
        }
    }
}

}  // namespace
