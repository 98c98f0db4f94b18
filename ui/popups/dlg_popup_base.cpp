/*
 * Runs a frameless skinned dialog from creation to result. The constructor only sizes the window;
 * Create builds the two strips, lets the derived dialog add its controls through OnCreateEx, then
 * calls OnInitDialog, and DoModal does this before entering the modal loop. OK, Cancel, Esc and
 * closing go through the virtual OnOK and OnCancel, which end the run with done(), so an override
 * can keep the dialog open. A press on the dialog's surface or on a strip feeds the same drag_
 * object.
 */
#include "ui/popups/dlg_popup_base.h"

#include <QCloseEvent>
#include <QMouseEvent>

#include <algorithm>

#include "platform/gui/dc.h"
#include "platform/gui/window_helpers.h"
#include "ui/skin/cx_text_button.h"
#include "ui/layout/dlg_ctrl_id.h"
#include "ui/layout/dialog_units.h"
#include "ui/skin/global_font.h"
#include "ui/popups/message_box.h"
#include "ui/skin/path_manager.h"
#include "ui/skin/skin_drawing.h"
#include "ui/popups/wnd_popo_title.h"

CDlgPopupBase::CDlgPopupBase(QSize templateUnits, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    const RECT pixels = DialogUnitsToPixels(RECT{0, 0, templateUnits.width(), templateUnits.height()},
                                            CGlobalFont::GetNormalFont());
    resize(pixels.right, pixels.bottom);
}

CDlgPopupBase::~CDlgPopupBase() = default;

// Can be called again after a refusal by OnCreateEx: strips already made are kept, and only the
// hook is retried.
bool CDlgPopupBase::Create() {
    if (created_) return true;
    if (!title_) {
        title_ = new CWndPopoTitle(this);
        title_->setObjectName(QStringLiteral("title"));
        title_->Create(QRect(1, 1, width() - 2, 30));
    }
    if (!bottom_) {
        bottom_ = new CWndPopoTitle(this);
        bottom_->setObjectName(QStringLiteral("bottom"));
        // Must precede the strip's Create, which would otherwise give it an exit button.
        bottom_->SetBottomStrip(true);
        bottom_->Create(QRect(1, height() - 11, width() - 2, 10));
    }
    if (OnCreateEx() == -1) return false;
    // Set before OnInitDialog, so an override sees IsCreated() as true; the hook's return value is
    // not used.
    created_ = true;
    OnInitDialog();
    return true;
}

// −1 cannot be mistaken for an answer, as the ids in message_box.h run from 1 to 7.
int CDlgPopupBase::DoModal() {
    if (!Create()) return -1;
    return exec();
}

bool CDlgPopupBase::OnInitDialog() {
    shadow_.Create(this);
    return true;
}

void CDlgPopupBase::OnOK() { done(IDOK); }

// IDCANCEL is 2, while QDialog::Rejected is 0, so done() emits finished(2) without rejected().
// IDOK equals QDialog::Accepted, so OnOK does emit accepted().
void CDlgPopupBase::OnCancel() { done(IDCANCEL); }

void CDlgPopupBase::MoveCtrl(int x, int y, QWidget* control) { MoveWndTo(x, y, control); }

void CDlgPopupBase::CreateOkCancelButtons(CCxTextButton*& ok, CCxTextButton*& cancel) {
    ok = new CCxTextButton(IDOK, this);
    cancel = new CCxTextButton(IDCANCEL, this);
    SetDlgCtrlID(ok, IDOK);
    SetDlgCtrlID(cancel, IDCANCEL);
    for (CCxTextButton* button : {ok, cancel}) {
        button->SetImages();
        button->setAutoDefault(false);
    }
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
}

// Before Create there is no title bar, and the text is dropped.
void CDlgPopupBase::SetTitleText(const QString& text) {
    if (title_) title_->SetTitleText(text);
}

void CDlgPopupBase::SetTitleColors(COLORREF top, COLORREF bottom) {
    titleColours_[0] = top;
    titleColours_[1] = bottom;
}

void CDlgPopupBase::SetBottomColors(COLORREF top, COLORREF bottom) {
    bottomColours_[0] = top;
    bottomColours_[1] = bottom;
}

void CDlgPopupBase::DrawBottomGradient(gui::Dc& dc, const RECT& rect) const {
    constexpr int kBand = 41;
    // For a rect from 0 to 100 the band is 59 to 100; for one only 20 high the max keeps the band
    // from starting above the rect.
    const RECT band{rect.left, std::max(rect.top, rect.bottom - kBand), rect.right, rect.bottom};
    GradientFillV(&dc, &band, bottomColours_[0], bottomColours_[1]);
}

void CDlgPopupBase::MoveBy(const QPoint& global) {
    move(pos() + global - lastPoint_);
    // Storing the point makes the next call relative to this one: after a press at (100, 100),
    // MoveBy (110, 105) shifts the dialog by (10, 5).
    lastPoint_ = global;
}

void CDlgPopupBase::paintEvent(QPaintEvent*) {
    gui::Dc dc(this);
    const RECT client = gui::ClientRect(this);
    CPathManager::Instance().FillDialogBackground(dc, client);
    // In a 200 by 150 client this fills x 1 to 199 and y 30 to 140, leaving the background as ring
    // and bands.
    FillRectSolidBrush(dc, RECT{client.left + 1, client.top + 30, client.right - 1, client.bottom - 10},
                       RGB(255, 255, 255));
    DrawClient(dc);
}

void CDlgPopupBase::PutStripsOnEdges() {
    if (title_) title_->setGeometry(1, 1, width() - 2, 30);
    if (bottom_) bottom_->setGeometry(1, height() - 11, width() - 2, 10);
}

void CDlgPopupBase::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The hook comes first, so the mask is cut after any change it makes to the size.
    OnSizeEx(width(), height());
    ApplyRoundRegion(this);
}

void CDlgPopupBase::closeEvent(QCloseEvent* event) {
    // A box that refuses to be cancelled stays open.
    reject();
    if (isVisible())
        event->ignore();
    else
        event->accept();
}

void CDlgPopupBase::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QDialog::mousePressEvent(event);
    // Only MoveBy reads this point; the drag itself is followed by drag_.
    lastPoint_ = event->globalPosition().toPoint();
    drag_.Press(this, event);
}

void CDlgPopupBase::mouseMoveEvent(QMouseEvent* event) { drag_.Move(event); }

void CDlgPopupBase::mouseReleaseEvent(QMouseEvent*) { drag_.Release(); }
