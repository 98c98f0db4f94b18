// The settings window: a System tab with the system page and a User tab with
// the password page and, for "admin", the user list. The pages are child
// widgets; Enter anywhere in the window runs the system page's OK while
// that page shows, Esc closes the window with IDCANCEL, and no page closes
// or hides itself. User-interface thread only.
#pragma once

#include <QRect>

#include "dialogs/settings_calls.h"
#include "ui/popups/dlg_popup_base.h"

class CCxButton;
class CConfigDlg;
class CDlgModifyPwd;
class CDlgUserMgr;
class QFrame;

// Where the window puts its parts, in pixels, for a client rectangle.
struct SettingsLayout {
    QRect systemTab, userTab, line, systemPage, passwordPage, userListPage;
    bool operator==(const SettingsLayout&) const = default;
};

class CDlgSettings : public CDlgPopupBase {
public:
    explicit CDlgSettings(SettingsCalls calls, QWidget* parent = nullptr);
    ~CDlgSettings() override;

    static SettingsLayout LayoutPages(const QRect& client);

    int OnCreateEx() override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnSizeEx(int width, int height) override;

    void OnTabSystem();
    void OnTabUser();

    CCxButton* SystemTab() const { return systemTab_; }
    CCxButton* UserTab() const { return userTab_; }
    CConfigDlg* SystemPage() const { return systemPage_; }
    CDlgModifyPwd* PasswordPage() const { return passwordPage_; }
    CDlgUserMgr* UserListPage() const { return userListPage_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetupPages();
    void ApplyLayout();
    void SelectTab(bool system);

    SettingsCalls calls_;
    CCxButton* systemTab_ = nullptr;
    CCxButton* userTab_ = nullptr;
    QFrame* line_ = nullptr;
    CConfigDlg* systemPage_ = nullptr;
    CDlgModifyPwd* passwordPage_ = nullptr;
    CDlgUserMgr* userListPage_ = nullptr;
    bool administrator_ = false;
};
