// Draws the sortable list's cells: the row's grey (light blue when
// selected), the text in the row's status colour a little below the middle,
// the check box in column 0 of a check-box list, and the grid lines when
// the list has them.
#pragma once

#include <QStyledItemDelegate>

class CXListCtrl;

class CXListDelegate : public QStyledItemDelegate {
public:
    explicit CXListDelegate(CXListCtrl* list);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    CXListCtrl* list_;
};
