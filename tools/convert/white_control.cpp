/*
 * Whitens two roles in a copy of the control's palette and sets it back with auto-fill on.
 */
#include "tools/convert/white_control.h"

#include <QPalette>
#include <QWidget>

void MakeControlWhite(QWidget* control) {
    QPalette palette = control->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::Base, Qt::white);
    control->setPalette(palette);
    control->setAutoFillBackground(true);
}
