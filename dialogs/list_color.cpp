/*
 * Draws a tree widget as a flat list with its own row colours, row height and separator. Qt asks
 * the delegate for each row's height and calls drawRow for its painting, which goes to DrawItem.
 * That fills the background, draws the first column as text and leaves each further column to the
 * virtual DrawSubItem.
 */
#include "dialogs/list_color.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

#include "foundation/drawing_helpers.h"
#include "platform/gui/dc.h"

namespace {

COLORREF RgbOfColour(const QColor& colour) { return RGB(colour.red(), colour.green(), colour.blue()); }

// QRect's right() and bottom() name the last pixel inside, while RECT ends one past it: a cell 100
// wide at 0 has right() = 99 and becomes 0 to 100.
RECT RectOfCell(const QRect& rect) { return RECT{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1}; }

// Gives every row the list's chosen height.
class ListColorRowDelegate : public QStyledItemDelegate {
public:
    explicit ListColorRowDelegate(CListColor* list) : QStyledItemDelegate(list), list_(list) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Only the height is replaced; the width stays as the standard delegate measured it.
        size.setHeight(list_->MeasureItem(size.height()));
        return size;
    }

private:
    CListColor* list_;
};

}  // namespace

CListColor::CListColor(QWidget* parent)
    : QTreeWidget(parent),
      selectedBack_(RgbOfColour(palette().color(QPalette::Active, QPalette::Highlight))),
      selectedText_(RgbOfColour(palette().color(QPalette::Active, QPalette::HighlightedText))) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // The view does not take ownership of a delegate; the list is made its parent, which deletes
    // it.
    setItemDelegate(new ListColorRowDelegate(this));
}

void CListColor::SetRowHeight(int height) {
    rowHeight_ = height;
    // A repaint is not enough here, since the rows must be measured again.
    doItemsLayout();
}

void CListColor::SetBackColors(COLORREF normal, COLORREF selected) {
    normalBack_ = normal;
    selectedBack_ = selected;
    viewport()->update();
}

void CListColor::SetTextColors(COLORREF normal, COLORREF selected) {
    normalText_ = normal;
    selectedText_ = selected;
    viewport()->update();
}

void CListColor::SetShowSelAlways(bool on) {
    showSelAlways_ = on;
    viewport()->update();
}

// A chosen height of 0 or less keeps the row's natural height.
int CListColor::MeasureItem(int naturalHeight) const { return rowHeight_ > 0 ? rowHeight_ : naturalHeight; }

void CListColor::DrawSubItem(int, int, gui::Dc& dc, const RECT& rect) {
    dc.DrawText(QStringLiteral("CListColor Test"), rect, gui::DT_SINGLELINE | gui::DT_VCENTER);
}

// The base class is not called, so Qt's own cell, selection and branch painting does not appear.
void CListColor::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    DrawItem(painter, option.rect, index);
}

void CListColor::DrawItem(QPainter* painter, const QRect& rowRect, const QModelIndex& index) const {
    // Without the focus a selected row looks normal, unless the list was told to show the
    // selection always.
    const bool selected = selectionModel() && selectionModel()->isSelected(index) &&
                          (hasFocus() || showSelAlways_);
    gui::Dc dc(*painter);
    const RECT row = RectOfCell(rowRect);
    dc.SetTextColor(selected ? selectedText_ : normalText_);
    FillRectColor(dc, row, selected ? selectedBack_ : normalBack_);
    // The separator covers the lowest two pixels of the row, so it must follow the background
    // fill.
    FillRectColor(dc, RECT{row.left, row.bottom - 2, row.right, row.bottom}, separator_);

    dc.SetBkMode(gui::TRANSPARENT);
    for (int column = 0; column < header()->count(); ++column) {
        const QRect cell = visualRect(index.sibling(index.row(), column));
        // A hidden column has no valid rectangle; drawing of the row ends there.
        if (!cell.isValid()) break;
        const RECT rect = RectOfCell(cell);
        if (column == 0) {
            dc.DrawText(index.data().toString(), rect, gui::DT_SINGLELINE | gui::DT_CENTER | gui::DT_VCENTER);
        } else {
            // Painting is const in Qt's view; the painter hook is the list's own.
            const_cast<CListColor*>(this)->DrawSubItem(index.row(), column, dc, rect);
        }
    }
}
