// The password prompt of a protected recording: a password (at most 32
// characters, hidden) and a "save" box that starts as it was left last time;
// asked again after a password that did not open, it says so first.
// OK with a password turns it into an entry, adds a ticked one to the saved
// list at once and ends with IDOK; Cancel stores nothing. GUI thread only:
// workers ask through AskPassword.
#pragma once

#include <QDialog>

#include "ui/popups/message_box.h"
#include "workspace/engine/password_answer.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CDlgPassword : public QDialog {
public:
    static constexpr int kMaxPasswordLength = 32;

    // `refused`: the password given at the last prompt did not open the recording.
    explicit CDlgPassword(QWidget* parent = nullptr, bool refused = false);
    ~CDlgPassword() override;

    // Results are the message-box ids of ui/popups/message_box.h: IDOK, IDCANCEL.
    // The answer is answered only after IDOK.
    const PasswordAnswer& Answer() const { return answer_; }

    void OnOK();
    void accept() override { OnOK(); }
    void reject() override;

    QLineEdit* PasswordEdit() const { return edit_; }
    QCheckBox* SaveBox() const { return save_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

private:
    QLineEdit* edit_ = nullptr;
    QCheckBox* save_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    PasswordAnswer answer_;
};
