// The popup that asks for a user name, a password and its confirmation, in
// add mode (0) or change mode (1, the name preset and fixed). Its confirm
// stores the user, says "saved" and closes with IDOK. GUI thread only.
#pragma once

#include "ui/popups/dlg_popup_base.h"

class CCxTextButton;
class UserEntryForm;

class CDlgUserInfo : public CDlgPopupBase {
public:
    explicit CDlgUserInfo(QWidget* parent = nullptr);

    void SetMode(int mode) { mode_ = mode; }
    void SetUserName(const QString& name) { presetName_ = name; }
    // After IDOK.
    QString GetUserName() const;
    QString GetPassword() const;

    UserEntryForm* Form() const { return form_; }

    int OnCreateEx() override;
    void OnOK() override;

private:
    int mode_ = 0;
    QString presetName_;
    UserEntryForm* form_ = nullptr;
    CCxTextButton* ok_ = nullptr;
    CCxTextButton* cancel_ = nullptr;
};
