// Window operations the owner-drawn windows need from the window system:
// rounded masks, the translucency switch, floating over other windows and
// back, placement and the screen size.
#pragma once

#include "platform/core/win_types.h"

class QWidget;

namespace gui {

// (0, 0, width, height) of the widget.
RECT ClientRect(const QWidget* window);

// Limits the window to a rounded rectangle (coordinates relative to the
// window, right and bottom exclusive; corner radii half the ellipse size),
// and repaints it.
void SetRoundedMask(QWidget* window, const RECT& rect, int ellipseWidth, int ellipseHeight);

// Flips the window between half-transparent (128 of 255) and opaque. The
// switch is kept on the widget, so it flips even where the platform cannot
// show opacity. Returns the new state.
bool ToggleTranslucent(QWidget* window);
bool IsTranslucent(const QWidget* window);

// Takes the window out of its parent as a frameless tool window that stays
// on top of the others, half-transparent (128 of 255), and shows it; its
// children stay. It belongs to `owner`'s window, so that a window manager
// keeps it above that window even when the owner fills the screen (which
// some managers lift over every window that is merely kept on top). From
// then on MoveWindow places it in screen coordinates.
void FloatOnTop(QWidget* window, QWidget* owner);
// Puts a window back as an opaque child of `parent` and shows it, children
// kept.
void DockInParent(QWidget* window, QWidget* parent);

// Moves and sizes the window, in its parent's coordinates for a child and in
// screen coordinates for a top-level window, and repaints it.
void MoveWindow(QWidget* window, int x, int y, int width, int height);

// Width and height of the primary screen; 0 x 0 when there is none.
SIZE PrimaryScreenSize();

}  // namespace gui
