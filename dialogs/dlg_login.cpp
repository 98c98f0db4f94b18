/*
 * Draws a frameless login window, checks the entered name and password and ends with a result
 * code. The constructor's order matters: LoadBackground may resize the window, PlaceControls
 * centres the controls in the resulting size, and SetInitialFocus depends on the names already
 * loaded. OnOK keeps the window open after a refused pair and records the user before closing
 * otherwise. The mouse handlers pass left-button drags to drag_.
 */
#include "dialogs/dlg_login.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include <algorithm>

#include "app/custom_app_title.h"
#include "app/language.h"
#include "app/operation_code.h"
#include "app/operation_log.h"
#include "app/setting.h"
#include "app/user_mgr.h"
#include "platform/gui/dc.h"
#include "ui/popups/app_message_box.h"
#include "ui/skin/cx_text_button.h"
#include "ui/skin/img_base.h"
#include "ui/pickers/mru_combo_box.h"
#include "ui/skin/skin_drawing.h"
#include "ui/skin/wait_cursor.h"

namespace {

// Without a picture the window keeps the picture's usual size.
constexpr int kLoginWidth = 460;
constexpr int kLoginHeight = 280;
constexpr int kPasswordLimit = 128;

}  // namespace

// The plain name is returned even when that file is absent too, so LoadBackground tests the path
// again. The folder is joined as it stands and must end with a separator.
QString CDlgLogin::ChooseBackground(const QString& themeFolder) {
    const QString extended = themeFolder + QStringLiteral("login_bg_ex.png");
    return QFileInfo::exists(extended) ? extended : themeFolder + QStringLiteral("login_bg.png");
}

CDlgLogin::CDlgLogin(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog) {
    setWindowTitle(ReadCustomAppTitle());
    resize(kLoginWidth, kLoginHeight);

    ok_ = new CCxTextButton(IDOK, this);
    cancel_ = new CCxTextButton(IDCANCEL, this);
    for (CCxTextButton* button : {ok_, cancel_})
        button->SetImages();
    ok_->SetText(CLanguage::GetString(10001));
    cancel_->SetText(CLanguage::GetString(10002));
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });

    userLabel_ = new QLabel(CLanguage::GetString(20104), this);
    passwordLabel_ = new QLabel(CLanguage::GetString(10653), this);
    for (QLabel* label : {userLabel_, passwordLabel_}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(palette);
    }

    users_ = new CMRUComboBox(this);
    // LoadMRU takes no arguments, so the key and the value format have to be set before it runs.
    users_->SetMRURegKey(QStringLiteral("Player-User"));
    users_->SetMRUValueFormat(QStringLiteral("#%d"));
    users_->SetAutoSaveAfterAdd(TRUE);
    users_->SetAutoRefreshAfterAdd(TRUE);
    users_->LoadMRU();
    users_->RefreshCtrl();
    // Preselecting the top name lets SetInitialFocus skip the name box and go on to the password.
    if (users_->count() > 0)
        users_->setCurrentIndex(0);

    password_ = new QLineEdit(this);
    password_->setEchoMode(QLineEdit::Password);
    password_->setMaxLength(kPasswordLimit);

    LoadBackground();
    PlaceControls();
    SetInitialFocus();
}

CDlgLogin::~CDlgLogin() = default;

// A missing, unreadable or zero-width picture leaves the window at 460 by 280. Otherwise the
// window takes the picture's size in pixels.
void CDlgLogin::LoadBackground() {
    backgroundPath_ = ChooseBackground(CSetting::GetInstance()->GetThemeFolder());
    background_ = CreateImgObject(1);
    if (!QFileInfo::exists(backgroundPath_) || !background_->Load(backgroundPath_) ||
        background_->Width() <= 0)
        return;
    move(0, 0);
    resize(background_->Width(), background_->Height());
}

void CDlgLogin::PlaceControls() {
    // Labels longer than 70 pixels (a language's longer words) widen their
    // column; the block stays centred.
    const int labelWidth =
        std::max({70, userLabel_->sizeHint().width(), passwordLabel_->sizeHint().width()});
    // With 70-pixel labels in a window 460 wide, left is 230 - 110 = 120 and the fields start at
    // 195. A 90-pixel label gives left 110 and fields at 205, so the extra 20 pixels are shared
    // between both sides.
    const int left = width() / 2 - 110 - (labelWidth - 70) / 2;
    const int fields = left + labelWidth + 5;
    userLabel_->setGeometry(left, height() / 2 - 40, labelWidth, 22);
    users_->setGeometry(fields, height() / 2 - 40, 160, 22);
    passwordLabel_->setGeometry(left, height() / 2 - 6, labelWidth, 22);
    password_->setGeometry(fields, height() / 2 - 6, 160, 22);
    ok_->move(fields, height() / 2 + 36);
    cancel_->move(fields + ok_->width() + 8, height() / 2 + 36);
}

void CDlgLogin::SetInitialFocus() {
    if (users_->currentIndex() < 0)
        users_->setFocus();
    else if (!password_->text().isEmpty())
        ok_->setFocus();
    else
        password_->setFocus();
}

void CDlgLogin::OnOK() {
    const WaitCursor wait;
    const std::wstring name = users_->currentText().toStdWString();
    const std::wstring password = password_->text().toStdWString();
    CUserMgr& store = CUserMgr::Instance();
    // The check comes before any change of state: a refused pair leaves the recent names, the
    // current user and the log as they were, and both fields keep their text for another try.
    if (!store.CheckLogin(name, password)) {
        AppMessageBox(CLanguage::GetString(20100), MB_OK);
        return;
    }
    users_->AddToMRU(users_->currentText());
    store.SetCurrentUser(name);
    WriteOperationLog(kOpLogin, GetHostDescription().c_str());
    done(IDOK);
}

// QDialog also calls this for Escape and for closing the window, so those end with IDCANCEL just
// as the button does.
void CDlgLogin::reject() { done(IDCANCEL); }

void CDlgLogin::paintEvent(QPaintEvent*) {
    gui::Dc dc(this);
    const RECT client{0, 0, width(), height()};
    // The width test matches the one in LoadBackground: the image object exists even when loading
    // failed, so the pointer alone does not prove there is a picture to draw.
    if (background_ && background_->Width() > 0)
        background_->DrawInRect(dc, &client);
    else
        FillRectSolidBrush(dc, client, RGB(40, 48, 60));
}

void CDlgLogin::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The rounded outline depends on the window's size, so it is applied again after each resize,
    // including the one that fits the window to its picture.
    ApplyRoundRegion(this);
}

// A drag from anywhere in the window moves it.
void CDlgLogin::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QDialog::mousePressEvent(event);
    drag_.Press(this, event);
}

// Qt also delivers moves while another button is held. They are passed on untested, so whether a
// drag is under way is left to drag_.
void CDlgLogin::mouseMoveEvent(QMouseEvent* event) { drag_.Move(event); }

void CDlgLogin::mouseReleaseEvent(QMouseEvent*) { drag_.Release(); }
