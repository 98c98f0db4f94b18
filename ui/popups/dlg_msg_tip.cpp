/*
 * Shows a message box whose button group fixes both the buttons and the answers. The texts must be
 * set before OnCreateEx, which measures the message, grows the window to it and then places the
 * buttons. OnSizeEx brings the strips, the scrolled column and the buttons back in line with the
 * window's size. DrawClient paints the message itself, except when it is too tall for the screen
 * and a scrolling label takes its place.
 */
#include "ui/popups/dlg_msg_tip.h"

#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>

#include <algorithm>

#include "app/language.h"
#include "platform/gui/dc.h"
#include "ui/skin/global_font.h"
#include "ui/popups/message_box.h"
#include "ui/skin/path_manager.h"
#include "ui/skin/skin_drawing.h"
#include "ui/layout/window_placement.h"

namespace {

constexpr QSize kMsgTipTemplate{187, 96};
constexpr COLORREF kMessageColour = 0x3C3C3C;
// DT_WORDBREAK | DT_EXPANDTABS | DT_NOCLIP | DT_NOPREFIX | DT_VCENTER; the
// vertical centring is ignored for several lines, as GDI does.
constexpr UINT kMessageFlags = 0x954;

}  // namespace

CDlgMsgTip::CDlgMsgTip(int type, QWidget* parent)
    : CDlgPopupBase(kMsgTipTemplate, parent), type_(type), picture_(CreateImgObject(1)) {
    picture_->Load(CPathManager::Instance().GetThemeFolder() + QStringLiteral("msg_tip.png"));
}

CDlgMsgTip::~CDlgMsgTip() = default;

void CDlgMsgTip::SetTexts(const QString& message, const QString& caption) {
    message_ = message;
    caption_ = caption;
}

// Drops the icon and other high bits, so type 0x31 falls in group 1.
int CDlgMsgTip::Group() const { return type_ & int(MB_TYPEMASK); }

int CDlgMsgTip::OnCreateEx() {
    ok_ = std::make_unique<CCxTextButton>(IDOK, this);
    cancel_ = std::make_unique<CCxTextButton>(IDCANCEL, this);
    no_ = std::make_unique<CCxTextButton>(kNoButtonId, this);
    for (CCxTextButton* button : {ok_.get(), cancel_.get(), no_.get()}) {
        button->hide();
        button->SetImages();
        button->installEventFilter(this);
    }
    installEventFilter(this);
    connect(ok_.get(), &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel_.get(), &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(no_.get(), &QPushButton::clicked, this, [this] { OnNo(); });
    setWindowTitle(caption_);
    // The box takes its final size before the buttons are placed against its bottom edge.
    GrowToMessage();
    LayoutButtons();
    return 0;
}

// Computed from the present size, so it must be asked for again after a resize. A box of 400 by
// 300 gives a column from 100 to 380 across and from 75 to 240 down.
RECT CDlgMsgTip::MessageRect() const { return RECT{100, 75, width() - 20, height() - 60}; }

void CDlgMsgTip::GrowToMessage() {
    if (message_.isEmpty()) return;
    gui::Dc measure;
    measure.SelectFont(CGlobalFont::GetNormalFont());
    const QSize room = placement::AvailableArea(this).size();
    // A word wider than the column (a path without spaces) widens the box
    // first; the lines of the column it then has give its height.
    RECT column = MessageRect();
    // Negative when the text is narrower than the column; the box is then left at its width.
    const int wider = measure.CalcText(message_, column, kMessageFlags).right - column.right;
    // The screen limits the growth but never shrinks the box. A box 300 wide that needs 120 more
    // becomes 420, or 400 where only 400 are available.
    const int width = std::min(this->width() + std::max(0, wider), std::max(this->width(), room.width()));
    // The height is measured in the widened column, where the text may take fewer lines.
    column.right += width - this->width();
    const int taller = measure.CalcText(message_, column, kMessageFlags).bottom - column.bottom;
    const int needed = this->height() + std::max(0, taller);
    const int height = std::min(needed, std::max(this->height(), room.height()));
    if (width != this->width() || height != this->height()) resize(width, height);
    // The uncapped height tells whether the message fits: 1200 needed with 1000 available gives a
    // box 1000 high and a scrolled message.
    if (needed > height) ScrollMessage();
}

void CDlgMsgTip::ScrollMessage() {
    auto* text = new QLabel(message_);
    // Keeps text that looks like markup from being interpreted, as the painted message shows it
    // literally too.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setFont(CGlobalFont::GetNormalFont());
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, QColor(GetRValue(kMessageColour), GetGValue(kMessageColour),
                                                  GetBValue(kMessageColour)));
    text->setPalette(palette);
    scroll_ = std::make_unique<QScrollArea>(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    // The scroll area takes ownership of the label here.
    scroll_->setWidget(text);
    // Any resize in GrowToMessage came before scroll_ existed, so the column is placed by a direct
    // call.
    OnSizeEx(width(), height());
    scroll_->show();
}

void CDlgMsgTip::LayoutButtons() {
    // OnSizeEx also calls this, and a resize may come before the buttons are made.
    if (!ok_) return;
    ok_->show();
    switch (Group()) {
        case MB_OKCANCEL:
            ok_->SetText(CLanguage::GetString(10001));
            cancel_->SetText(CLanguage::GetString(10003));
            cancel_->show();
            no_->hide();
            LayoutButtonsAtBottom(this, {ok_.get(), cancel_.get()});
            break;
        case MB_YESNOCANCEL:
            ok_->SetText(CLanguage::GetString(11117));
            no_->SetText(CLanguage::GetString(11118));
            cancel_->SetText(CLanguage::GetString(10003));
            no_->show();
            cancel_->show();
            LayoutButtonsAtBottom(this, {ok_.get(), no_.get(), cancel_.get()});
            break;
        case MB_YESNO:
            ok_->SetText(CLanguage::GetString(11117));
            no_->SetText(CLanguage::GetString(11118));
            no_->show();
            cancel_->hide();
            LayoutButtonsAtBottom(this, {ok_.get(), no_.get()});
            break;
        default:
            ok_->SetText(CLanguage::GetString(10001));
            no_->hide();
            cancel_->hide();
            MoveCtrl(width() / 2 - ok_->width() / 2, height() - 12 - ok_->height(), ok_.get());
            break;
    }
}

// The box grows with its message: its strips go along with its edges.
void CDlgMsgTip::OnSizeEx(int, int) {
    PutStripsOnEdges();
    if (scroll_) {
        const RECT column = MessageRect();
        scroll_->setGeometry(column.left, column.top, column.right - column.left, column.bottom - column.top);
    }
    LayoutButtons();
}

void CDlgMsgTip::DrawClient(gui::Dc& dc) {
    picture_->Draw(dc, 50, 70);
    // The scrolled label already shows the text; painting it as well would draw it twice.
    if (message_.isEmpty() || scroll_) return;
    // Restores the font, background mode and text colour for whatever is drawn next.
    gui::DcStateGuard keep(dc);
    dc.SelectFont(CGlobalFont::GetNormalFont());
    dc.SetBkMode(gui::TRANSPARENT);
    dc.SetTextColor(kMessageColour);
    dc.DrawText(message_, MessageRect(), kMessageFlags);
}

void CDlgMsgTip::OnOK() {
    const int group = Group();
    done(group == MB_YESNOCANCEL || group == MB_YESNO ? IDYES : IDOK);
}

void CDlgMsgTip::OnCancel() {
    // The cases have to stay in step with LayoutButtons: a group shown with OK alone, such as 2 or
    // 5, answers IDOK even when the box is cancelled.
    switch (Group()) {
        case MB_OKCANCEL:
        case MB_YESNOCANCEL:
            done(IDCANCEL);
            break;
        case MB_YESNO:
            done(IDNO);
            break;
        default:
            done(IDOK);
            break;
    }
}

void CDlgMsgTip::OnNo() { done(IDNO); }

bool CDlgMsgTip::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // A focused button would take Space as its own click, so Space on No would answer no.
        // Catching the key here makes it OK, and returning true keeps the button from seeing it.
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            OnOK();
            return true;
        }
    }
    return CDlgPopupBase::eventFilter(watched, event);
}
