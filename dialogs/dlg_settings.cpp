/*
 * Runs the tabbed settings window, whose system, password and user list pages are built together
 * as children and then only shown or hidden. OnCreateEx makes the tabs and must come before
 * OnInitDialog, which fills them, builds the pages, places them and notes whether the current user
 * is the administrator. The tab handlers pick the visible pages, and the administrator flag
 * decides whether the user list joins the password page. Key presses pass through one event filter
 * that turns Enter and Esc into OnOK and OnCancel.
 */
#include "dialogs/dlg_settings.h"

#include <QFrame>
#include <QKeyEvent>

#include "app/language.h"
#include "app/user_mgr.h"
#include "dialogs/config_dlg.h"
#include "dialogs/dlg_modify_pwd.h"
#include "dialogs/dlg_user_mgr.h"
#include "ui/skin/cx_button.h"
#include "ui/layout/dlg_ctrl_id.h"
#include "ui/popups/message_box.h"
#include "ui/skin/path_manager.h"

CDlgSettings::CDlgSettings(SettingsCalls calls, QWidget* parent)
    : CDlgPopupBase(QSize(386, 414), parent), calls_(std::move(calls)) {}

CDlgSettings::~CDlgSettings() = default;

// Depends only on the rectangle, so it can be worked out without a window. A client of 386 x 414
// at the origin gives right = 386 and bottom = 414: the line is 225 wide, the system page 378 x
// 343, the password page takes rows 53 to 292 and the user list rows 293 to 395.
SettingsLayout CDlgSettings::LayoutPages(const QRect& client) {
    const int right = client.left() + client.width();
    const int bottom = client.top() + client.height();
    SettingsLayout layout;
    layout.systemTab = QRect(16, 30, 64, 22);
    layout.userTab = QRect(82, 30, 64, 22);
    layout.line = QRect(145, 51, right - 16 - 145, 1);
    // A QRect made of two points includes both corners, hence the extra - 1 on the right and the
    // bottom.
    layout.systemPage = QRect(QPoint(4, 53), QPoint(right - 4 - 1, bottom - 18 - 1));
    layout.passwordPage = QRect(4, 53, right - 8, 240);
    layout.userListPage = QRect(QPoint(4, 293), QPoint(4 + right - 8 - 1, bottom - 18 - 1));
    return layout;
}

int CDlgSettings::OnCreateEx() {
    systemTab_ = new CCxButton(1262, this);
    userTab_ = new CCxButton(1261, this);
    line_ = new QFrame(this);
    line_->setFrameShape(QFrame::HLine);
    line_->setStyleSheet(QStringLiteral("background: #c0c0c0;"));
    SetDlgCtrlID(systemTab_, 1262);
    SetDlgCtrlID(userTab_, 1261);
    SetDlgCtrlID(line_, 1264);
    // The window filters its own events too, so keys that reach it directly get the same treatment
    // as keys that reach a page.
    installEventFilter(this);
    connect(systemTab_, &QPushButton::clicked, this, [this] { OnTabSystem(); });
    connect(userTab_, &QPushButton::clicked, this, [this] { OnTabUser(); });
    return 0;
}

bool CDlgSettings::OnInitDialog() {
    CDlgPopupBase::OnInitDialog();
    setWindowTitle(CLanguage::GetString(10602));
    SetTitleText(windowTitle());
    SetupPages();
    ApplyLayout();
    const CUserMgr& users = CUserMgr::Instance();
    // Read once per window: the tab handlers use this stored answer and do not ask the user
    // manager again.
    administrator_ = users.IsAdminName(users.GetCurrentUserName());
    return true;
}

void CDlgSettings::SetupPages() {
    const QString common = CPathManager::Instance().GetCommonFolder();
    for (CCxButton* tab : {systemTab_, userTab_}) {
        tab->SetImages(common + QStringLiteral("uinbut_terminal_monitor_normal.jpg"),
                       common + QStringLiteral("uinbut_terminal_monitor_over.jpg"));
        // Keeps a tab from becoming the dialog's default button, which Enter would click.
        tab->setAutoDefault(false);
        tab->installEventFilter(this);
    }
    systemTab_->SetText(CLanguage::GetString(63040));
    userTab_->SetText(CLanguage::GetString(63041));

    systemPage_ = new CConfigDlg(calls_, [this](int result) { done(result); }, this);
    passwordPage_ = new CDlgModifyPwd(this);
    passwordPage_->setWindowFlags(Qt::Widget);
    passwordPage_->SetMode(1);
    passwordPage_->SetUserName(QString::fromStdWString(CUserMgr::Instance().GetCurrentUserName()));
    userListPage_ = new CDlgUserMgr(this);
    // A QDialog stays a top-level window even with a parent; the plain widget flag embeds it in
    // this one. Changing the flags also hides the widget, so it needs a show() later.
    userListPage_->setWindowFlags(Qt::Widget);
    // Enter and Esc reach the window, never a page's own dialog handling.
    for (QWidget* page : {static_cast<QWidget*>(systemPage_), static_cast<QWidget*>(passwordPage_),
                          static_cast<QWidget*>(userListPage_)})
        page->installEventFilter(this);
    // SelectTab switches only the system page, so the two user pages are hidden separately.
    SelectTab(true);
    passwordPage_->hide();
    userListPage_->hide();
}

// A resize may arrive before the pages exist and is then ignored; OnInitDialog calls this again
// once they do, so no size is lost.
void CDlgSettings::ApplyLayout() {
    if (!systemTab_ || !systemPage_) return;
    const SettingsLayout layout = LayoutPages(rect());
    systemTab_->setGeometry(layout.systemTab);
    userTab_->setGeometry(layout.userTab);
    line_->setGeometry(layout.line);
    systemPage_->setGeometry(layout.systemPage);
    passwordPage_->setGeometry(layout.passwordPage);
    userListPage_->setGeometry(layout.userListPage);
}

void CDlgSettings::OnSizeEx(int, int) { ApplyLayout(); }

// The checked flags are plain fields, so both tabs need an explicit repaint after the change.
void CDlgSettings::SelectTab(bool system) {
    systemTab_->m_bChecked = system;
    userTab_->m_bChecked = !system;
    systemTab_->update();
    userTab_->update();
    systemPage_->setVisible(system);
}

void CDlgSettings::OnTabSystem() {
    SelectTab(true);
    passwordPage_->hide();
    // For other users the list was never shown, so there is nothing to hide.
    if (administrator_) userListPage_->hide();
}

// Initialises the pages again on each click before showing them, so the user list is refilled with
// the users stored by then.
void CDlgSettings::OnTabUser() {
    SelectTab(false);
    passwordPage_->OnInitDialog();
    passwordPage_->show();
    if (administrator_) {
        userListPage_->OnInitDialog();
        userListPage_->show();
    }
}

// While the User tab shows, Enter is consumed without any effect.
void CDlgSettings::OnOK() {
    // The page's OK ends the window itself.
    if (systemPage_ && systemPage_->isVisible()) systemPage_->OnOK();
}

void CDlgSettings::OnCancel() { done(IDCANCEL); }

bool CDlgSettings::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter on the numeric keypad carries KeypadModifier, so it is accepted beside the
        // unmodified keys. Combinations such as Ctrl+Enter fall through to the base class.
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                OnOK();
                return true;
            case Qt::Key_Escape:
                OnCancel();
                return true;
            default:
                break;
            }
        }
    }
    return CDlgPopupBase::eventFilter(watched, event);
}
