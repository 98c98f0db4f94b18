// Digit test, GUID texts, splitting and in-place byte replacement.
#include "foundation/helpers/text_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

TEST(TextHelpers, IsAllDigits) {
    struct Case {
        const char* text;
        bool digits;
    };
    // Empty and null texts pass because they hold no character that fails. The two-byte row shows
    // that digits outside ASCII do not count.
    const Case cases[] = {
        {"", true},     {nullptr, true}, {"0123456789", true}, {"12a", false},
        {" 1", false},  {"-1", false},   {"1.5", false},       {"\xD9\xA3", false},  // Arabic-Indic three
    };
    for (const Case& c : cases) EXPECT_EQ(IsAllDigits(c.text), c.digits) << (c.text ? c.text : "(null)");
}

TEST(TextHelpers, GuidTextIsThirtyTwoUpperHexDigitsOfVersionFour) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        char out[40];
        // The marker makes index 33, the first byte after 32 digits and the terminator, reveal a
        // write that goes too far.
        std::memset(out, '#', sizeof out);
        MakeGuidText(out);
        ASSERT_EQ(std::strlen(out), 32u);
        EXPECT_EQ(out[33], '#') << "nothing written past the terminator";
        const std::string text(out);
        EXPECT_EQ(text.find_first_not_of("0123456789ABCDEF"), std::string::npos) << text;
        // With no dashes in the text, index 12 is the version digit and index 16 the variant
        // digit, whose top two bits are 10: 8, 9, A or B.
        EXPECT_EQ(text[12], '4') << text;
        EXPECT_NE(std::string("89AB").find(text[16]), std::string::npos) << text;
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 100u);
}

TEST(TextHelpers, SplitStringKeepsThePieceAfterTheLastSeparator) {
    struct Case {
        const char* text;
        char separator;
        std::vector<std::string> pieces;
    };
    // N separators give N + 1 pieces, so empty and null texts still give one empty piece. A '\0'
    // separator splits nothing.
    const Case cases[] = {
        {"a,b,", ',', {"a", "b", ""}},
        {"", ',', {""}},
        {nullptr, ',', {""}},
        {",", ',', {"", ""}},
        {"abc", ',', {"abc"}},
        {"a;;b", ';', {"a", "", "b"}},
        {"a,b", '\0', {"a,b"}},
    };
    for (const Case& c : cases) {
        // The entry already in the list must stay in front, which shows that pieces are appended.
        std::vector<std::string> list = {"kept"};
        SplitString(c.text, c.separator, list);
        std::vector<std::string> expected = {"kept"};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(list, expected) << (c.text ? c.text : "(null)");
    }
}

TEST(TextHelpers, ReplaceCharReturnsTheTerminator) {
    char text[] = "a/b/c";
    char* end = ReplaceCharA(text, '/', '\\');
    EXPECT_STREQ(text, "a\\b\\c");
    EXPECT_EQ(end, text + 5);

    // In an empty text the terminator is the first character, so the start comes back; null comes
    // back as null.
    char empty[] = "";
    EXPECT_EQ(ReplaceCharA(empty, 'a', 'b'), empty);
    EXPECT_EQ(ReplaceCharA(nullptr, 'a', 'b'), nullptr);
}
