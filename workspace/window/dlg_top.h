// The skinned strip across the top of the borderless main window: the logo,
// the three page buttons (file, video, log) with the settings button beside
// them, and the about, minimise, maximise/restore and close buttons at the
// right. Page buttons post WM_PLAYER_TOPBAR to the parent; the window
// buttons, dragging and double clicks act on the main window itself. The
// user-management, password and about commands arrive as WM_COMMAND.
// User-interface thread only.
#pragma once

#include <QWidget>

#include <functional>
#include <map>
#include <memory>

#include "foundation/cx_img.h"
#include "platform/gui/app_message.h"
#include "ui/layout/window_drag.h"

class CCxButton;

class CDlgTop : public QWidget, public MessageReceiver {
public:
    static constexpr int kSettings = 1187;
    static constexpr int kVideoPage = 1114;
    static constexpr int kFilePage = 1113;
    static constexpr int kMaxRestore = 1112;
    static constexpr int kMinimise = 1110;
    static constexpr int kClose = 1111;
    static constexpr int kLogPage = 1201;
    static constexpr int kAbout = 1238;
    // Commands of the system menu, which no window shows.
    static constexpr int kUserManagerCommand = 32786;
    static constexpr int kChangePasswordCommand = 32787;
    static constexpr int kAboutCommand = 32788;

    explicit CDlgTop(QWidget* parent = nullptr);
    ~CDlgTop() override;

    // The settings window's issue connects it; without it a click is only logged.
    void SetShowSettings(std::function<void()> showSettings) { showSettings_ = std::move(showSettings); }

    // Page 0, 1 or 2: that page's button checked, the other two not.
    void SelectPageButton(int page);
    void OnVideoPage();
    void OnFilePage();
    void OnLogPage();
    void OnMaxRestore();
    void OnMinimize();
    // Asks the main window to close (its questions follow).
    void OnClose();
    void OnSettings();
    void OnAbout();
    void OnUserManager();
    void OnChangePassword();

    CCxButton* Button(int id) const;
    // The program folder's "Theme/Logo/logo_ex.png".
    static QString LogoFile();
    // Reads the logo when the file exists; otherwise the bar has none.
    void LoadLogo(const QString& file);
    bool HasLogo() const { return logo_.IsValid(); }
    const QString& Title() const { return title_; }
    RECT SeparatorRect() const { return separatorRect_; }
    // A line about the player's state, in the free room between the settings
    // button and the about button; empty shows none.
    void SetStatusLine(const QString& line);
    const QString& StatusLine() const { return statusLine_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void InitButtons();
    void LayoutControls();
    // 1: the restore pair, 0: the maximise pair.
    void SetMaxButtonImages(int maximised);
    void PostPage(int buttonId);

    std::map<int, CCxButton*> buttons_;
    QString title_;
    QString statusLine_;
    RECT separatorRect_{0, 0, 0, 0};
    CCxImg logo_;
    CCxImg separator_;
    std::function<void()> showSettings_;
    // Drags the main window.
    WindowDrag drag_;
};
