/*
 * Both buttons pass pointer events to the parent widget through one helper, which puts the control
 * id in the WPARAM. A press or release is reported before the base class handles it.
 */
#include "ui/skin/cx_notify_buttons.h"

#include <QMouseEvent>

namespace {

void SendToParent(const CCxButton& button, UINT message, LPARAM lParam) {
    // The cast also gives null for a button without a parent, so nothing is sent then.
    if (auto* parent = dynamic_cast<MessageReceiver*>(button.parentWidget()))
        SendAppMessage(*parent, message, WPARAM(button.GetDlgCtrlID()), lParam);
}

}  // namespace

void CCxMenuButton::OnMouseEnter() { SendToParent(*this, WM_CXBUTTON_HOVER, 0); }

void CCxPTZButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) SendToParent(*this, WM_CXBUTTON_PRESS, WM_LBUTTONDOWN);
    CCxButton::mousePressEvent(event);
}

void CCxPTZButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) SendToParent(*this, WM_CXBUTTON_PRESS, WM_LBUTTONUP);
    CCxButton::mouseReleaseEvent(event);
}
