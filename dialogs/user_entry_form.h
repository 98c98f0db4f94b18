// The three fields of a user entry (name, password, confirmation, each at
// most 16 characters) shared by the user popup and the password page, and
// the check they pass before a user is stored. GUI thread only.
#pragma once

#include <QWidget>

class QLineEdit;

class UserEntryForm : public QWidget {
public:
    explicit UserEntryForm(QWidget* parent = nullptr);

    // Change mode shows `name` in a disabled field.
    void SetChangeMode(bool change, const QString& name);

    QLineEdit* NameEdit() const { return name_; }
    QLineEdit* PasswordEdit() const { return password_; }
    QLineEdit* ConfirmationEdit() const { return confirmation_; }

    // Empty fields: message 20100; a different confirmation: 20107. Adding
    // refuses an existing name silently with the name selected, so that an
    // add never replaces a password. Then the store; true when it took the
    // user.
    bool StoreUser(bool adding);

private:
    QLineEdit* name_;
    QLineEdit* password_;
    QLineEdit* confirmation_;
};
