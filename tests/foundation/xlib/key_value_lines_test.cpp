// key=value lines: splitting with trimming, collecting, exact lookup, joining
// in key order.
#include "foundation/xlib/key_value_lines.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Blanks and line ends are trimmed from both parts, but tabs stay. In the second case the cut is
// at the first '=', so the value keeps its own: "a=b".
TEST(KeyValueLines, SplitTrimsAroundTheFirstEquals) {
    struct SplitCase {
        std::wstring line;
        bool accepted;
        std::wstring key;
        std::wstring value;
    };
    const SplitCase cases[] = {
        {L"key=value", true, L"key", L"value"},
        {L"  key \r= a=b \r\n", true, L"key", L"a=b"},
        {L"=", true, L"", L""},
        {L"\tkey=\tvalue", true, L"\tkey", L"\tvalue"},
        {L"名=值", true, L"名", L"值"},
        {L"no equals", false, L"old", L"old"},
        {L"", false, L"old", L"old"},
    };
    for (const SplitCase& c : cases) {
        // Filled beforehand so that a rejected line can be seen to leave both outputs alone.
        std::wstring key = L"old";
        std::wstring value = L"old";
        EXPECT_EQ(SplitKeyValueW(c.line, key, value), c.accepted);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(value, c.value);
    }
}

// The result counts accepted lines, not new keys: a, b, a again and A make 4, while the line
// without '=' is passed over. Keys differ by case, and entries already in the map stay.
TEST(KeyValueLines, ParseAddsToTheMapAndALaterKeyWins) {
    std::map<std::wstring, std::wstring> map = {{L"z", L"kept"}};
    const std::vector<std::wstring> lines = {L"a=1", L"comment", L" b = 2 ", L"a=3", L"A=4"};
    EXPECT_EQ(ParseKeyValueLinesW(lines, map), 4);
    EXPECT_EQ(map, (std::map<std::wstring, std::wstring>{
                       {L"A", L"4"}, {L"a", L"3"}, {L"b", L"2"}, {L"z", L"kept"}}));
}

// The first match wins here, whereas parsing into a map lets the last one win. Keys are compared
// after trimming, so "name = first" answers to "name".
TEST(KeyValueLines, FindTakesTheFirstExactKey) {
    const std::vector<std::wstring> lines = {L"Name=upper", L"name = first", L"name=second"};
    EXPECT_EQ(FindKeyValueW(lines, L"name"), L"first");
    EXPECT_EQ(FindKeyValueW(lines, L"Name"), L"upper");
    EXPECT_EQ(FindKeyValueW(lines, L"NAME"), L"");
    EXPECT_EQ(FindKeyValueW({}, L"name"), L"");
}

// The last entry gets the separator too, and an empty value still leaves its "k=".
TEST(KeyValueLines, JoinPutsTheSeparatorAfterEveryEntry) {
    EXPECT_EQ(JoinKeyValuesW({{L"b", L"2"}, {L"a", L"1"}}, L";"), L"a=1;b=2;");
    EXPECT_EQ(JoinKeyValuesA({{"b", "2"}, {"a", "1"}}, "\r\n"), "a=1\r\nb=2\r\n");
    EXPECT_EQ(JoinKeyValuesW({}, L";"), L"");
    EXPECT_EQ(JoinKeyValuesA({{"k", ""}}, ""), "k=");
}

}  // namespace
