// Widens the columns of a list view to what their rows show, so that a text
// set into a cell is read whole (the list scrolls sideways when it must).
// Columns only grow: a width the window gives stays the least.
#pragma once

class QTreeView;

void GrowColumnsToContents(QTreeView& view);

// Sets `column` to what its rows show or to the room the view has beside its
// other columns, whichever is wider, and never below `least`: a list wider
// than its columns shows the room in its last texts, not empty beside them.
void FitColumnToRoom(QTreeView& view, int column, int least);

// Narrows `giver`, a column left of `column`, down to `least` until
// `column` ends inside the view (the vertical scroll bar's room kept free),
// so that it is read without scrolling sideways; the giver's texts are then
// cut in the middle.
void KeepColumnInView(QTreeView& view, int column, int giver, int least);
