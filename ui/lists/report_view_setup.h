// The set-up the report lists share (CSuperList, CXListCtrl): a flat tree
// view, one row per item, whole rows selected and focused, nothing edited
// by the view itself; only how many rows may be selected differs.
#pragma once

#include <QAbstractItemView>

class QTreeView;

void SetUpReportView(QTreeView& view, QAbstractItemView::SelectionMode selection);
