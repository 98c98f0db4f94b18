// The owner-drawn image button of every skinned window: one of four images
// by state (normal, hover, pressed, disabled) stretched over the button, an
// optional caption on top, the hand cursor. Owners keep a button showing its
// pressed image with m_bChecked (never Qt's checkable state, so a click does
// not toggle it) and place its caption with m_nTextX. Owners react to
// clicked(); Enter presses the default or focused button as in any dialog.
// User-interface thread only.
//
// Draw state (ButtonDrawState):
//   checked:  pressed -> 2, else hovered -> 1, else 2 (never the disabled image)
//   other:    pressed -> 2, else hovered -> 1, else disabled -> 3, else 0
#pragma once

#include <QPushButton>
#include <QString>

#include <array>
#include <memory>

#include "platform/core/win_types.h"
#include "ui/skin/img_base.h"

namespace gui {
class Dc;
}

// 0 normal, 1 hover, 2 pressed, 3 disabled.
int ButtonDrawState(bool checked, bool selected, bool hovered, bool disabled);

class CCxButton : public QPushButton {
public:
    explicit CCxButton(int id = 0, QWidget* parent = nullptr);
    ~CCxButton() override;

    int GetDlgCtrlID() const { return id_; }

    // Full paths; an empty text stands for none. With both a normal and a
    // pressed image: hover falls back on pressed, disabled on normal. With
    // either missing, all four come from the theme folder ("btn_bk.jpg",
    // "btn_bk_over.jpg" for hover and pressed, "btn_bk_unenable.jpg"). The
    // button then takes the normal image's size, its top-left corner kept.
    virtual void SetImages(const QString& normal = {}, const QString& pressed = {},
                           const QString& hover = {}, const QString& disabled = {});
    // Hooks around hovering; the base does nothing.
    virtual void OnMouseEnter() {}
    virtual void OnMouseLeave() {}

    void SetText(const QString& caption);
    QString Caption() const { return caption_; }
    // The width that shows the whole caption with `endGap` pixels after it
    // (on both sides when centred); never less than the button's own.
    int WidthForCaption(int endGap) const;
    void SetHotTextColor(COLORREF colour) { hotTextColour_ = colour; }
    void SetTextColor(COLORREF colour) { normalTextColour_ = colour; }

    // The state the next paint draws.
    int GetState() const;
    bool IsHovered() const { return hovered_; }

    // The caption's left offset in pixels, -1 for centred.
    int m_nTextX = -1;
    int m_bChecked = 0;

protected:
    // Paints image and caption; `captionAboveCentre` lifts the caption by one
    // pixel, as the plain button draws it.
    virtual void DrawItem(gui::Dc& dc);
    void DrawFace(gui::Dc& dc, const QString& caption, bool captionAboveCentre);
    QString& CaptionRef() { return caption_; }

    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void LoadImages(const QString& normal, const QString& pressed, const QString& hover,
                    const QString& disabled);

    int id_;
    std::array<std::unique_ptr<CImgBase>, 4> images_;
    QString caption_;
    bool hovered_ = false;
    COLORREF hotTextColour_ = RGB(0, 0, 0);
    COLORREF normalTextColour_ = RGB(0, 0, 0);
};
