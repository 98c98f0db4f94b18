// The user list with add, change and delete. Only "admin" may use it: for
// anyone else the buttons are disabled and every action is refused, also
// when called directly. Rows 7, 8 and 80 carry the user's name; no password
// reaches a log. GUI thread only.
#pragma once

#include <QDialog>

class CCxTextButton;
class QTreeWidget;

class CDlgUserMgr : public QDialog {
public:
    explicit CDlgUserMgr(QWidget* parent = nullptr);

    // Fills the list and sets the buttons for the logged-in user.
    void OnInitDialog();
    void FillList();

    void OnAdd();
    void OnChange();
    void OnDelete();

    QTreeWidget* List() const { return list_; }
    CCxTextButton* AddButton() const { return add_; }
    CCxTextButton* ChangeButton() const { return change_; }
    CCxTextButton* DeleteButton() const { return delete_; }

private:
    // The selected user's name; empty (and message 20108) when none.
    QString SelectedUser() const;

    QTreeWidget* list_;
    CCxTextButton* add_;
    CCxTextButton* change_;
    CCxTextButton* delete_;
};
