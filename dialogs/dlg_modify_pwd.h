// The settings page on which the logged-in user changes a password and on
// which "admin" alone switches the login requirement. A confirm that changes
// the switch does only that; the next stores the password (row 80). The page
// stays open; cancel does nothing. GUI thread only.
#pragma once

#include <QDialog>

class CCxTextButton;
class QCheckBox;
class UserEntryForm;

class CDlgModifyPwd : public QDialog {
public:
    explicit CDlgModifyPwd(QWidget* parent = nullptr);

    void SetMode(int mode);
    void SetUserName(const QString& name);

    // Fills the page from the store; the settings window calls it when the
    // page opens.
    void OnInitDialog();
    void OnOK();
    void OnCancel() {}
    void reject() override { OnCancel(); }

    UserEntryForm* Form() const { return form_; }
    QCheckBox* LoginRequiredBox() const { return loginRequired_; }

private:
    int mode_ = 1;
    QString presetName_;
    UserEntryForm* form_;
    QCheckBox* loginRequired_;
    CCxTextButton* ok_;
    CCxTextButton* cancel_;
};
