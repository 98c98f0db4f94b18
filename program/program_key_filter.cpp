#include "program/program_key_filter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWindow>

#include "workspace/window/main_window_port.h"

namespace {

// Another modal window than the main window itself (which runs modally).
bool OtherModalWindowUp(IMainWindow* mainWindow) {
    const QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != mainWindow->Window();
}

}  // namespace

bool FilterProgramKey(IMainWindow* mainWindow, QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !qobject_cast<QWindow*>(watched))
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & Qt::AltModifier)
        return false;
    if (key->key() == Qt::Key_F1)
        return true;
    if (!mainWindow)
        return false;
    switch (key->key()) {
    case Qt::Key_Escape:
        // Esc closes the innermost open thing: an open menu or pop-up, a
        // dialog, any window but the main window's own keeps it.
        if (QApplication::activePopupWidget() || OtherModalWindowUp(mainWindow) ||
            !mainWindow->HoldsWindow(static_cast<QWindow*>(watched)))
            return false;
        mainWindow->OnEscape();
        return true;
    case Qt::Key_Left: mainWindow->OnKeyLeft(); return false;
    case Qt::Key_Right: mainWindow->StepForward(); return false;
    case Qt::Key_Up: mainWindow->StopPlay(); return false;
    case Qt::Key_Down: mainWindow->PlayPause(); return false;
    default: return false;
    }
}
