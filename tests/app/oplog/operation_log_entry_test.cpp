/*
 * Checks the functions that shorten log texts to a limit given in UTF-16 units or UTF-8 bytes.
 * Each table pairs a text and a limit with the longest prefix that fits without splitting a
 * character, so a result may stay below its limit.
 */
#include "app/oplog/operation_log_entry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Two clefs need four units; with a limit of 3 only the first fits and one unit stays unused.
TEST(OperationLogEntryTest, Utf16CutsNeverSplitAPair) {
    const std::wstring clef = L"\U0001D11E";  // two UTF-16 units
    const struct {
        std::wstring text;
        size_t units;
        std::wstring expected;
    } cases[] = {
        {L"abc", 5, L"abc"},
        {L"abc", 3, L"abc"},
        {L"abc", 2, L"ab"},
        {L"abc", 0, L""},
        {L"a" + clef, 3, L"a" + clef},
        {L"a" + clef, 2, L"a"},
        {clef + clef, 3, clef},
        {L"äöü", 2, L"äö"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.units);
        EXPECT_EQ(CutToUtf16Units(c.text, c.units), c.expected);
    }
}

TEST(OperationLogEntryTest, Utf8CutsCountEncodedBytes) {
    const struct {
        std::wstring text;
        size_t bytes;
        std::wstring expected;
    } cases[] = {
        {L"abc", 3, L"abc"},   {L"aé", 2, L"a"},     // é needs two bytes
        {L"aé", 3, L"aé"},     {L"中文", 5, L"中"},  // three bytes each
        {L"中文", 6, L"中文"}, {L"\U0001F600x", 3, L""}, {L"\U0001F600x", 5, L"\U0001F600x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(CutToUtf8Bytes(c.text, c.bytes), c.expected);
    }
}

TEST(OperationLogEntryTest, Utf8PrefixEndsOnACharacterBoundary) {
    const std::string text =
        "a\xE4\xB8\xAD"
        "b\xF0\x9F\x98\x80";  // a 中 b 😀
    const struct {
        size_t limit;
        size_t expected;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 4}, {5, 5}, {6, 5}, {8, 5}, {9, 9}, {20, 9}};
    // The characters end at bytes 1, 4, 5 and 9, so a limit of 8 falls inside the last one and
    // goes back to 5.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        EXPECT_EQ(Utf8PrefixLength(text, c.limit), c.expected);
    }
    // Bytes that are no UTF-8 at all are cut where the limit says.
    EXPECT_EQ(Utf8PrefixLength("\x80\x80\x80\x80\x80\x80", 5), 5u);
}

}  // namespace
