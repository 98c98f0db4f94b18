/*
 * Small painting and window-placing helpers that keep no state between calls. The painting ones
 * draw through the caller's Dc, while the others act on widgets directly. A null window or parent
 * makes a call do nothing, but widgets inside a button row are used unchecked and must exist.
 */
#include "ui/skin/skin_drawing.h"

#include <QWidget>

#include "foundation/drawing_helpers.h"
#include "platform/gui/dc.h"
#include "platform/gui/window_helpers.h"

void GradientFillV(gui::Dc* dc, const RECT* rect, COLORREF top, COLORREF bottom) {
    if (dc == nullptr || rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top)
        return;
    dc->GradientFillV(*rect, top, bottom);
}

void FillRectSolidBrush(gui::Dc& dc, const RECT& rect, COLORREF colour) {
    FillRectColor(dc, rect, colour);
}

void FillWndClient(gui::Dc& dc, const QWidget* window, COLORREF colour) {
    if (window == nullptr) return;
    FillRectColor(dc, gui::ClientRect(window), colour);
}

void FrameWndClient(const QWidget* window, gui::Dc& dc, COLORREF colour) {
    if (window == nullptr) return;
    const RECT client = gui::ClientRect(window);
    FrameRectColor(dc, client.left, client.top, client.right, client.bottom, colour);
}

void FillEllipseColor(gui::Dc& dc, const RECT& rect, COLORREF colour) {
    // Puts back the caller's pen and brush when the function returns.
    gui::DcStateGuard keep(dc);
    dc.SelectPen(gui::Pen{gui::PenStyle::Solid, 1, colour});
    dc.SelectBrush(gui::Brush{false, colour});
    dc.Ellipse(rect);
}

void DrawLineColor(gui::Dc& dc, const POINT& from, const POINT& to, COLORREF colour) {
    gui::DcStateGuard keep(dc);
    dc.SelectPen(gui::Pen{gui::PenStyle::Solid, 1, colour});
    dc.MoveTo(from.x, from.y);
    dc.LineTo(to.x, to.y);
}

void ApplyRoundRegion(QWidget* window) {
    if (window == nullptr) return;
    // Built from the size at this moment, so a window that is resized later needs another call.
    gui::SetRoundedMask(window, RECT{0, 0, window->width() + 1, window->height() + 1}, 6, 6);
}

void MoveWndTo(int x, int y, QWidget* window) {
    if (window == nullptr) return;
    window->move(x, y);
    window->update();
}

void LayoutButtonsAtBottom(QWidget* parent, std::initializer_list<QWidget*> windows) {
    if (parent == nullptr || windows.size() == 0) return;
    constexpr int kBottomMargin = 12;
    const int gap = windows.size() == 3 ? 15 : 30;
    int total = gap * int(windows.size() - 1);
    for (const QWidget* window : windows) total += window->width();
    // Three 80-pixel windows in a parent 400 wide: the total is 30 + 240 = 270, the margin 65, and
    // the windows land at x = 65, 160 and 255.
    const int margin = (parent->width() - total) / 2;
    if (margin <= 0) return;
    int x = margin;
    for (QWidget* window : windows) {
        window->move(x, parent->height() - kBottomMargin - window->height());
        x += window->width() + gap;
    }
}
