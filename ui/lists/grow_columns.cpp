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
