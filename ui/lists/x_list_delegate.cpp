/*
 * Draws one cell at a time for the list, which supplies the row colours, texts, flags and check
 * box. The background is filled first, then comes the check box or the text, and the grid lines go
 * on top. sizeHint sets the row height, which the list's empty-area stripes rely on.
 */
#include "ui/lists/x_list_delegate.h"

#include <QHeaderView>
#include <QPainter>

#include "platform/gui/dc.h"
#include "platform/gui/gdi_types.h"
#include "ui/skin/global_font.h"
#include "ui/lists/list_ctrl_styles.h"
#include "ui/lists/x_list_ctrl.h"

namespace {

constexpr COLORREF kSelectedRow = RGB(222, 242, 255);
constexpr int kLongestDrawnText = 511;

}  // namespace

// The list is also the parent, so Qt deletes the delegate with it.
CXListDelegate::CXListDelegate(CXListCtrl* list) : QStyledItemDelegate(list), list_(list) {}

QSize CXListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The width stays the base class's; a setting of 0 or less leaves the height to it as well.
    if (list_->RowHeightSetting() > 0) size.setHeight(CXListCtrl::kRowHeight);
    return size;
}

void CXListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int row = index.row();
    const int column = index.column();
    const RECT cell = gui::ToRECT(option.rect);
    const bool selected = option.state & QStyle::State_Selected;
    const COLORREF rowColour = list_->GetRowBkColor(row);
    gui::Dc dc(*painter);
    dc.FillSolidRect(cell, selected ? kSelectedRow : rowColour);

    const QFont& font = CGlobalFont::GetNormalFont();
    dc.SelectFont(font);
    const COLORREF textColour = list_->GetRowTextColor(row);
    const int fontHeight = QFontMetrics(font).height();
    // A quarter of the spare height: an 18-pixel row and a 14-pixel font give 1. Both edges of the
    // text rectangle move by it, so the centred text sits that much lower.
    const int down = (option.rect.height() - fontHeight) / 4;
    if (column == 0 && (list_->GetExtendedStyle() & LVS_EX_CHECKBOXES)) {
        // DrawCheckBox expects the whole row, not the cell, in viewport coordinates: 300 pixels of
        // columns scrolled by 40 run from -40 to 260.
        const int rowLeft = -list_->header()->offset();
        const RECT rowRect{rowLeft, cell.top, rowLeft + list_->header()->length(), cell.bottom};
        list_->DrawCheckBox(row, column, &dc, textColour, rowColour, rowRect, list_->GetCheck(row));
    } else {
        const RECT text{cell.left + 1 + 3, cell.top + down, cell.right + 1, cell.bottom + down};
        dc.SetBkMode(gui::TRANSPARENT);
        dc.SetTextColor(textColour);
        // The cut at 511 characters affects the drawing only; the stored text keeps its length.
        dc.DrawText(list_->GetItemText(row, column).left(kLongestDrawnText), text,
                    gui::DT_SINGLELINE | gui::DT_VCENTER | gui::DT_NOPREFIX);
    }
    if (list_->GetExtendedStyle() & LVS_EX_GRIDLINES) {
        // The style returns the colour as an int, so it is cast back to a QRgb.
        const QColor grid = QColor::fromRgba(
            QRgb(list_->style()->styleHint(QStyle::SH_Table_GridLineColor, &option, list_)));
        const COLORREF gridColour = gui::ToCOLORREF(grid);
        // Only the right and bottom edges are drawn, so neighbouring cells do not double a line.
        dc.FillSolidRect({cell.right - 1, cell.top, cell.right, cell.bottom}, gridColour);
        dc.FillSolidRect({cell.left, cell.bottom - 1, cell.right, cell.bottom}, gridColour);
    }
}
