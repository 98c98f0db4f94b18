/*
 * Builds the fixed-size popup, paints its picture over the whole client area and filters its keys.
 */
#include "workspace/wall/dlg_capture.h"

#include <QKeyEvent>
#include <QPainter>

#include "foundation/drawing_helpers.h"
#include "platform/gui/dc.h"

CDlgCapture::CDlgCapture(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Tool) {
    setGeometry(0, 0, kWidth, kHeight);
    RoundWindowCorners(this, 4, 4);
}

void CDlgCapture::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    // Accepted here and not passed on, because QDialog itself would reject the dialog on Esc and
    // click a default button on Enter.
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_F1:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void CDlgCapture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    gui::Dc dc(painter);
    m_img.DrawInRect(dc, RECT{0, 0, width(), height()});
}
