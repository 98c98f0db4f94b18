/*
 * Builds the about box in two steps: OnCreateEx makes the child controls and places them from
 * dialog-unit positions, then OnInitDialog gives the button its images and fills in the texts. The
 * creation step has to come first, since the second one uses the controls without testing them.
 * The product line takes its version from GetProgramFileVersionW, or from the compiled-in text
 * when that call fails.
 */
#include "ui/popups/about_dlg.h"

#include <algorithm>

#include <QPixmap>

#include "app/custom_def.h"
#include "app/language.h"
#include "corvane_version.h"
#include "foundation/shell_helpers.h"
#include "ui/layout/dialog_units.h"
#include "ui/skin/global_font.h"
#include "ui/popups/message_box.h"
#include "ui/skin/path_manager.h"

namespace {

constexpr QSize kAboutTemplate{221, 123};

QString ProgramVersionText() {
    wchar_t buffer[64];
    UINT length = 64;
    // On success the buffer is read up to its terminating null, so the call must leave one within
    // the 64 characters.
    if (!GetProgramFileVersionW(buffer, length)) return QStringLiteral(CORVANE_VERSION_TEXT);
    return QString::fromWCharArray(buffer);
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : CDlgPopupBase(kAboutTemplate, parent) {}

CAboutDlg::~CAboutDlg() = default;

QString CAboutDlg::ProductLine() {
    return QStringLiteral("Player ") + ProgramVersionText() + QStringLiteral("  ") +
           QStringLiteral(CORVANE_BUILD_DATE);
}

// Converts both corners and subtracts, so controls that share an edge in dialog units share it in
// pixels too.
QRect CAboutDlg::Place(int x, int y, int width, int height) const {
    const RECT pixels = DialogUnitsToPixels(RECT{x, y, x + width, y + height}, CGlobalFont::GetNormalFont());
    return QRect(pixels.left, pixels.top, pixels.right - pixels.left, pixels.bottom - pixels.top);
}

int CAboutDlg::OnCreateEx() {
    ok_ = std::make_unique<CCxTextButton>(IDOK, this);
    ok_->setGeometry(Place(171, 103, 50, 14));
    ok_->setDefault(true);
    connect(ok_.get(), &QPushButton::clicked, this, [this] { OnOK(); });
    // The program's icon keeps its own size, as an icon control does.
    icon_ = std::make_unique<QLabel>(this);
    icon_->move(Place(17, 65, 18, 16).topLeft());
    const QPixmap programIcon(CPathManager::Instance().GetLogoFolder() + QStringLiteral("program_icon.png"));
    icon_->setPixmap(programIcon);
    // A picture that did not load leaves the label without any area.
    icon_->resize(programIcon.isNull() ? QSize(0, 0) : programIcon.size());
    product_ = std::make_unique<QLabel>(this);
    product_->setGeometry(Place(50, 54, 108, 8));
    notice_ = std::make_unique<QLabel>(this);
    notice_->setGeometry(Place(51, 76, 97, 27));
    notice_->setWordWrap(true);
    for (QLabel* label : {product_.get(), notice_.get()}) {
        // The font is set first because fontMetrics below measures with the label's current font.
        label->setFont(CGlobalFont::GetNormalFont());
        // Eight dialog units are less than the font's line: the line is kept whole.
        label->resize(label->width(), std::max(label->height(), label->fontMetrics().height()));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Static texts stand on white, as the white area around them.
        QPalette white = label->palette();
        white.setColor(QPalette::Window, Qt::white);
        white.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(white);
        // A QLabel does not fill its own background by default, so the white set above would not
        // show without this.
        label->setAutoFillBackground(true);
    }
    return 0;
}

bool CAboutDlg::OnInitDialog() {
    ok_->SetImages();
    InitTexts();
    return true;
}

void CAboutDlg::InitTexts() {
    setWindowTitle(CLanguage::GetString(10201));
    product_->setText(ProductLine());
    const CCustomDef* custom = CCustomDef::GetInstance();
    notice_->setText(custom->ShowCustomCopyrightText() ? custom->GetCopyrightText()
                                                      : CLanguage::GetString(10203));
    ok_->SetText(CLanguage::GetString(10001));
}
