/*
 * Hosts a user entry form and the login-requirement box, and saves one or the other on a confirm.
 * OnInitDialog alone brings the controls in line with the mode, the preset name and the user
 * store; the constructor and both setters run it, so the setters can be called in either order.
 * OnOK looks at the box first and reaches the form only when the box has nothing to save.
 */
#include "dialogs/dlg_modify_pwd.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

#include "app/language.h"
#include "app/operation_code.h"
#include "app/operation_log.h"
#include "app/user_mgr.h"
#include "dialogs/user_entry_form.h"
#include "ui/layout/button_row_layout.h"
#include "ui/popups/app_message_box.h"
#include "ui/skin/cx_text_button.h"

CDlgModifyPwd::CDlgModifyPwd(QWidget* parent) : QDialog(parent) {
    setStyleSheet(QStringLiteral("QDialog, QGroupBox, QLabel, QCheckBox { background: white; }"));
    auto* group = new QGroupBox(CLanguage::GetString(20105), this);
    form_ = new UserEntryForm(group);
    loginRequired_ = new QCheckBox(CLanguage::GetString(11189), group);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(form_);
    groupLayout->addWidget(loginRequired_);

    ok_ = new CCxTextButton(IDOK, this);
    cancel_ = new CCxTextButton(IDCANCEL, this);
    for (CCxTextButton* button : {ok_, cancel_}) {
        button->SetImages();
        // Freezing the size after SetImages keeps the layout from stretching or shrinking the
        // buttons.
        button->setFixedSize(button->size());
    }
    ok_->SetText(CLanguage::GetString(10001));
    cancel_->SetText(CLanguage::GetString(10003));
    connect(ok_, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { OnCancel(); });
    LayOutAboveButtonRow(*this, group, {ok_, cancel_});
    OnInitDialog();
}

void CDlgModifyPwd::SetMode(int mode) {
    mode_ = mode;
    OnInitDialog();
}

void CDlgModifyPwd::SetUserName(const QString& name) {
    presetName_ = name;
    OnInitDialog();
}

// Running this again discards an unconfirmed tick, since the box is set back to the stored
// requirement.
void CDlgModifyPwd::OnInitDialog() {
    setWindowTitle(CLanguage::GetString(mode_ == 1 ? 20105 : 20113));
    form_->SetChangeMode(mode_ == 1, presetName_);
    const CUserMgr& users = CUserMgr::Instance();
    loginRequired_->setVisible(users.IsCurrentUserAdmin());
    loginRequired_->setChecked(users.IsLoginRequired());
}

void CDlgModifyPwd::OnOK() {
    CUserMgr& users = CUserMgr::Instance();
    // For anyone but the administrator the box is hidden and its state ignored. Once the store has
    // taken the new value the two sides agree, so the next confirm passes on to the form.
    if (users.IsCurrentUserAdmin() && loginRequired_->isChecked() != users.IsLoginRequired()) {
        users.SetLoginRequired(loginRequired_->isChecked());
        return;
    }
    // A false result ends the confirm with neither the success message nor a log row.
    if (!form_->StoreUser(mode_ == 0))
        return;
    AppMessageBox(CLanguage::GetString(20109), MB_OK);
    const std::wstring name = form_->NameEdit()->text().toStdWString();
    WriteOperationLog(kOpPasswordChanged, name.c_str());
}
