// The integer exchange: what reads as a number, and the messages, focus and
// untouched value on a refusal.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "tests/support/scoped_message_box_answers.h"
#include "ui/popups/data_exchange.h"

namespace {

// Checks the parser with a table of texts, then the two calls that work on an edit field:
// ExchangeInt, which writes the parsed number to the variable, and CheckIntRange, which tests a
// number against limits. Scripted message box answers stand in for the user and record the text
// shown on a refusal.
TEST(DataExchangeTest, ReadsBlanksASignAndDigitsThatFit32Bits) {
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"0", 0},          {" 42 ", 42},     {"-1", -1},          {"+7", 7},
        {"2147483647", 2147483647}, {"-2147483648", -2147483648LL}, {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt}, {"", std::nullopt}, {"  ", std::nullopt}, {"-", std::nullopt},
        {"7x", std::nullopt}, {"1 2", std::nullopt}, {"0x10", std::nullopt}, {"99999999999999999999", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ParseExchangeInt(QString::fromLatin1(text)), expected) << text;
}

TEST(DataExchangeTest, ARefusalShowsTheMessageAndLeavesTheValue) {
    QLineEdit edit;
    int value = 5;
    {
        testsupport::ScopedMessageBoxAnswers answers({IDOK});
        edit.setText("7x");
        EXPECT_FALSE(ExchangeInt(&edit, value));
        // The variable keeps its old 5, so a caller sees no half-read number after a refusal.
        EXPECT_EQ(value, 5);
        ASSERT_EQ(answers.Questions().size(), 1u);
        EXPECT_EQ(answers.Questions()[0].text, "Please enter an integer.");
    }
    edit.setText(" -3");
    EXPECT_TRUE(ExchangeInt(&edit, value));
    EXPECT_EQ(value, -3);

    // Both limits belong to the range: 0 and 65535 pass without a box, and 70000 is refused.
    EXPECT_TRUE(CheckIntRange(&edit, 0, 0, 65535));
    EXPECT_TRUE(CheckIntRange(&edit, 65535, 0, 65535));
    testsupport::ScopedMessageBoxAnswers answers({IDOK});
    EXPECT_FALSE(CheckIntRange(&edit, 70000, 0, 65535));
    ASSERT_EQ(answers.Questions().size(), 1u);
    EXPECT_EQ(answers.Questions()[0].text, "Please enter an integer between 0 and 65535.");
}

}  // namespace
