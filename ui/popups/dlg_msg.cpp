/*
 * Shows a message with one or two buttons and answers by itself when the countdown ends. The type
 * and text have to be set before OnInitDialog, which lays out the message and chooses the buttons
 * from them. SetupButtons also picks the button that counts, and OnTimer writes the seconds left
 * into its caption, then calls OnOK or OnCancel just as a click does.
 */
#include "ui/popups/dlg_msg.h"

#include <QPixmap>

#include <algorithm>

#include "app/language.h"
#include "app/setting.h"
#include "foundation/drawing_helpers.h"
#include "platform/gui/dc.h"
#include "ui/skin/global_font.h"
#include "ui/popups/message_box.h"

namespace {

constexpr QSize kCountdownTemplate{173, 94};
constexpr QSize kCountdownButton{69, 22};

}  // namespace

CDlgMsg::CDlgMsg(QWidget* parent) : CDlgPopupBase(kCountdownTemplate, parent) {
    connect(&timer_, &QTimer::timeout, this, [this] { OnTimer(kCountdownTimerId); });
}

CDlgMsg::~CDlgMsg() = default;

void CDlgMsg::SetText(const QString& text) {
    if (!text.isNull()) text_ = text;
}

// Only the button bits count, so an icon changes nothing: 0x24 is a question, 0x31 is not.
// Captions and result codes both depend on this answer, so the type should not change while the
// box is open.
bool CDlgMsg::IsQuestion() const { return (type_ & 4) != 0 || (type_ & 3) == 3; }

QString CDlgMsg::GetIconPath(int type) {
    const QString folder = CSetting::GetInstance()->GetThemeFolder() + QStringLiteral("msgbox/");
    if (type & MB_ICONINFORMATION) return folder + QStringLiteral("info.bmp");
    // The Win32 warning value 0x30 contains both the error bit 0x10 and the question bit 0x20, so
    // it is compared whole and before either of them.
    if ((type & MB_ICONWARNING) == MB_ICONWARNING) return folder + QStringLiteral("warning.bmp");
    if (type & MB_ICONERROR) return folder + QStringLiteral("error.bmp");
    if (type & MB_ICONQUESTION) return folder + QStringLiteral("question.bmp");
    return folder + QStringLiteral("info.bmp");
}

void CDlgMsg::SplitLines(const QString& text, int length, QStringList& lines) {
    if (text.isEmpty() || length <= 0) return;
    const QString whole = text.left(length);
    QStringList pieces;
    int start = 0;
    bool first = true;
    // Runs one step past the last character so that the final piece is cut by the same code.
    // "a\r\n\r\nb" gives "a" and "b", while "\na" gives an empty piece and "a". The pieces are
    // added to whatever the list already holds.
    for (int at = 0; at <= whole.size(); ++at) {
        if (at < whole.size() && whole[at] != u'\r' && whole[at] != u'\n') continue;
        const QString piece = whole.mid(start, at - start);
        if (first || !piece.isEmpty()) pieces << piece;
        first = false;
        start = at + 1;
    }
    lines << pieces;
}

SIZE CDlgMsg::MeasureLines(const QStringList& lines) {
    gui::Dc dc;
    dc.SelectFont(CGlobalFont::GetNormalFont());
    SIZE widest{0, 0};
    for (const QString& line : lines) {
        SIZE extent{0, 0};
        if (!line.isEmpty()) MeasureCString(dc, line, &extent);
        widest.cx = std::max(widest.cx, extent.cx);
        widest.cy = std::max(widest.cy, extent.cy);
    }
    return widest;
}

int CDlgMsg::OnCreateEx() {
    ok_ = std::make_unique<CCxTextButton>(IDOK, this);
    cancel_ = std::make_unique<CCxTextButton>(IDCANCEL, this);
    // Enter presses OK whichever button has the focus.
    ok_->setDefault(true);
    cancel_->setAutoDefault(false);
    // Both stay hidden until SetupButtons knows whether the type needs one or two.
    ok_->hide();
    cancel_->hide();
    connect(ok_.get(), &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel_.get(), &QPushButton::clicked, this, [this] { OnCancel(); });
    message_ = std::make_unique<QLabel>(this);
    message_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    message_->setFont(CGlobalFont::GetNormalFont());
    icon_ = std::make_unique<QLabel>(this);
    return 0;
}

bool CDlgMsg::OnInitDialog() {
    CDlgPopupBase::OnInitDialog();
    // Set anew here, so that the count starts in full each time the dialog is initialised.
    secondsLeft_ = kCountdownSeconds;
    LayoutMessage();
    SetupButtons();
    timer_.start(1000);
    return true;
}

void CDlgMsg::LayoutMessage() {
    QStringList lines;
    SplitLines(text_, int(text_.size()), lines);
    const int lineHeight = MeasureLines(lines).cy;
    const int h = height();
    icon_->setGeometry(50, h / 2 - 35, 45, 45);
    // Each line gets two extra pixels, and the block is centred between 2 and h - 24. With h = 200
    // and two lines of 12 pixels, the text is 28 high, the middle of the band is 89 and the label
    // starts at 75.
    const int textHeight = int(lines.size()) * (lineHeight + 2);
    const int bandTop = 2;
    const int bandBottom = h - 24;
    message_->setGeometry(97, (bandTop + bandBottom) / 2 - textHeight / 2, width() - 54 - 97, textHeight);
    message_->setText(lines.join(u'\n'));
    const QImage bitmap = LoadBitmapFile(GetIconPath(type_));
    if (!bitmap.isNull()) icon_->setPixmap(QPixmap::fromImage(bitmap));
}

void CDlgMsg::SetupButtons() {
    const QString theme = CSetting::GetInstance()->GetThemeFolder();
    for (CCxTextButton* button : {ok_.get(), cancel_.get()})
        button->SetImages(theme + QStringLiteral("btn_common.jpg"), theme + QStringLiteral("btn_common_sel.jpg"));
    const bool question = IsQuestion();
    const bool twoButtons = question || (type_ & MB_OKCANCEL) != 0;
    okCaption_ = question ? CLanguage::GetString(11117) : CLanguage::GetString(10001);
    cancelCaption_ = question ? CLanguage::GetString(11118) : CLanguage::GetString(10003);
    // Without a fallback, a missing language text would leave a blank button, or a bare number
    // once the count begins.
    if (okCaption_.isEmpty()) okCaption_ = QStringLiteral("OK");
    if (cancelCaption_.isEmpty()) cancelCaption_ = QStringLiteral("Cancel");
    ok_->SetText(okCaption_);
    cancel_->SetText(cancelCaption_);
    const int top = height() - 12 - kCountdownButton.height();
    // In a box 300 pixels wide the centre is 152: the pair starts at 80 and 155 with 6 pixels
    // between, and a single button starts at 118.
    const int centre = (width() + 4) / 2;
    ok_->show();
    if (twoButtons) {
        cancel_->show();
        // A pointer borrowed from cancel_, which keeps the ownership. Cancel counts whenever it is
        // shown, so an unattended box declines.
        countdown_ = cancel_.get();
        ok_->setGeometry(QRect(QPoint(centre - 72, top), kCountdownButton));
        cancel_->setGeometry(QRect(QPoint(centre + 3, top), kCountdownButton));
    } else {
        cancel_->hide();
        countdown_ = ok_.get();
        ok_->setGeometry(QRect(QPoint(centre - 34, top), kCountdownButton));
    }
}

void CDlgMsg::OnOK() { done(IsQuestion() ? IDYES : IDOK); }

void CDlgMsg::OnCancel() { done(IsQuestion() ? IDNO : IDCANCEL); }

void CDlgMsg::done(int result) {
    // Clicks and the end of the countdown both close through here, so no later tick can answer a
    // second time.
    timer_.stop();
    CDlgPopupBase::done(result);
}

void CDlgMsg::OnTimer(int id) {
    if (id != kCountdownTimerId || countdown_ == nullptr) return;
    --secondsLeft_;
    // The first tick shows 29; the tick that reaches 0 answers at once and writes no caption.
    if (secondsLeft_ <= 0) {
        timer_.stop();
        if (countdown_ == ok_.get())
            OnOK();
        else
            OnCancel();
        return;
    }
    // Built from the stored caption, not from the button's present text, or the numbers would pile
    // up as "OK(29)(28)".
    const QString caption = countdown_ == cancel_.get() ? cancelCaption_ : okCaption_;
    countdown_->SetText(caption + QStringLiteral("(%1)").arg(secondsLeft_));
}
