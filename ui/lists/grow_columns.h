// Widens the columns of a list view to what their rows show, so that a text
// set into a cell is read whole (the list scrolls sideways when it must).
// Columns only grow: a width the window gives stays the least.
#pragma once

class QTreeView;

void GrowColumnsToContents(QTreeView& view);
