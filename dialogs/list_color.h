// A report list that paints its rows itself: a normal and a selected row
// colour, a two-pixel separator under each row, the first column's text
// centred and every further column drawn by DrawSubItem, which subclasses
// replace. A row height above 0 replaces the list's own. A selected row
// looks selected only while the list has the focus or shows its selection
// always. User-interface thread only.
#pragma once

#include <QTreeWidget>

#include "platform/core/win_types.h"

namespace gui {
class Dc;
}

class CListColor : public QTreeWidget {
public:
    explicit CListColor(QWidget* parent = nullptr);

    // 0: the list's own height. Measures the rows again.
    void SetRowHeight(int height);
    int RowHeight() const { return rowHeight_; }
    void SetBackColors(COLORREF normal, COLORREF selected);
    void SetTextColors(COLORREF normal, COLORREF selected);
    void SetShowSelAlways(bool on);
    bool ShowSelAlways() const { return showSelAlways_; }

    // The height a row gets, given the one the list would give it.
    int MeasureItem(int naturalHeight) const;

    // Paints one cell of a column after the first.
    virtual void DrawSubItem(int row, int column, gui::Dc& dc, const RECT& rect);

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;

private:
    void DrawItem(QPainter* painter, const QRect& rowRect, const QModelIndex& index) const;

    int rowHeight_ = 0;
    COLORREF selectedBack_;
    COLORREF normalBack_ = 0xF2F2F2;
    COLORREF normalText_ = 0;
    COLORREF selectedText_;
    COLORREF separator_ = 0xC7C7C7;
    bool showSelAlways_ = false;
};
