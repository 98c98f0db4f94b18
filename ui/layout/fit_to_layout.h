// Gives a window laid out with wrapped texts the height they need: a layout
// does not count the lines a text wraps into at the window's width, so a
// window sized from its template would squeeze them over one another. The
// window keeps its width and grows, never shrinks, up to the available area's
// height. GUI thread only.
#pragma once

class QWidget;

void GrowToLayoutHeight(QWidget& window);
