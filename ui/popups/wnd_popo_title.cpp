/*
 * Draws a popup's title bar or bottom strip and turns mouse input on it into actions on the owning
 * dialog. SetBottomStrip has to be called before Create, because the flag decides whether an exit
 * button is made; it also selects the gradient, the caption and the rounded corners. The exit
 * button closes the dialog, which takes it through the dialog's own cancel path. Drags are handed
 * to the dialog's WindowDrag, shared with the dialog's surface.
 */
#include "ui/popups/wnd_popo_title.h"

#include <QMouseEvent>

#include "platform/gui/dc.h"
#include "platform/gui/window_helpers.h"
#include "ui/skin/cx_button.h"
#include "ui/popups/dlg_popup_base.h"
#include "ui/skin/global_font.h"
#include "ui/skin/path_manager.h"

namespace {

constexpr COLORREF kCaptionColour = 0x3C3C3C;

}  // namespace

CWndPopoTitle::CWndPopoTitle(CDlgPopupBase* dialog) : QWidget(dialog), dialog_(dialog) {}

CWndPopoTitle::~CWndPopoTitle() = default;

void CWndPopoTitle::Create(const QRect& geometry) {
    setGeometry(geometry);
    if (!bottom_) {
        exit_ = std::make_unique<CCxButton>(kExitButtonId, this);
        // Leaves 5 pixels to the right of the button. SetImages below then replaces the 20 by 22
        // size with that of the normal image and keeps this corner.
        exit_->setGeometry(width() - 25, 4, 20, 22);
        const QString theme = CPathManager::Instance().GetThemeFolder();
        exit_->SetImages(theme + QStringLiteral("top_tag_btn_exit.jpg"),
                         theme + QStringLiteral("top_tag_btn_exit_over.jpg"));
        // The default button of a dialog is the one Enter presses: never this one.
        exit_->setAutoDefault(false);
        connect(exit_.get(), &QPushButton::clicked, dialog_, &QWidget::close);
    }
    // Needed when the dialog is already visible, as Qt leaves a child added then hidden until it
    // is shown.
    show();
}

void CWndPopoTitle::paintEvent(QPaintEvent*) {
    gui::Dc dc(this);
    CPathManager::Instance().DrawTitleGradient(dc, gui::ClientRect(this), bottom_);
    if (bottom_) return;
    const QString caption = dialog_->windowTitle();
    if (caption.isEmpty()) return;
    gui::DcStateGuard keep(dc);
    dc.SelectFont(CGlobalFont::GetNormalFont());
    dc.SetBkMode(gui::TRANSPARENT);
    dc.SetTextColor(kCaptionColour);
    // Stops 100 pixels short of the right edge, clear of the exit button: a 298-pixel bar gives
    // the caption x 10 to 198. DT_NOPREFIX shows an ampersand as typed.
    dc.DrawText(caption, RECT{10, 4, width() - 100, 26},
                gui::DT_SINGLELINE | gui::DT_VCENTER | gui::DT_LEFT | gui::DT_NOPREFIX);
}

void CWndPopoTitle::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The bottom strip has no button, and setGeometry in Create runs before the top bar has one.
    if (exit_) exit_->move(width() - 25, 4);
    // Only the outer corners are rounded: the region reaches 6 pixels past
    // the edge that meets the white area.
    if (bottom_)
        gui::SetRoundedMask(this, RECT{0, -6, width() + 1, height() + 1}, 6, 6);
    else
        gui::SetRoundedMask(this, RECT{0, 0, width() + 1, height() + 6}, 6, 6);
}

void CWndPopoTitle::MoveParentBy(const QPoint& global) {
    dialog_->move(dialog_->pos() + global - lastPoint_);
    lastPoint_ = global;
}

void CWndPopoTitle::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    lastPoint_ = event->globalPosition().toPoint();
    // Passing dialog_ rather than the strip makes the whole window the thing dragged.
    dialog_->Drag().Press(dialog_, event);
}

void CWndPopoTitle::mouseMoveEvent(QMouseEvent* event) { dialog_->Drag().Move(event); }

void CWndPopoTitle::mouseReleaseEvent(QMouseEvent*) { dialog_->Drag().Release(); }
