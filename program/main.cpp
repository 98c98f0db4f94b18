// The player program: the crash handler first, then the application and the
// process-wide managers in a fixed order, then the application object's
// start-up and shutdown.
#include <QApplication>
#include <clocale>

#include "app/alarm_type_mgr.h"
#include "app/record_alarm_lang_mgr.h"
#include "app/record_color_mgr.h"
#include "app/user_mgr.h"
#include "app/x_module_info.h"
#include "foundation/helpers/crash_dump.h"
#include "program/batch_conversion_connection.h"
#include "program/conversion_dialog_connection.h"
#include "program/lumbra_app.h"
#include "program/settings_window_wiring.h"
#include "tools/files/player_file_panel_views.h"
#include "tools/report/run_report_page.h"
#include "ui/skin/global_font.h"
#include "ui/skin/path_manager.h"
#include "ui/layout/window_placement.h"
#include "views/player_telemetry_views.h"
#include "workspace/window/dlg_panel_video.h"
#include "workspace/wall/dlg_video.h"
#include "workspace/window/lumbra_dlg.h"
#include "workspace/base/workspace_views.h"

int main(int argc, char** argv) {
    InstallCrashDumpHandler("Player");
    QApplication application(argc, argv);
    // Numbers in files never follow the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    // Every window shown from here on opens on the screen, above its owner.
    placement::InstallWindowKeeper();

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
        PlayerFilePanelViews filePanel;
        PlayerTelemetryViews telemetry;
        const MainWindowFactory mainWindow = [&]() -> std::unique_ptr<IMainWindow> {
            auto window = std::make_unique<CLumbraDlg>(filePanel, telemetry);
            telemetry.SetCalendars(filePanel.RecordDaysCalendar(), filePanel.SelectionCalendar());
            ConnectSettingsWindow(*window);
            ConnectConversionDialog(*window);
            ConnectBatchConversionDialog(*window);
            ConnectFileListConversion(filePanel.Tools(), *window);
            ConnectReportPage(window->VideoPage().Wall().Tools(), window.get());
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
