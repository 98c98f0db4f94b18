#include "ui/lists/grow_columns.h"

#include <QTreeView>

#include <algorithm>

void GrowColumnsToContents(QTreeView& view) {
    if (view.model() == nullptr) return;
    for (int column = 0; column < view.model()->columnCount(); ++column) {
        const int given = view.columnWidth(column);
        view.resizeColumnToContents(column);
        view.setColumnWidth(column, std::max(given, view.columnWidth(column)));
    }
}

void FitColumnToRoom(QTreeView& view, int column, int least) {
    if (view.model() == nullptr || column < 0 || column >= view.model()->columnCount()) return;
    int others = 0;
    for (int each = 0; each < view.model()->columnCount(); ++each)
        if (each != column && !view.isColumnHidden(each)) others += view.columnWidth(each);
    view.resizeColumnToContents(column);
    const int room = view.viewport()->width() - others;
    view.setColumnWidth(column, std::max({least, view.columnWidth(column), room}));
}
