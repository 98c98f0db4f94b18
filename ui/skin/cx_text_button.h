// Image buttons whose caption defaults to the window text: CCxTextButton,
// used for OK, Cancel and the like, and CCxLongTextButton with the theme's
// long faces. The caption is always vertically centred.
#pragma once

#include "ui/skin/cx_button.h"

class CCxTextButton : public CCxButton {
public:
    using CCxButton::CCxButton;

protected:
    // An empty caption takes the window text, which is then kept.
    void DrawItem(gui::Dc& dc) override;
};

class CCxLongTextButton : public CCxTextButton {
public:
    using CCxTextButton::CCxTextButton;

    // Without both a normal and a pressed image: the theme's "btn_long_bk.jpg"
    // (normal), "btn_long_bk_over.jpg" (pressed and hover) and
    // "btn_long_bk_unenable.jpg" (disabled).
    void SetImages(const QString& normal = {}, const QString& pressed = {},
                   const QString& hover = {}, const QString& disabled = {}) override;
};
