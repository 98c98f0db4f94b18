// The player program: the crash handler first, then the application and the
// process-wide managers in a fixed order, then the application object's
// start-up and shutdown.
#include <QApplication>
#include <clocale>

#include "app/alarm_type_mgr.h"
#include "app/program/lumbra_app.h"
#include "app/program/settings_window_wiring.h"
#include "app/record_alarm_lang_mgr.h"
#include "app/record_color_mgr.h"
#include "app/user_mgr.h"
#include "app/x_module_info.h"
#include "foundation/helpers/crash_dump.h"
#include "ui/global_font.h"
#include "ui/path_manager.h"
#include "workspace/lumbra_dlg.h"
#include "workspace/workspace_views.h"

int main(int argc, char** argv) {
    InstallCrashDumpHandler("Player");
    QApplication application(argc, argv);
    // Numbers in files never follow the user's locale.
    std::setlocale(LC_NUMERIC, "C");

    // Every manager exists before the start-up; they go at process exit,
    // after the application object.
    CRecordAlarmLangMgr::Instance();
    CUserMgr::Instance();
    CGlobalFont::Instance();
    CPathManager::Instance();
    CRecordColorMgr::Instance();
    CAlarmTypeMgr::Instance();

    int exitCode = 0;
    {
        // The views of later layers join here; until then the bases stand in.
        FilePanelViews filePanel;
        TelemetryViews telemetry;
        const MainWindowFactory mainWindow = [&]() -> std::unique_ptr<IMainWindow> {
            auto window = std::make_unique<CLumbraDlg>(filePanel, telemetry);
            ConnectSettingsWindow(*window);
            return window;
        };
        CLumbraApp app(mainWindow, QString::fromStdWString(xModuleInfo::Instance().GetFilePathW()));
        app.InitInstance();
        exitCode = app.ExitInstance();
        // A font must not outlive the application.
        CGlobalFont::ReleaseFont();
    }
    return exitCode;
}
