/*
 * Strips a tree view of its expanding, decoration and indentation so it acts as a table; uniform
 * row heights spare it measuring every item.
 */
#include "ui/lists/report_view_setup.h"

#include <QTreeView>

void SetUpReportView(QTreeView& view, QAbstractItemView::SelectionMode selection) {
    view.setRootIsDecorated(false);
    view.setItemsExpandable(false);
    view.setIndentation(0);
    view.setUniformRowHeights(true);
    view.setAllColumnsShowFocus(true);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(selection);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
}
