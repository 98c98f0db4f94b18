// The sortable list's ordering: the pairwise rule on cell texts, and the
// sort keys that make a strict weak ordering of any mix of texts.
#include <gtest/gtest.h>

#include <QCollator>
#include <QLocale>

#include <random>
#include <vector>

#include "ui/lists/list_sort_key.h"
#include "ui/lists/report_list_model.h"

namespace {

// One collator serves the whole file, so the sort keys and the pairwise rule are compared under
// the same locale.
const QCollator& Collator() {
    static const QCollator collator{QLocale::system()};
    return collator;
}

TEST(ListSortKeyTest, PairwiseRule) {
    struct Case {
        const char* a;
        const char* b;
        bool ascending;
        int expected;
    };
    // The first text picks the rule and the second is read to suit it. "" counts as a number, so
    // "abc" is read as 0 and the two are equal. "-5" is not a number text, so "-5" and "-6"
    // compare as texts and "-5" comes first. The expected sign is already turned for descending
    // order.
    const Case cases[] = {
        {"9", "10", true, -1},     {"10", "9.5", true, 1},     {"9.5", "9", true, 1},
        {"10", "9", false, -1},    {"9", "9.0", true, 0},      {"1.2.3", "1.3", true, -1},  // texts
        {"-5", "-6", true, -1},    {"", "abc", true, 0},       {"", "", true, 0},
        {"7", "-5", true, 1},      // "-5" reads -5 as the second text of a number
        {"23-01-05 10:00:00", "22-12-31 23:59:59", true, 1},
        {"23-01-05 10:00:00", "22-12-31 23:59:59", false, -1},
        {"22-12-31 23:59:59", "22-12-31 23:59:59", true, 0},
        {"22-12-31 23:59:59", "22-12", true, 1},  // a short second text: missing fields count 0
        {"2023-01-05 10:00:00", "2022-12-31 23:59:59", true, 1},  // 19 characters: text
        {"abc", "abd", true, -1},  {"abd", "abc", false, -1},  {"abc", "abc", true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareCellTexts(c.a, c.b, c.ascending, Collator()), c.expected)
            << c.a << " / " << c.b << (c.ascending ? " ascending" : " descending");
}

TEST(ListSortKeyTest, KindsAndLeadingNumbers) {
    EXPECT_TRUE(IsNumberText(""));
    EXPECT_TRUE(IsNumberText("9.5"));
    EXPECT_FALSE(IsNumberText("1.2.3"));
    EXPECT_FALSE(IsNumberText("-5"));
    EXPECT_TRUE(IsDateTimeText("22-12-31 23:59:59"));
    EXPECT_FALSE(IsDateTimeText("22-12-31 23:59:5x"));
    EXPECT_FALSE(IsDateTimeText("22/12/31 23:59:59"));
    // Reading skips leading blanks, takes sign, fraction and exponent, and stops at the first
    // character that does not fit: -2.5e1 is -25 and the x is dropped. A text with no number at
    // its start gives 0.
    EXPECT_DOUBLE_EQ(LeadingNumber("  -2.5e1x"), -25);
    EXPECT_DOUBLE_EQ(LeadingNumber("1.2.3"), 1.2);
    EXPECT_DOUBLE_EQ(LeadingNumber("abc"), 0);
    EXPECT_DOUBLE_EQ(LeadingNumber("--1"), 0);
    EXPECT_EQ(LeadingInteger("07"), 7);
    EXPECT_EQ(LeadingInteger("-3:"), -3);
    EXPECT_EQ(LeadingInteger(""), 0);
}

// Near misses are the point of this pool: a date one character short, one with a T, fields out of
// range, equal values written differently ("9" and "0009", "9.5" and "9.50") and full-width
// digits. A change in the number of texts must be matched in the size check of the ordering test.
std::vector<QString> MixedTexts() {
    return {"", "0", "10", "9", "9.5", ".5", "5.", "1.2.3", "-5", "abc", "ABC", "abd", " 7", "7 ",
            "22-12-31 23:59:59", "23-01-05 10:00:00", "23-01-05 10:00:0", "2023-01-05 10:00:00",
            "23-01-05T10:00:00", "99-99-99 99:99:99", "00-00-00 00:00:00", "Warning", "warning",
            "Normal", "é", "e", "z", "1e5", "0x10", "..", ".", "0009", "9.50", "zz", "a b", "a-b",
            "10:00:00", "23-01-05", "１２", "Ωmega"};
}

// The pairwise rule alone could not drive a sort: "" equals both "abc" and "abd", yet "abc" comes
// before "abd". The keys must repair this, so all 40 * 40 * 40 triples are tried.
TEST(ListSortKeyTest, SortKeysAreAStrictWeakOrdering) {
    const std::vector<QString> texts = MixedTexts();
    ASSERT_EQ(texts.size(), 40u);
    std::vector<ListSortKey> keys;
    for (const QString& text : texts) keys.emplace_back(text, Collator());
    const size_t n = keys.size();
    for (size_t a = 0; a < n; ++a) {
        EXPECT_EQ(keys[a].Compare(keys[a]), 0) << texts[a].toStdString();
        for (size_t b = 0; b < n; ++b) {
            // Swapping the operands must exactly negate the result, not merely change its sign.
            ASSERT_EQ(keys[a].Compare(keys[b]), -keys[b].Compare(keys[a]))
                << texts[a].toStdString() << " / " << texts[b].toStdString();
            for (size_t c = 0; c < n; ++c) {
                const int ab = keys[a].Compare(keys[b]);
                const int bc = keys[b].Compare(keys[c]);
                if (ab < 0 && bc < 0) {
                    ASSERT_LT(keys[a].Compare(keys[c]), 0);
                }
                // Equality has to carry over as well, or a sort could split a group of equal rows.
                if (ab == 0 && bc == 0) {
                    ASSERT_EQ(keys[a].Compare(keys[c]), 0);
                }
            }
            // Pairs of one kind keep the pairwise rule.
            if (keys[a].GetKind() == keys[b].GetKind()) {
                EXPECT_EQ(keys[a].Compare(keys[b]), CompareCellTexts(texts[a], texts[b], true, Collator()))
                    << texts[a].toStdString() << " / " << texts[b].toStdString();
            }
        }
    }
}

TEST(ListSortKeyTest, HundredThousandMixedRowsSortStably) {
    const std::vector<QString> pool = MixedTexts();
    // A fixed seed gives the same rows on every run, so a failure can be repeated.
    std::mt19937 random(7);
    ReportListModel model;
    model.InsertColumn(0, "Text", Qt::AlignLeft);
    std::map<QString, int> counts;
    for (int row = 0; row < 100000; ++row) {
        QString text = pool[random() % pool.size()];
        // About a third of the rows become numbers from 0 to 999. With so few distinct texts in
        // 100000 rows, ties are plentiful, which the stability check needs.
        if (random() % 3 == 0) text = QString::number(random() % 1000);
        model.InsertRow(row, text);
        // The row's first position travels with it as item data and tells rows of equal text
        // apart.
        model.SetItemData(row, row);
        ++counts[text];
    }
    for (bool ascending : {true, false}) {
        model.Sort(0, ascending, Collator());
        std::vector<intptr_t> first;
        std::map<QString, int> kept;
        for (int row = 0; row < model.rowCount(); ++row) {
            first.push_back(model.ItemData(row));
            ++kept[model.Text(row, 0)];
        }
        // Equal counts per text show that sorting neither lost nor doubled a row.
        EXPECT_EQ(kept, counts);
        for (int row = 1; row < model.rowCount(); ++row) {
            // Comparing neighbours is enough, because the keys are transitive.
            const ListSortKey before(model.Text(row - 1, 0), Collator());
            const ListSortKey after(model.Text(row, 0), Collator());
            ASSERT_LE(ascending ? before.Compare(after) : after.Compare(before), 0) << row;
        }
        // Sorting an already sorted list the same way must move nothing; an unstable sort would
        // shuffle rows with equal keys.
        model.Sort(0, ascending, Collator());
        for (int row = 0; row < model.rowCount(); ++row) ASSERT_EQ(model.ItemData(row), first[row]) << row;
    }
}

}  // namespace
