/*
 * Each helper sets widths once, from the contents, the given widths and the room at the time of
 * the call, so it has to be called again when these change; a view without a model is left alone.
 */
#include "ui/lists/grow_columns.h"

#include <QStyle>
#include <QTreeView>

#include <algorithm>

void GrowColumnsToContents(QTreeView& view) {
    if (view.model() == nullptr) return;
    for (int column = 0; column < view.model()->columnCount(); ++column) {
        const int given = view.columnWidth(column);
        view.resizeColumnToContents(column);
        // Fitting to the contents may shrink the column: 120 given and 80 needed ends at 120.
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
    // Viewport 500, others 300, contents 120, least 80: the column gets 200.
    view.setColumnWidth(column, std::max({least, view.columnWidth(column), room}));
}

void KeepColumnInView(QTreeView& view, int column, int giver, int least) {
    if (view.model() == nullptr || giver < 0 || giver >= column || column >= view.model()->columnCount()) return;
    // The view may not be shown yet: its width, not its viewport's, gives the room.
    const int room = view.width() - 2 * view.frameWidth() -
                     view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &view);
    int right = 0;
    for (int each = 0; each <= column; ++each)
        if (!view.isColumnHidden(each)) right += view.columnWidth(each);
    const int excess = right - room;
    if (excess <= 0) return;
    // An excess of 40 takes a giver of 200 to 160; with a least of 180 it stops there and 20 stay
    // outside.
    view.setColumnWidth(giver, std::max(least, view.columnWidth(giver) - excess));
    view.setTextElideMode(Qt::ElideMiddle);
}
