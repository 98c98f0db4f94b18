// Moves a borderless top-level window by a drag on its own surface. The move
// starts only once the pointer has gone past the drag distance with the left
// button held: a window manager asked to move on a press whose release has
// already come (a quick click sends both at once) follows the pointer until
// the next click. The window system takes the move over where it can; without
// a window manager the window follows the pointer. GUI thread only.
#pragma once

#include <QPoint>
#include <QPointer>

class QMouseEvent;
class QWidget;

class WindowDrag {
public:
    // A left press on `window`'s surface arms the drag; any other press disarms it.
    void Press(QWidget* window, const QMouseEvent* event);
    void Move(const QMouseEvent* event);
    void Release();

private:
    QPointer<QWidget> window_;
    QPoint pressGlobal_;
    QPoint pressPos_;
    bool following_ = false;
};
