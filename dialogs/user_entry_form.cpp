/*
 * Builds a form of three line edits and passes their content to CUserMgr once it holds together.
 * StoreUser checks for empty fields, then for a differing confirmation, then, when adding, for a
 * name already taken, and stops at the first failure with false. Only after these does the result
 * come from the user store itself.
 */
#include "dialogs/user_entry_form.h"

#include <QFormLayout>
#include <QLineEdit>

#include "app/language.h"
#include "app/user_mgr.h"
#include "ui/popups/app_message_box.h"

namespace {

constexpr int kUserFieldLimit = 16;

QLineEdit* MakeField(QWidget* parent, const char* name, bool secret) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setMaxLength(kUserFieldLimit);
    if (secret)
        field->setEchoMode(QLineEdit::Password);
    return field;
}

}  // namespace

UserEntryForm::UserEntryForm(QWidget* parent)
    : QWidget(parent),
      name_(MakeField(this, "userName", false)),
      password_(MakeField(this, "password", true)),
      confirmation_(MakeField(this, "confirmation", true)) {
    auto* layout = new QFormLayout(this);
    layout->addRow(CLanguage::GetString(20104), name_);
    layout->addRow(CLanguage::GetString(10653), password_);
    layout->addRow(CLanguage::GetString(20115), confirmation_);
}

// Switching back to adding enables the name field but leaves the name in it. The password fields
// are not touched in either mode.
void UserEntryForm::SetChangeMode(bool change, const QString& name) {
    name_->setEnabled(!change);
    if (change)
        name_->setText(name);
}

bool UserEntryForm::StoreUser(bool adding) {
    const QString name = name_->text();
    const QString password = password_->text();
    if (name.isEmpty() || password.isEmpty() || confirmation_->text().isEmpty()) {
        AppMessageBox(CLanguage::GetString(20100), MB_OK);
        return false;
    }
    if (password != confirmation_->text()) {
        AppMessageBox(CLanguage::GetString(20107), MB_OK);
        return false;
    }
    CUserMgr& users = CUserMgr::Instance();
    // Skipped in change mode, where the name is expected to exist already and AddUser receives it
    // with the new password.
    if (adding && users.GetUsers().count(name.toStdWString())) {
        name_->setFocus();
        name_->selectAll();
        return false;
    }
    return users.AddUser(name.toStdWString(), password.toStdWString());
}
