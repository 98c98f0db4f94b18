// The sortable owner-drawn list under the offscreen platform: header clicks,
// row drawing, the row calls on displayed rows, and the header's widths
// stored and loaded.
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QDataStream>
#include <QTest>

#include "tests/ui/ui_test_support.h"
#include "ui/lists/list_ctrl_styles.h"
#include "ui/lists/report_list_model.h"
#include "ui/lists/sort_header_ctrl.h"
#include "ui/lists/x_list_ctrl.h"

namespace {

using uitest::PixelAt;

// Stripes go by the displayed row index counted from 0, and the selection colour replaces the
// stripe.
constexpr COLORREF kEven = RGB(250, 250, 250);
constexpr COLORREF kOdd = RGB(227, 227, 227);
constexpr COLORREF kSelected = RGB(222, 242, 255);

void SaveGrab(const QImage& image, const char* name) {
    // Without UI_GRAB_DIR nothing is written, so a normal run leaves no images behind.
    if (qEnvironmentVariableIsSet("UI_GRAB_DIR"))
        image.save(qEnvironmentVariable("UI_GRAB_DIR") + "/" + name);
}

// A shown list with a number, a text and a status column.
class XListCtrlTest : public ::testing::Test {
protected:
    // The numbers tell a numeric sort from a text sort: as text "10" comes before "9", as numbers
    // the order is 9, 9.5, 10. The names give a third order, 9, 10, 9.5, so a sort by the wrong
    // column shows up.
    void SetUp() override {
        list.resize(400, 240);
        list.InsertColumn(0, "No.", LVCFMT_LEFT, 60);
        list.InsertColumn(1, "Name", LVCFMT_LEFT, 120);
        list.InsertColumn(2, "Status", LVCFMT_CENTER, 100);
        // The first argument is the relation column, with -1 for none, and the second is the
        // status column whose text picks the row's colour.
        list.SetSpecialColumns(-1, 2);
        const char* rows[][3] = {{"10", "beta", "Normal"}, {"9", "alpha", "Warning"}, {"9.5", "gamma", ""}};
        for (const auto& row : rows) {
            // The texts of the other columns are set at the index the insertion returns.
            const int at = list.InsertItem(list.GetItemCount(), row[0]);
            list.SetItemText(at, 1, row[1]);
            list.SetItemText(at, 2, row[2]);
        }
        list.show();
        QApplication::processEvents();
    }
    // Reads the cells in displayed order, so the result changes with each sort.
    std::vector<QString> Column(int column) const {
        std::vector<QString> texts;
        for (int row = 0; row < list.GetItemCount(); ++row) texts.push_back(list.GetItemText(row, column));
        return texts;
    }
    // The middle of the section keeps the click away from the section borders, where a press would
    // start resizing a column. The point is in viewport coordinates, as is the click that uses it.
    QPoint HeaderPoint(int column) const {
        auto* header = list.GetHeaderCtrl();
        return {header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2};
    }
    void ClickHeader(int column) { QTest::mouseClick(list.GetHeaderCtrl()->viewport(), Qt::LeftButton, {}, HeaderPoint(column)); }
    QPoint RowPoint(int row, int column = 1) const {
        return list.visualRect(list.Model()->index(row, column)).center();
    }

    CXListCtrl list;
};

TEST_F(XListCtrlTest, HeaderClicksSortAndFlip) {
    // Selecting "9" lets the test follow one row through the sorts: it goes from row 1 to row 0,
    // then to row 2 when the order flips.
    list.setCurrentIndex(list.Model()->index(1, 0));  // "9"
    ClickHeader(0);
    EXPECT_EQ(Column(0), (std::vector<QString>{"9", "9.5", "10"}));
    // Each row's item data is the row it had before the sort.
    EXPECT_EQ(list.GetItemData(0), 1);
    EXPECT_EQ(list.GetItemData(1), 2);
    EXPECT_EQ(list.GetItemData(2), 0);
    EXPECT_EQ(list.GetSelectedRows(), std::vector<int>{0});
    EXPECT_EQ(list.GetSortColumn(), 0);
    EXPECT_EQ(list.GetSortAscending(), 1);
    // Grabbed now because the next click changes the arrow; both pictures are compared at the end.
    const QImage up = uitest::Grab(*list.GetHeaderCtrl());

    ClickHeader(0);
    EXPECT_EQ(Column(0), (std::vector<QString>{"10", "9.5", "9"}));
    // Item data is renumbered by every sort. It counts from the order just before this click, not
    // from the order in which the rows were inserted.
    EXPECT_EQ(list.GetItemData(2), 0);  // "9" was row 0
    EXPECT_EQ(list.GetSelectedRows(), std::vector<int>{2});
    EXPECT_EQ(list.GetSortAscending(), 0);
    const QImage down = uitest::Grab(*list.GetHeaderCtrl());

    // A click on another column starts ascending again, although the last sort was descending.
    ClickHeader(1);
    EXPECT_EQ(Column(1), (std::vector<QString>{"alpha", "beta", "gamma"}));
    EXPECT_EQ(list.GetSortAscending(), 1);

    // The sort column's highlight, and its arrow: up (tip at the top) then down.
    const int right = list.GetHeaderCtrl()->sectionSize(0);
    // The earlier grab has column 0 as the sort column, while the fresh one has column 1, so the
    // same pixel must differ.
    EXPECT_NE(PixelAt(up, right / 2, 2), PixelAt(uitest::Grab(*list.GetHeaderCtrl()), right / 2, 2));
    const COLORREF arrow = RGB(74, 76, 78);
    // Arrow pixels are counted from the section's right edge: 7 in is the column of the tip, 10 in
    // is near the side. Pointing up, the side is still empty at y = 7 and filled at y = 11.
    // Pointing down, it is filled at y = 6 and empty at y = 10.
    EXPECT_EQ(PixelAt(up, right - 7, 7), arrow);
    EXPECT_NE(PixelAt(up, right - 10, 7), arrow);
    EXPECT_EQ(PixelAt(up, right - 10, 11), arrow);
    EXPECT_EQ(PixelAt(down, right - 10, 6), arrow);
    EXPECT_NE(PixelAt(down, right - 10, 10), arrow);
    SaveGrab(up, "header_up.png");
    SaveGrab(down, "header_down.png");
}

TEST_F(XListCtrlTest, RowsAreStripedColouredByStatusAndStripesContinueBelow) {
    // Registers a colour for a status text of the test's own. "Other" below gets none, so its row
    // must fall back to black.
    list.SetStatusColor("Mine", RGB(0, 0, 200));
    const int mine = list.InsertItem(3, "7");
    list.SetItemText(mine, 2, "Mine");
    const int unknown = list.InsertItem(4, "8");
    list.SetItemText(unknown, 1, "xxxxxxxx");
    list.SetItemText(unknown, 2, "Other");
    // Selecting row 0 leaves row 1 as the odd stripe and row 2 as the even one, so three
    // backgrounds are seen in one grab.
    list.selectionModel()->select(list.Model()->index(0, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QApplication::processEvents();
    const QImage grab = list.viewport()->grab().toImage();
    SaveGrab(grab, "rows.png");
    // The pixel positions below are computed as row * 18, so they hold only if this height does.
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(list.visualRect(list.Model()->index(row, 0)).height(), 18) << row;
    const auto colourAt = [&grab](int x, int y) { return PixelAt(grab, x, y); };
    // x = 58 is just inside the right edge of the 60 pixel first column, clear of its short
    // left-aligned text.
    EXPECT_EQ(colourAt(58, 1), kSelected);
    EXPECT_EQ(colourAt(58, 18 + 1), kOdd);
    EXPECT_EQ(colourAt(58, 36 + 1), kEven);
    // The columns end at 60 + 120 + 100 = 280, so x = 350 is in the empty part of the row.
    EXPECT_EQ(colourAt(350, 18 + 1), kOdd);   // right of the columns
    // The five rows are 0 to 4, so the first empty stripe counts as row 5 and is odd, and the next
    // as row 6 and is even.
    EXPECT_EQ(colourAt(200, 5 * 18 + 1), kOdd);   // below the rows, continuing the parity
    EXPECT_EQ(colourAt(200, 6 * 18 + 1), kEven);
    // Text colours: some pixel of the row's cells is near the colour (the
    // text is smoothed).
    const auto hasColour = [&grab](int row, int left, int right, COLORREF colour) {
        for (int y = row * 18; y < row * 18 + 18; ++y)
            for (int x = left; x < right; ++x) {
                const COLORREF pixel = PixelAt(grab, x, y);
                // Each channel may differ by up to 59, because smoothing blends the text with its
                // background. For red, a pixel of (250, 50, 50) passes, while the stripe colours
                // fail on green and blue.
                if (std::abs(GetRValue(pixel) - GetRValue(colour)) < 60 &&
                    std::abs(GetGValue(pixel) - GetGValue(colour)) < 60 &&
                    std::abs(GetBValue(pixel) - GetBValue(colour)) < 60)
                    return true;
            }
        return false;
    };
    // The status text stands in column 2 but colours the whole row, so red has to turn up in each
    // of the three columns.
    for (int column : {0, 1, 2}) {
        const int left = list.GetHeaderCtrl()->sectionViewportPosition(column);
        const int right = left + list.GetHeaderCtrl()->sectionSize(column);
        EXPECT_TRUE(hasColour(1, left, right, RGB(255, 0, 0))) << "Warning row, column " << column;
    }
    EXPECT_TRUE(hasColour(3, 0, 60, RGB(0, 0, 200)));
    EXPECT_TRUE(hasColour(4, 60, 180, RGB(0, 0, 0)));
    // Guards against a match by chance: a "Normal" row has no red over the full 280 pixels of its
    // columns.
    EXPECT_FALSE(hasColour(0, 0, 280, RGB(255, 0, 0)));
}

TEST_F(XListCtrlTest, CheckBoxTickSitsWhereTheRowRectangleSaysAndAnEmptyTextCentresIt) {
    list.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    list.SetCheck(1, true);
    const int blank = list.InsertItem(3, "");
    list.SetCheck(blank, true);
    // An empty row's box is centred in the whole row. With the first column widened to 400, that
    // centre still falls inside it and within the visible part of the list.
    list.setColumnWidth(0, 400);
    QApplication::processEvents();
    const QImage grab = list.viewport()->grab().toImage();
    SaveGrab(grab, "checks.png");
    const COLORREF tick = RGB(63, 79, 106);
    const COLORREF face = RGB(222, 227, 233);
    // Box (6, 2)-(20, 16) of row 1; the tick starts at (15, 5) and its
    // lowest stroke is at x = 12, rows 8..10.
    EXPECT_EQ(PixelAt(grab, 6, 18 + 2), RGB(118, 127, 142));
    // Row 1 starts at y = 18, so the y values here are 18 plus the position inside the row.
    EXPECT_EQ(PixelAt(grab, 15, 18 + 5), tick);
    EXPECT_EQ(PixelAt(grab, 12, 18 + 10), tick);
    EXPECT_EQ(PixelAt(grab, 9, 18 + 7), tick);
    EXPECT_EQ(PixelAt(grab, 10, 18 + 5), face);
    EXPECT_EQ(PixelAt(grab, 15, 5), face);  // row 0 unchecked
    // The empty row: its box is centred in the whole row, left = width / 2 - (18 - 4) / 2 - 1.
    const int rowWidth = list.GetHeaderCtrl()->length();
    // The header is now 400 + 120 + 100 = 620 long, which puts the box at 310 - 7 - 1 = 302.
    const int left = rowWidth / 2 - 7 - 1;
    // Row 3 starts at 3 * 18 = 54, and the box again begins 2 pixels below the row's top.
    EXPECT_EQ(PixelAt(grab, left, 54 + 2), RGB(118, 127, 142));
    // The same tick offset as in row 1: there the box is at (6, 2) and the tick starts at (15, 5),
    // which is 9 to the right and 3 down.
    EXPECT_EQ(PixelAt(grab, left + 9, 54 + 2 + 3), tick);
}

TEST_F(XListCtrlTest, RowCallsAddressTheDisplayedOrder) {
    // Sorting by name first makes the displayed order differ from the order of insertion, so a
    // call that addressed the wrong one would show.
    ClickHeader(1);  // alpha(9), beta(10), gamma(9.5)
    EXPECT_EQ(list.GetItemText(0, 0), "9");
    list.SetItemText(2, 1, "omega");
    EXPECT_EQ(list.GetItemText(2, 1), "omega");
    EXPECT_EQ(list.GetItemText(2, 0), "9.5");
    list.SetItemData(1, 77);
    EXPECT_EQ(list.GetItemData(1), 77);
    list.SetCheck(1);
    EXPECT_TRUE(list.GetCheck(1));
    EXPECT_FALSE(list.GetCheck(0));
    // The row stays at the index asked for, even in a sorted list, and "beta" moves down from 1 to
    // 2.
    EXPECT_EQ(list.InsertItem(1, "new"), 1);
    EXPECT_EQ(list.GetItemText(2, 1), "beta");
    EXPECT_TRUE(list.DeleteItem(0));
    EXPECT_EQ(list.GetItemText(0, 0), "new");
    // An index past the end is refused with false and leaves the three rows as they are.
    EXPECT_FALSE(list.DeleteItem(7));
    EXPECT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetColumnCount(), 3);
    EXPECT_EQ(list.GetColumnHeading(2), "Status");
    EXPECT_EQ(list.GetItemText(9, 0), "");

    // Selected in the order 2, 0 to show that the result is ascending and not in order of
    // selection.
    list.selectionModel()->select(list.Model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list.selectionModel()->select(list.Model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(list.GetSelectedRows(), (std::vector<int>{0, 2}));

    std::vector<int> clicked, doubled, right;
    list.itemClicked = [&clicked](int row) { clicked.push_back(row); };
    list.itemDoubleClicked = [&doubled](int row) { doubled.push_back(row); };
    list.itemRightClicked = [&right](int row, QPoint) { right.push_back(row); };
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, RowPoint(1));
    // Three rows of 18 pixels end at y = 54, so this point hits no row and is reported as -1.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(100, 200));
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, QPoint(100, 200));
    QTest::mouseClick(list.viewport(), Qt::RightButton, {}, RowPoint(2));
    // A simulated double click also sends a plain press and release, which may add further
    // entries. Therefore only the first two clicks are checked.
    EXPECT_EQ(clicked.front(), 1);
    EXPECT_EQ(clicked[1], -1);
    EXPECT_EQ(doubled, std::vector<int>{-1});
    EXPECT_EQ(right, std::vector<int>{2});

    EXPECT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(list.GetItemCount(), 0);
}

// A fill of many rows reaches the view as one insertion of the range, with
// no notice per cell; short rows leave their last cells empty and cells
// beyond the columns are dropped.
TEST_F(XListCtrlTest, AppendedRowsReachTheViewAsOneInsertion) {
    int insertions = 0, cellChanges = 0, firstRow = -1, lastRow = -1;
    // The lambdas hold references to this test's locals and stay connected as long as the model
    // lives, so no row may be inserted or changed after the test body ends.
    QObject::connect(list.Model(), &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) {
        ++insertions;
        firstRow = first;
        lastRow = last;
    });
    QObject::connect(list.Model(), &QAbstractItemModel::dataChanged, [&] { ++cellChanges; });
    // The callback gets the row's index in the list, not its number within the batch: the first
    // call is for row 3, after the three rows already there.
    list.AppendItems(1000, [](int row, std::vector<QString>& cells) {
        cells.push_back(QString::number(row));
        if (row % 2 == 0) cells.push_back("even");
        // Row 4 is even, so it ends up with "4", "even", "Warning" and "beyond". The fourth cell
        // has no column and is dropped.
        if (row == 4) cells.insert(cells.end(), {"Warning", "beyond"});
    });
    EXPECT_EQ(insertions, 1);
    EXPECT_EQ(cellChanges, 0);
    EXPECT_EQ(firstRow, 3);
    // 1000 rows starting at index 3 end at 3 + 1000 - 1 = 1002.
    EXPECT_EQ(lastRow, 1002);
    EXPECT_EQ(list.GetItemCount(), 1003);
    EXPECT_EQ(list.GetItemText(1002, 0), "1002");
    EXPECT_EQ(list.GetItemText(1002, 1), "even");
    EXPECT_EQ(list.GetItemText(1001, 1), "");
    EXPECT_EQ(list.GetItemText(4, 2), "Warning");
    EXPECT_EQ(list.GetItemText(4, 3), "");
    // The status is read back from the cell's text, so a "Warning" that came in through the fill
    // counts as kind 3.
    EXPECT_EQ(list.GetItemStatus(4), 3);
    // Zero rows must neither call the callback nor announce an insertion, so the count stays at 1.
    list.AppendItems(0, [](int, std::vector<QString>&) { ADD_FAILURE() << "no row to fill"; });
    EXPECT_EQ(insertions, 1);
}

TEST_F(XListCtrlTest, StatusAndRelationCells) {
    // Column 1 now doubles as the relation column, so setting a relation overwrites the name with
    // the number's text.
    list.SetSpecialColumns(1, 2);
    list.SetItemRelation(0, 42);
    EXPECT_EQ(list.GetItemText(0, 1), "42");
    EXPECT_EQ(list.GetItemRelation(0), 42);
    struct Case {
        int kind;
        const char* text;
        int readBack;
    };
    // Kinds outside 1 to 4 are written as "Normal" and therefore read back as 0, whatever number
    // was passed: both 9 and -1 come back as 0.
    const Case cases[] = {{1, "Online", 1}, {2, "Offline", 2}, {3, "Warning", 3}, {4, "ConfirmedWarning", 4},
                          {0, "Normal", 0},  {9, "Normal", 0},  {-1, "Normal", 0}};
    for (const Case& c : cases) {
        list.SetItemStatus(0, c.kind);
        EXPECT_EQ(list.GetItemText(0, 2), c.text);
        EXPECT_EQ(list.GetItemStatus(0), c.readBack);
    }
    list.SetItemWarning(0, 1);
    EXPECT_EQ(list.GetItemText(0, 2), "Warning");
    // Clearing a warning is not the same as setting "Normal": the status then reads back as -1,
    // not 0.
    list.SetItemWarning(0, 0);
    EXPECT_EQ(list.GetItemStatus(0), -1);
    list.SetItemConfirmedWarning(0);
    EXPECT_EQ(list.GetRowTextColor(0), RGB(237, 35, 235));
    EXPECT_EQ(list.GetStatusColor("Online"), RGB(0, 153, 0));
    EXPECT_EQ(list.GetStatusColor("nothing"), RGB(0, 0, 0));
}

TEST_F(XListCtrlTest, CompareItemsUsesTheSortColumnAndDirection) {
    list.SortColumn(0, 1);
    EXPECT_EQ(Column(0), (std::vector<QString>{"9", "9.5", "10"}));
    // -1 means that the first row belongs before the second in the current sort direction, so two
    // rows in displayed order give -1 both ascending and descending.
    EXPECT_EQ(list.CompareItems(0, 2), -1);
    list.SortColumn(0, 0);
    EXPECT_EQ(list.CompareItems(0, 2), -1);  // rows now 10, 9.5, 9: descending puts 10 first
    EXPECT_EQ(list.CompareItems(2, 0), 1);
    // Changes the sort column's value in the top row from "10" to "1". Resort then applies the
    // current column and direction, and descending order puts it last.
    list.SetItemText(0, 0, "1");
    list.Resort();
    EXPECT_EQ(Column(0), (std::vector<QString>{"9.5", "9", "1"}));
}

// An archive record of the given count followed by the given widths.
QByteArray HeaderRecord(qint32 count, std::initializer_list<qint32> widths) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // QDataStream writes each number as four bytes. The count is not checked against the widths,
    // which lets the tests build damaged records.
    out << count;
    for (const qint32 width : widths) out << width;
    return bytes;
}

TEST_F(XListCtrlTest, HeaderWidthsLoadOnlyFromARecordOfTheSameCount) {
    CSortHeaderCtrl* header = list.GetHeaderCtrl();
    const auto widths = [header] {
        return std::vector<int>{header->sectionSize(0), header->sectionSize(1), header->sectionSize(2)};
    };
    QByteArray stored;
    {
        QDataStream out(&stored, QIODevice::WriteOnly);
        // The flag chooses the direction: true stores the widths, false loads them.
        header->Serialize(out, true);
    }
    EXPECT_EQ(stored, HeaderRecord(3, {60, 120, 100}));

    // Loading is all or nothing. A record that is short, has a negative width or a different count
    // leaves the widths set before the load, even where its first values could have been used.
    const struct {
        const char* name;
        QByteArray record;
        std::vector<int> widths;
    } cases[] = {
        {"round trip", stored, {60, 120, 100}},
        {"another count", HeaderRecord(2, {90, 90}), {33, 44, 55}},
        {"cut short", HeaderRecord(3, {90, 90}), {33, 44, 55}},
        {"negative width", HeaderRecord(3, {90, -1, 90}), {33, 44, 55}},
        {"corrupt count", HeaderRecord(0x7fffffff, {90}), {33, 44, 55}},
    };
    for (const auto& c : cases) {
        // Sets 33, 44 and 55 before each load. No record contains these values, so an untouched
        // header can be told from a loaded one.
        for (int item = 0; item < 3; ++item) header->resizeSection(item, 33 + 11 * item);
        QDataStream in(c.record);
        header->Serialize(in, false);
        EXPECT_EQ(widths(), c.widths) << c.name;
    }

    // The widths of another header are read past: what follows stays readable.
    QByteArray twoRecords = HeaderRecord(2, {90, 90}) + HeaderRecord(3, {70, 80, 90});
    QDataStream in(twoRecords);
    // The first record has two widths for a header of three, so it changes nothing but must move
    // the stream to the start of the second.
    header->Serialize(in, false);
    header->Serialize(in, false);
    EXPECT_EQ(widths(), (std::vector<int>{70, 80, 90}));
}

}  // namespace
