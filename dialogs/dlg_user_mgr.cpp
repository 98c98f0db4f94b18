/*
 * Lists the stored users and lets the administrator add, change and delete them. Each action
 * checks the administrator again, gets its input from a popup or the selected row, and writes its
 * log row only after success. Adding and deleting also refill the list, since they change its
 * rows. The constructor fills the page itself, and OnInitDialog may be called again to bring the
 * buttons and rows up to date.
 */
#include "dialogs/dlg_user_mgr.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/language.h"
#include "app/operation_code.h"
#include "app/operation_log.h"
#include "app/user_mgr.h"
#include "dialogs/dlg_user_info.h"
#include "ui/layout/button_row_layout.h"
#include "ui/popups/app_message_box.h"
#include "ui/skin/cx_text_button.h"

namespace {

constexpr int kUserColumnWidth = 280;
constexpr int kChangeButtonId = 1240;
constexpr int kDeleteButtonId = 1257;

// Asked afresh on each call, so a change of the logged-in user counts at once, even while the
// buttons still show the old state.
bool AdminLoggedIn() { return CUserMgr::Instance().IsCurrentUserAdmin(); }

}  // namespace

CDlgUserMgr::CDlgUserMgr(QWidget* parent) : QDialog(parent) {
    setWindowTitle(CLanguage::GetString(20106));
    setStyleSheet(QStringLiteral("QDialog, QGroupBox, QLabel { background: white; }"));
    auto* group = new QGroupBox(CLanguage::GetString(20106), this);
    list_ = new QTreeWidget(group);
    list_->setColumnCount(1);
    list_->setHeaderLabels({CLanguage::GetString(20104)});
    list_->header()->resizeSection(0, kUserColumnWidth);
    list_->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    list_->setRootIsDecorated(false);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(list_);

    add_ = new CCxTextButton(IDOK, this);
    change_ = new CCxTextButton(kChangeButtonId, this);
    delete_ = new CCxTextButton(kDeleteButtonId, this);
    for (CCxTextButton* button : {add_, change_, delete_}) {
        button->SetImages();
        // Pins each button to the size it has after SetImages, so that a layout cannot stretch it.
        button->setFixedSize(button->size());
    }
    add_->SetText(CLanguage::GetString(20110));
    change_->SetText(CLanguage::GetString(20111));
    delete_->SetText(CLanguage::GetString(20112));
    connect(add_, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(change_, &QPushButton::clicked, this, [this] { OnChange(); });
    connect(delete_, &QPushButton::clicked, this, [this] { OnDelete(); });

    LayOutAboveButtonRow(*this, group, {add_, change_, delete_});
    // Must come last, as it uses the list and all three buttons.
    OnInitDialog();
}

void CDlgUserMgr::OnInitDialog() {
    const bool admin = AdminLoggedIn();
    for (CCxTextButton* button : {add_, change_, delete_})
        button->setEnabled(admin);
    FillList();
}

void CDlgUserMgr::FillList() {
    list_->clear();
    const CUserMgr::UserMap users = CUserMgr::Instance().GetUsers();
    for (const auto& user : users)
        new QTreeWidgetItem(list_, {QString::fromStdWString(user.first)});
    // With no stored users the list still shows one "admin" row, so row 0 exists for the selection
    // below.
    if (users.empty())
        new QTreeWidgetItem(list_, {QStringLiteral("admin")});
    list_->setCurrentItem(list_->topLevelItem(0));
}

QString CDlgUserMgr::SelectedUser() const {
    const QTreeWidgetItem* item = list_->currentItem();
    // A row can be current without being selected, so both are tested; otherwise an action could
    // hit a row that is not highlighted.
    if (!item || !item->isSelected()) {
        AppMessageBox(CLanguage::GetString(20108), MB_OK);
        return {};
    }
    return item->text(0);
}

void CDlgUserMgr::OnAdd() {
    if (!AdminLoggedIn())
        return;
    CDlgUserInfo info(this);
    info.SetMode(0);
    if (info.DoModal() != IDOK)
        return;
    const std::wstring name = info.GetUserName().toStdWString();
    // The popup stored the user already; storing the same password again
    // keeps the list's own path whole.
    if (!CUserMgr::Instance().AddUser(name, info.GetPassword().toStdWString()))
        return;
    FillList();
    WriteOperationLog(kOpUserAdded, name.c_str());
}

// The popup stores the new password itself, and the name is fixed, so the list needs no refill.
void CDlgUserMgr::OnChange() {
    if (!AdminLoggedIn())
        return;
    const QString name = SelectedUser();
    // SelectedUser has already told the user that nothing is selected.
    if (name.isEmpty())
        return;
    CDlgUserInfo info(this);
    info.SetMode(1);
    info.SetUserName(name);
    if (info.DoModal() == IDOK)
        WriteOperationLog(kOpPasswordChanged, name.toStdWString().c_str());
}

void CDlgUserMgr::OnDelete() {
    if (!AdminLoggedIn())
        return;
    const QString name = SelectedUser();
    if (name.isEmpty())
        return;
    CUserMgr& users = CUserMgr::Instance();
    // The logged-in user's own account cannot be deleted; the request ends before the confirmation
    // is asked.
    if (users.IsCurrentUserName(name.toStdWString()))
        return;
    if (AppMessageBox(CLanguage::GetString(20114), MB_OKCANCEL) != IDOK)
        return;
    // A failed delete leaves the list as it is and writes no log row.
    if (!users.DeleteUser(name.toStdWString()))
        return;
    FillList();
    WriteOperationLog(kOpUserDeleted, name.toStdWString().c_str());
}
