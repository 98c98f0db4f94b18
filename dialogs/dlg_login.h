// The login window of the start-up: a frameless window on the theme's login
// picture with the recent users, a password field and OK / Cancel. It checks
// the pair against the user store; on success it makes the user current,
// keeps the name on top of the recent users and writes the login row.
// Results: IDOK or IDCANCEL. GUI thread only.
#pragma once

#include <QDialog>
#include <memory>

#include "ui/layout/window_drag.h"

class CCxTextButton;
class CImgBase;
class CMRUComboBox;
class QLabel;
class QLineEdit;

class CDlgLogin : public QDialog {
public:
    explicit CDlgLogin(QWidget* parent = nullptr);
    ~CDlgLogin() override;

    // The confirm command: the check, then IDOK or message 20100.
    void OnOK();

    CMRUComboBox* UserCombo() const { return users_; }
    QLineEdit* PasswordEdit() const { return password_; }
    // The file of the background picture; empty when neither exists.
    const QString& BackgroundPath() const { return backgroundPath_; }

    // "login_bg_ex.png" of `themeFolder` when present, else "login_bg.png".
    static QString ChooseBackground(const QString& themeFolder);

    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void LoadBackground();
    void PlaceControls();
    void SetInitialFocus();

    std::unique_ptr<CImgBase> background_;
    QString backgroundPath_;
    CCxTextButton* ok_ = nullptr;
    CCxTextButton* cancel_ = nullptr;
    CMRUComboBox* users_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLabel* userLabel_ = nullptr;
    QLabel* passwordLabel_ = nullptr;
    WindowDrag drag_;
};
