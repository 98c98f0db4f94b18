/*
 * Fills the whole strip with a grey gradient, from 227 to 177, on each paint event.
 */
#include "workspace/window/dlg_bottom.h"

#include "platform/gui/dc.h"
#include "ui/skin/skin_drawing.h"

CDlgBottom::CDlgBottom(QWidget* parent) : QWidget(parent) {}

void CDlgBottom::paintEvent(QPaintEvent*) {
    gui::Dc dc(this);
    const RECT client{0, 0, width(), height()};
    GradientFillV(&dc, &client, RGB(227, 227, 227), RGB(177, 177, 177));
}
