// The player's application object: brings the process-wide services up in a
// fixed order, settles settings, language and login, runs the main window
// modally and takes everything down again. While it lives it filters plain
// key presses program-wide (program_key_filter.h). GUI thread only.
//
//   state            event                       next
//   made             InitInstance                services up, login asked
//   login asked      refused / cancelled         ended (no main window)
//   login asked      accepted                    main window runs modally
//   window running   window closed               ended
//   ended            ExitInstance                released (logger last)
// Destroying the object releases the settings store.
#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <memory>

#include "workspace/window/main_window_port.h"

class CLumbraApp : public QObject {
public:
    // `programFile` is started again at exit when a restart was asked for.
    CLumbraApp(MainWindowFactory factory, QString programFile);
    ~CLumbraApp() override;

    // Start-up, the modal run of the main window and its end; always false.
    // `arguments` are the program's, argv[0] first.
    bool InitInstance(const QStringList& arguments = QCoreApplication::arguments());
    // Shutdown; returns the exit code (0).
    int ExitInstance();

    // The running main window, null outside its modal run.
    IMainWindow* MainWindow() const { return mainWindow_.get(); }
    // Text 10005, the caption of the system message boxes.
    const QString& AppName() const { return appName_; }

    void SetAppNameFromLanguage();
    void RelaunchIfRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SettleLanguage();
    bool LogIn();
    void RunMainWindow(const QString& startFile);

    MainWindowFactory factory_;
    QString programFile_;
    QString appName_;
    std::unique_ptr<IMainWindow> mainWindow_;
};

// The silent login's user: entry 1 of the recent users, "admin" when empty.
QString RecentLoginName();
