/*
 * Tests the text form of a list of named, typed byte values. FormatKeyStoreText writes one line
 * per value as name=type:data, with percent escapes for bytes that would upset the layout, and
 * ParseKeyStoreText turns the text back into values. Parsing does not fail as a whole: it returns
 * the values it could read and, beside them, a list of the damaged lines with their reasons.
 */
#include "platform/core/key_store_format.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using core::FormatKeyStoreText;
using core::KeyStoreValue;
using core::ParseKeyStoreText;

// Data with a NUL inside needs a string_view with an explicit length, as a plain literal would end
// at the first NUL.
std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(KeyStoreFormatTest, AnyNameAndDataRoundTrip) {
    std::string everyByte;
    for (int byte = 0; byte < 256; ++byte) everyByte += static_cast<char>(byte);
    // Many names and values contain the format's own signs, such as '=', '#', '%' and line breaks,
    // and must come back unchanged. The name with a NUL passes its length, 3 + 1 + 6 = 10. The
    // last entry has the largest 32-bit type.
    const std::vector<KeyStoreValue> values = {
        {"admin", 1, Bytes("secret")},
        {"Admin", 1, Bytes("other")},  // names compare exactly
        {"a=b", 1, Bytes("c=d")},
        {"#not a comment", 1, Bytes("#")},
        {"[section]", 1, Bytes("[x]=y")},
        {"line\nbreak\r\n", 1, Bytes("one\ntwo\r\n")},
        {std::string("nul\0inside", 10), 3, Bytes(std::string_view("\0\0", 2))},
        {"\xC3\xA4rger \xE4\xB8\xAD", 1, Bytes("\xff\xfe not UTF-8 \x80")},
        {"100% ", 1, Bytes("%41 stays literal")},
        {"Authentication", 1, {0x01, 0x00, 0x00, 0x00}},
        {"number", 4, {0x78, 0x56, 0x34, 0x12}},
        {"empty", 1, {}},
        {"", 3, Bytes("unnamed default")},
        {everyByte, 0xFFFFFFFFu, Bytes(everyByte)},
    };
    const std::string text = FormatKeyStoreText(values);
    const auto parsed = ParseKeyStoreText(text);
    EXPECT_TRUE(parsed.damaged.empty());
    ASSERT_EQ(parsed.values.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(parsed.values[i].name, values[i].name);
        EXPECT_EQ(parsed.values[i].type, values[i].type);
        EXPECT_EQ(parsed.values[i].data, values[i].data);
    }
    // One value per line: nothing a name or data holds may break a line.
    size_t lineCount = 0;
    for (char c : text) lineCount += c == '\n';
    // The extra line is one that the formatter adds itself and the parser reads without taking it
    // for a value or for damage.
    EXPECT_EQ(lineCount, values.size() + 1);
    EXPECT_EQ(text.find('\0'), std::string::npos);
}

TEST(KeyStoreFormatTest, DamagedLinesAreSkippedAndReportedWhileTheirNeighboursRead) {
    // Each bad line breaks one rule. 4294967296 is one more than a 32-bit type can hold, "%4"
    // lacks its second digit, and "raw blank" has an unescaped space in its name. A repeated name
    // counts as damage as well: the first value stays and the later line is reported.
    const std::string text =
        "# header\r\n"
        "first=1:one\r\n"
        "no equals sign\n"
        "badtype=x:data\n"
        "notype=:data\n"
        "negative=-1:data\n"
        "huge=4294967296:data\n"
        "nocolon=1\n"
        "badescape=1:%4\n"
        "badhex=1:%G1\n"
        "raw blank=1:data\n"
        "first=1:repeated\n"
        "\n"
        "last=4:%01%00%00%00";  // no final line break
    const auto parsed = ParseKeyStoreText(text);
    ASSERT_EQ(parsed.values.size(), 2u);
    EXPECT_EQ(parsed.values[0].name, "first");
    EXPECT_EQ(parsed.values[0].data, Bytes("one"));
    EXPECT_EQ(parsed.values[1].name, "last");
    EXPECT_EQ(parsed.values[1].data, (std::vector<uint8_t>{1, 0, 0, 0}));

    std::vector<size_t> damagedLines;
    for (const auto& damage : parsed.damaged) {
        EXPECT_FALSE(damage.reason.empty());
        damagedLines.push_back(damage.line);
    }
    EXPECT_THAT(damagedLines, ::testing::ElementsAre(3, 4, 5, 6, 7, 8, 9, 10, 11, 12));
}

TEST(KeyStoreFormatTest, EmptyAndCommentOnlyTextsHoldNoValues) {
    for (const char* text : {"", "\n\n", "# only a comment", "\r\n#x\r\n"}) {
        const auto parsed = ParseKeyStoreText(text);
        EXPECT_TRUE(parsed.values.empty()) << text;
        EXPECT_TRUE(parsed.damaged.empty()) << text;
    }
    // A store without values still formats to text that parses back to nothing.
    EXPECT_TRUE(ParseKeyStoreText(FormatKeyStoreText({})).values.empty());
}

}  // namespace
