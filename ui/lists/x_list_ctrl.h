// The sortable owner-drawn report list. Rows are drawn cell by cell by
// CXListDelegate: two alternating greys, light blue when selected, the text
// in the colour of the row's status text, optional skinned check boxes; the
// empty area below the rows continues the stripes. A click on a header item
// sorts by that column (numbers, short date-time stamps, texts), a second
// click reverses. Every row call takes rows in displayed order, as they are
// after the latest sort. The rows live in a ReportListModel, so a list of
// 100,000 rows fills and sorts without per-row view work.
// User-interface thread only.
#pragma once

#include <QCollator>
#include <QPoint>
#include <QString>
#include <QTreeView>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "platform/core/win_types.h"
#include "ui/lists/report_list_model.h"

namespace gui {
class Dc;
}
class CSortHeaderCtrl;

class CXListCtrl : public QTreeView {
public:
    explicit CXListCtrl(QWidget* parent = nullptr);
    ~CXListCtrl() override;

    // The header caption is appended whatever `column` says, so columns go
    // in from left to right. `format` is one of the LVCFMT_ values.
    int InsertColumn(int column, const QString& text, int format = 0, int width = -1, int subItem = -1);
    int GetColumnCount() const;
    QString GetColumnHeading(int column) const;
    // LVS_EX_ flags: full-row selection, grid lines, check boxes.
    void SetExtendedStyle(unsigned style);
    unsigned GetExtendedStyle() const { return extendedStyle_; }

    int InsertItem(int row, const QString& text);
    // `count` rows after the last, their cells written by `fill` in column
    // order; the view hears of them once.
    void AppendItems(int count, const ReportListModel::RowFill& fill);
    bool SetItemText(int row, int column, const QString& text);
    QString GetItemText(int row, int column) const;
    int GetItemCount() const;
    bool DeleteItem(int row);
    bool DeleteAllItems();
    bool SetItemData(int row, intptr_t data);
    intptr_t GetItemData(int row) const;
    bool SetCheck(int row, bool checked = true);
    bool GetCheck(int row) const;
    // Ascending.
    std::vector<int> GetSelectedRows() const;

    // Status texts and their row text colours ("Normal", "Online", "Offline",
    // "Warning", "ConfirmedWarning" to start with); unknown texts are black.
    void SetStatusColor(const QString& text, COLORREF colour);
    COLORREF GetStatusColor(const QString& text) const;
    void SetSpecialColumns(int relationColumn, int statusColumn);
    void SetItemRelation(int row, int value);
    int GetItemRelation(int row) const;
    // Kinds 1..4: "Online", "Offline", "Warning", "ConfirmedWarning"; any
    // other kind writes "Normal" (0); an unknown text reads back -1.
    void SetItemStatus(int row, int kind);
    int GetItemStatus(int row) const;
    void SetItemWarning(int row, int flag);
    void SetItemConfirmedWarning(int row);

    void SortColumn(int column, int ascending);
    void Resort();
    // What a header click does: every row's item data becomes its row, then
    // the column sorts ascending, or descending when it already was.
    void OnColumnClick(int column);
    int GetSortColumn() const { return sortColumn_; }
    int GetSortAscending() const { return sortAscending_; }
    // The pairwise rule on the sort column's texts of rows a and b.
    int CompareItems(intptr_t a, intptr_t b) const;

    COLORREF GetRowBkColor(int row) const;
    COLORREF GetRowTextColor(int row) const;
    // Draws the check box of `row` in `rect` (the row's rectangle) and the
    // cell's text beside it; a box with no text is centred.
    void DrawCheckBox(int row, int column, gui::Dc* dc, COLORREF textColour, COLORREF bkColour, const RECT& rect,
                      bool checked) const;

    // Rows are 18 pixels high while the row height is positive (20).
    void SetRowHeight(int rowHeight);
    int RowHeightSetting() const { return rowHeight_; }
    // Keeps the horizontal scroll bar hidden when set.
    void SetHideHorzScroll(int hide);

    CSortHeaderCtrl* GetHeaderCtrl() const { return header_; }
    ReportListModel* Model() const { return model_; }

    // Pointer reports; the row is -1 below the rows.
    std::function<void(int row)> itemClicked;
    std::function<void(int row)> itemDoubleClicked;
    std::function<void(int row, QPoint global)> itemRightClicked;

    static constexpr int kRowHeight = 18;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void PaintEmptyArea();

    ReportListModel* model_;
    CSortHeaderCtrl* header_;
    std::map<QString, COLORREF> statusColors_;
    int sortColumn_ = 0;
    int sortAscending_ = 0;
    int relationColumn_ = -1;
    int statusColumn_ = -1;
    int hideHorzScroll_ = 0;
    int rowHeight_ = 20;
    unsigned extendedStyle_ = 0;
    QCollator collator_;
};
