/*
 * One drag lives between Press and Release: Press notes where the pointer and the window stood,
 * Move measures each later pointer position against those two points, and Release forgets the
 * window so that further moves do nothing.
 */
#include "ui/layout/window_drag.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

void WindowDrag::Press(QWidget* window, const QMouseEvent* event) {
    Release();
    if (event->button() != Qt::LeftButton || window == nullptr) return;
    window_ = window;
    pressGlobal_ = event->globalPosition().toPoint();
    pressPos_ = window->pos();
}

void WindowDrag::Move(const QMouseEvent* event) {
    if (!window_) return;
    // The release may have gone to another window.
    if (!(event->buttons() & Qt::LeftButton)) return Release();
    const QPoint global = event->globalPosition().toPoint();
    if (!following_) {
        if ((global - pressGlobal_).manhattanLength() < QApplication::startDragDistance()) return;
        QWindow* handle = window_->windowHandle();
        if (handle != nullptr && handle->startSystemMove()) {
            Release();
            return;
        }
        following_ = true;
    }
    // Measured from the press, not from the last move: window at 100, press at 110, pointer at 140
    // gives 130.
    window_->move(pressPos_ + global - pressGlobal_);
}

void WindowDrag::Release() {
    window_ = nullptr;
    following_ = false;
}
