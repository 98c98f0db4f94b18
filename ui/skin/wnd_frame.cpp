/*
 * Paints a plain light ground and hosts one child widget, which has no size until the first resize
 * fits it inside.
 */
#include "ui/skin/wnd_frame.h"

#include "foundation/drawing_helpers.h"
#include "platform/gui/dc.h"
#include "platform/gui/window_helpers.h"
#include "ui/layout/dlg_ctrl_id.h"

CWndFrame::CWndFrame(QWidget* parent) : QWidget(parent), hosted_(new QWidget(this)) {
    SetDlgCtrlID(hosted_, kHostedId);
    hosted_->setGeometry(0, 0, 0, 0);
    hosted_->show();
}

void CWndFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (width() <= 0 || height() <= 0) return;
    // Leaves 1 pixel at the left and top and 3 at the right and bottom: 104 x 54 gives a child of
    // 100 x 50.
    gui::MoveWindow(hosted_, 1, 1, width() - 4, height() - 4);
}

void CWndFrame::paintEvent(QPaintEvent*) {
    gui::Dc dc(this);
    FillRectColor(dc, gui::ClientRect(this), RGB(242, 242, 242));
}
