// The skin's drawing helpers: gradients, solid fills, frames, lines, rounded
// windows, moving a child and the centred button row at a dialog's bottom.
// Every helper leaves the Dc's state as it found it. User-interface thread.
#pragma once

#include <initializer_list>

#include "platform/core/win_types.h"

class QWidget;

namespace gui {
class Dc;
}

// Vertical two-colour gradient; nothing for a null Dc or rectangle, or an
// empty rectangle.
void GradientFillV(gui::Dc* dc, const RECT* rect, COLORREF top, COLORREF bottom);
void FillRectSolidBrush(gui::Dc& dc, const RECT& rect, COLORREF colour);
// The window's client rectangle; nothing for a null window.
void FillWndClient(gui::Dc& dc, const QWidget* window, COLORREF colour);
// A one-pixel frame round the window's client rectangle.
void FrameWndClient(const QWidget* window, gui::Dc& dc, COLORREF colour);
// An ellipse filled and outlined in one colour.
void FillEllipseColor(gui::Dc& dc, const RECT& rect, COLORREF colour);
// A one-pixel line without its last pixel.
void DrawLineColor(gui::Dc& dc, const POINT& from, const POINT& to, COLORREF colour);

// The window's mask becomes the rounded rectangle (0, 0, width + 1,
// height + 1) with 6 x 6 corner ellipses.
void ApplyRoundRegion(QWidget* window);
// Moves a child to (x, y) in its parent, keeping its size, and repaints it.
void MoveWndTo(int x, int y, QWidget* window);

// One centred row at the bottom of the parent: gap 15 between exactly three
// windows, else 30; every window keeps its size and ends 12 pixels above the
// parent's bottom. Nothing moves when the row leaves no margin at the left.
void LayoutButtonsAtBottom(QWidget* parent, std::initializer_list<QWidget*> windows);
