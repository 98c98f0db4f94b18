/*
 * Lets a key handler ask whether the key was taken; other keys return false with the event
 * untouched.
 */
#include "ui/layout/dialog_close_keys.h"

#include <QKeyEvent>

bool TakeDialogCloseKey(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return true;
    default:
        return false;
    }
}
