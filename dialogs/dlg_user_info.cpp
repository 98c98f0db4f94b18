/*
 * Shows the entry form for one user and lets the form do the checking and storing. The mode and
 * the preset name must be set before the popup is created, because OnCreateEx reads both once.
 */
#include "dialogs/dlg_user_info.h"

#include <QLineEdit>

#include "app/language.h"
#include "dialogs/user_entry_form.h"
#include "ui/popups/app_message_box.h"
#include "ui/skin/cx_text_button.h"
#include "ui/skin/skin_drawing.h"

namespace {

const QSize kUserInfoTemplate(180, 110);

}  // namespace

CDlgUserInfo::CDlgUserInfo(QWidget* parent) : CDlgPopupBase(kUserInfoTemplate, parent) {}

int CDlgUserInfo::OnCreateEx() {
    const bool change = mode_ == 1;
    // The title strip draws the window title.
    setWindowTitle(CLanguage::GetString(change ? 20105 : 20113));
    form_ = new UserEntryForm(this);
    // Leaves 20 pixels at each side, 40 above for the title strip and 50 below for the buttons.
    form_->setGeometry(20, 40, width() - 40, height() - 90);
    form_->SetChangeMode(change, presetName_);
    ok_ = new CCxTextButton(IDOK, this);
    cancel_ = new CCxTextButton(IDCANCEL, this);
    for (CCxTextButton* button : {ok_, cancel_})
        button->SetImages();
    ok_->SetText(CLanguage::GetString(10001));
    cancel_->SetText(CLanguage::GetString(10003));
    connect(ok_, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { OnCancel(); });
    LayoutButtonsAtBottom(this, {ok_, cancel_});
    (change ? form_->PasswordEdit() : form_->NameEdit())->setFocus();
    return 0;
}

// Before the form exists this gives the preset name, and GetPassword an empty string.
QString CDlgUserInfo::GetUserName() const { return form_ ? form_->NameEdit()->text() : presetName_; }

QString CDlgUserInfo::GetPassword() const { return form_ ? form_->PasswordEdit()->text() : QString(); }

// A refused store keeps the popup open with the input intact; IDOK therefore means the user was
// stored.
void CDlgUserInfo::OnOK() {
    if (!form_->StoreUser(mode_ == 0))
        return;
    AppMessageBox(CLanguage::GetString(20109), MB_OK);
    done(IDOK);
}
