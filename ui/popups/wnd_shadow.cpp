/*
 * Keeps a translucent black window aligned with a dialog, without the dialog having to report
 * anything. Create does its work only after Initialize; it makes the window and installs an event
 * filter on the dialog. From then on the filter turns the dialog's move, resize, show and hide
 * events into the same changes of the shadow, with Follow computing the rectangle.
 */
#include "ui/popups/wnd_shadow.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace {

// Read when a shadow is created; clearing it does not remove shadows that exist.
bool g_shadowSetUp = false;

// Bands of falling darkness round the dialog's shape, darkest inside.
class ShadowWindow : public QWidget {
public:
    explicit ShadowWindow(QWidget* owner)
        : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                             Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint) {
        setAttribute(Qt::WA_TranslucentBackground);
        // Showing the shadow must not take the activation from the dialog it belongs to.
        setAttribute(Qt::WA_ShowWithoutActivating);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Each band replaces what is under it, so the innermost one has the
        // full darkness and the outer ones fade out over the sharpness.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        constexpr int kBands = CWndShadow::kSharpness + 1;
        for (int band = 0; band < kBands; ++band) {
            // Six bands give alphas 25, 50, 75, 100, 125 and 150. Multiplying first matters: (band
            // + 1) / kBands alone would be 0 for all but the last.
            const int alpha = CWndShadow::kDarkness * (band + 1) / kBands;
            painter.setBrush(QColor(0, 0, 0, alpha));
            // Each band is one pixel further in, and its corner radius shrinks with it, from 9 to
            // 4.
            const QRect shape = rect().adjusted(band, band, -band, -band);
            painter.drawRoundedRect(shape, 3 + kBands - band, 3 + kBands - band);
        }
    }
};

}  // namespace

CWndShadow::CWndShadow() = default;

// The dialog must still exist here. As a member of the dialog, the shadow is destroyed before the
// QWidget part, which would otherwise delete the child window that window_ owns.
CWndShadow::~CWndShadow() {
    if (dialog_) dialog_->removeEventFilter(this);
}

void CWndShadow::Initialize() { g_shadowSetUp = true; }

void CWndShadow::Uninitialize() { g_shadowSetUp = false; }

bool CWndShadow::IsInitialized() { return g_shadowSetUp; }

void CWndShadow::Create(QWidget* dialog) {
    // A second call is ignored, so a shadow stays with its first dialog.
    if (!g_shadowSetUp || dialog == nullptr || window_) return;
    dialog_ = dialog;
    window_ = std::make_unique<ShadowWindow>(dialog);
    dialog->installEventFilter(this);
    Follow();
    // A dialog already on screen sends no further Show event for the filter to catch.
    if (dialog->isVisible()) window_->show();
}

void CWndShadow::Follow() {
    const int spread = CWndShadow::kSharpness + std::abs(CWndShadow::kSize);
    // The spread is 5: a 200 by 100 dialog at (100, 100) gets a 210 by 110 shadow at (100, 100),
    // showing 10 pixels at the right and bottom.
    window_->setGeometry(dialog_->geometry().translated(kOffset).adjusted(-spread, -spread, spread, spread));
}

bool CWndShadow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == dialog_ && window_) {
        switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
                Follow();
                break;
            case QEvent::Show:
                Follow();
                window_->show();
                // Asked for after the shadow appears, so that the new window does not end up over
                // the dialog.
                dialog_->raise();
                break;
            case QEvent::Hide:
                window_->hide();
                break;
            default:
                break;
        }
    }
    // The base returns false, so the dialog still receives its events.
    return QObject::eventFilter(watched, event);
}
