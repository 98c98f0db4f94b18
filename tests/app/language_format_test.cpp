// Numbers go into the first "%d"s of a language text; no other '%' of the
// user-editable text is ever read as a format.
#include <gtest/gtest.h>

#include "app/language_format.h"

namespace {

TEST(LanguageFormatTest, FillsTheFirstIntPlaceholdersAndKeepsEveryOtherPercent) {
    const std::tuple<const char*, std::initializer_list<int>, const char*> cases[] = {
        {"Left between %d and %d.", {0, 720}, "Left between 0 and 720."},
        {"%s%n%d %d %x", {0, 720}, "%s%n0 720 %x"},
        {"%d %d %d", {1, 2}, "1 2 %d"},
        {"no placeholder", {1, 2}, "no placeholder"},
        {"100%", {1}, "100%"},
        {"", {1}, ""},
    };
    for (const auto& [text, values, expected] : cases)
        EXPECT_EQ(FormatIntPlaceholders(QString::fromLatin1(text), values), QString::fromLatin1(expected)) << text;
}

}  // namespace
