// Gives a control whose text is longer than its place (a language with
// longer words than the template was drawn for) the room on its right:
// labels, check boxes, radio buttons and drop-down lists of a dialog grow up
// to the next control on their row or the dialog's edge; an entry field
// next on the row gives up the start of its width, down to what it needs to
// show. Nothing else moves. GUI thread only.
#pragma once

class QWidget;

void GrowControlsIntoFreeRoom(QWidget& dialog);
