// Image buttons that tell their parent about the pointer: CCxMenuButton on
// hovering, CCxPTZButton on pressing and releasing the left button. The
// parent receives the message only when it is a MessageReceiver.
#pragma once

#include "platform/gui/app_message.h"
#include "ui/skin/cx_button.h"

constexpr UINT WM_CXBUTTON_PRESS = WM_USER + 257;
constexpr UINT WM_CXBUTTON_HOVER = WM_USER + 273;
constexpr LPARAM WM_LBUTTONDOWN = 0x0201;
constexpr LPARAM WM_LBUTTONUP = 0x0202;

// Sends WM_CXBUTTON_HOVER (control id, 0) when the pointer enters.
class CCxMenuButton : public CCxButton {
public:
    using CCxButton::CCxButton;
    void OnMouseEnter() override;
};

// Sends WM_CXBUTTON_PRESS (control id, WM_LBUTTONDOWN or WM_LBUTTONUP), then
// handles the press or release as any button.
class CCxPTZButton : public CCxButton {
public:
    using CCxButton::CCxButton;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
