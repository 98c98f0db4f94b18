// The report list's rows keep their texts through every kind of change, in
// numbers that make the model reclaim the room of changed and removed rows.
#include <gtest/gtest.h>

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "ui/lists/report_list_model.h"

namespace {

// What every row should read: its cells (short rows read empty beyond them)
// and its item data.
struct ExpectedRow {
    std::vector<QString> cells;
    intptr_t data = 0;
};

void ExpectRows(const ReportListModel& model, const std::vector<ExpectedRow>& rows, const char* step) {
    SCOPED_TRACE(step);
    ASSERT_EQ(model.rowCount(), int(rows.size()));
    for (int row = 0; row < int(rows.size()); ++row) {
        EXPECT_EQ(model.ItemData(row), rows[size_t(row)].data) << "row " << row;
        for (int column = 0; column < model.columnCount(); ++column) {
            const std::vector<QString>& cells = rows[size_t(row)].cells;
            const QString expected = size_t(column) < cells.size() ? cells[size_t(column)] : QString();
            ASSERT_EQ(model.Text(row, column).toStdString(), expected.toStdString())
                << "row " << row << " column " << column;
        }
    }
}

// A text of varying length, so changed rows grow and shrink; never a number,
// so a sort orders it by collation.
QString Varied(uint32_t seed) { return QString(1 + int(seed % 23), QChar(u'a' + seed % 26)) + QString::number(seed); }

TEST(ReportListModelTest, RowsKeepTheirTextsThroughEditsRemovalsColumnsAndSorts) {
    ReportListModel model;
    for (int column = 0; column < 4; ++column) model.InsertColumn(column, QString::number(column), Qt::AlignLeft);
    std::vector<ExpectedRow> expected;

    constexpr int kRows = 600;
    model.AppendRows(kRows, [](int row, std::vector<QString>& cells) {
        for (int column = 0; column < 1 + row % 4; ++column) cells.push_back(Varied(uint32_t(row * 7 + column)));
    });
    for (int row = 0; row < kRows; ++row) {
        expected.push_back({});
        for (int column = 0; column < 1 + row % 4; ++column)
            expected.back().cells.push_back(Varied(uint32_t(row * 7 + column)));
    }
    for (int row = 0; row < kRows; ++row) {
        model.SetItemData(row, row);
        expected[size_t(row)].data = row;
    }
    ExpectRows(model, expected, "appended");

    // Cells set all over the list, past short rows' ends, and on the last
    // row again and again; enough to leave more dead copies than live texts.
    uint32_t seed = 12345;
    for (int edit = 0; edit < 6000; ++edit) {
        seed = seed * 1103515245u + 12345u;
        const int row = edit % 5 == 0 ? kRows - 1 : int(seed >> 8) % kRows;
        const int column = int(seed >> 4) % 4;
        const QString text = edit % 97 == 0 ? QString() : Varied(seed >> 12);
        ASSERT_TRUE(model.SetText(row, column, text));
        std::vector<QString>& cells = expected[size_t(row)].cells;
        if (size_t(column) >= cells.size() && text.isEmpty()) continue;
        if (size_t(column) >= cells.size()) cells.resize(size_t(column) + 1);
        cells[size_t(column)] = text;
    }
    ExpectRows(model, expected, "edited");

    for (int removal = 0; removal < 250; ++removal) {
        const int row = (removal * 37) % model.rowCount();
        ASSERT_TRUE(model.RemoveRow(row));
        expected.erase(expected.begin() + row);
    }
    ASSERT_EQ(model.InsertRow(100, "inserted"), 100);
    expected.insert(expected.begin() + 100, ExpectedRow{{"inserted"}, 0});
    ExpectRows(model, expected, "removed and inserted");

    model.InsertColumn(1, "new", Qt::AlignLeft);
    for (ExpectedRow& row : expected)
        if (row.cells.size() > 1) row.cells.insert(row.cells.begin() + 1, QString());
    ExpectRows(model, expected, "column inserted");

    const QCollator collator(QLocale::c());
    model.Sort(2, true, collator);
    // Empty cells count as numbers and come first.
    std::stable_sort(expected.begin(), expected.end(), [&](const ExpectedRow& a, const ExpectedRow& b) {
        const QString left = a.cells.size() > 2 ? a.cells[2] : QString();
        const QString right = b.cells.size() > 2 ? b.cells[2] : QString();
        if (left.isEmpty() || right.isEmpty()) return left.isEmpty() && !right.isEmpty();
        return collator.compare(left, right) < 0;
    });
    ExpectRows(model, expected, "sorted");

    model.Clear();
    EXPECT_EQ(model.rowCount(), 0);
    model.AppendRows(2, [](int row, std::vector<QString>& cells) { cells.push_back(QString::number(row)); });
    ExpectRows(model, {{{"0"}, 0}, {{"1"}, 0}}, "filled after clearing");
}

}  // namespace
