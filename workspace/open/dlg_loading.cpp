#include "workspace/open/dlg_loading.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPalette>
#include <QTimer>

#include "app/language.h"
#include "app/setting.h"
#include "foundation/drawing_helpers.h"
#include "platform/gui/dc.h"
#include "platform/gui/window_helpers.h"
#include "ui/layout/dialog_units.h"
#include "ui/skin/global_font.h"
#include "ui/skin/picture_ex.h"
#include "ui/layout/window_placement.h"

namespace {

// The box's template and its two controls, in dialog units.
constexpr RECT kTemplateUnits{0, 0, 131, 50};
constexpr RECT kTextUnits{10, 32, 10 + 113, 32 + 14};
constexpr RECT kPictureUnits{55, 10, 55 + 23, 10 + 20};
constexpr int kCornerSize = 6;

QRect ToPixels(const RECT& units) {
    const RECT pixels = DialogUnitsToPixels(units, CGlobalFont::GetNormalFont());
    return QRect(pixels.left, pixels.top, pixels.right - pixels.left, pixels.bottom - pixels.top);
}

}  // namespace

CDlgLoading::CDlgLoading(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    resize(ToPixels(kTemplateUnits).size());

    text_ = new QLabel(CLanguage::GetString(11119) + QStringLiteral("..."), this);
    text_->setGeometry(ToPixels(kTextUnits));
    text_->setAlignment(Qt::AlignCenter);
    text_->setFont(CreateIconTitleFont(14, 400));
    // Transparent over the box's own grey.
    text_->setAttribute(Qt::WA_TranslucentBackground);
    text_->setAutoFillBackground(false);

    picture_ = new CPictureEx(this);
    picture_->setGeometry(ToPixels(kPictureUnits));
    if (picture_->Load(CSetting::GetInstance()->GetThemeFolder() + QStringLiteral("loading.gif")))
        picture_->SetBkColor(kBackgroundColour);

    ApplyRoundRegion();
    // The owner is built small and takes its size later; the box is centred
    // on it whenever it shows and whenever the owner moves or grows.
    if (parent != nullptr) parent->installEventFilter(this);
}

CDlgLoading::~CDlgLoading() {
    picture_->Stop();
    picture_->UnLoad();
}

void CDlgLoading::Show() {
    if (!picture_->IsPlaying()) picture_->Draw();
    if (!isVisible()) placement::CentreOnOwner(this);
    show();
    repaint();
}

void CDlgLoading::Hide() {
    if (picture_->IsPlaying()) picture_->Stop();
    hide();
}

bool CDlgLoading::eventFilter(QObject* watched, QEvent* event) {
    if (watched != parentWidget() || !isVisible()) return false;
    switch (event->type()) {
    case QEvent::Show:
        // Shown before its owner (an open at start-up), the box is mapped
        // again once the owner is, so that a window manager takes it as the
        // owner's and keeps it above.
        QTimer::singleShot(0, this, [this] {
            if (!isVisible()) return;
            hide();
            show();
        });
        placement::CentreOnOwner(this);
        break;
    case QEvent::Move:
    case QEvent::Resize:
        placement::CentreOnOwner(this);
        break;
    default:
        break;
    }
    return false;
}

void CDlgLoading::paintEvent(QPaintEvent*) {
    gui::Dc dc(this);
    const RECT client = gui::ClientRect(this);
    FillRectColor(dc, client, kBackgroundColour);
    FrameRoundRectColor(dc, client, kCornerSize, kCornerSize, kFrameColour);
}

void CDlgLoading::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    ApplyRoundRegion();
}

void CDlgLoading::closeEvent(QCloseEvent* event) { event->ignore(); }

void CDlgLoading::ApplyRoundRegion() {
    SetWindowRoundRegion(this, 0, 0, width() + 1, height() + 1, kCornerSize, kCornerSize);
}
