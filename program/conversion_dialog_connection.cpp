#include "program/conversion_dialog_connection.h"

#include "app/search/record_file_entry.h"
#include "tools/convert/dlg_convert.h"
#include "ui/layout/window_placement.h"
#include "workspace/wall/dlg_video.h"
#include "workspace/window/lumbra_dlg.h"

CDlgConvert* ConnectConversionDialog(CLumbraDlg& mainWindow) {
    CDlgVideo& wall = mainWindow.Wall();
    auto* dialog = new CDlgConvert(&wall);
    dialog->Create();
    dialog->hide();
    dialog->SetMainWnd(&mainWindow, [&mainWindow] {
        PlayOpenParam param{};
        mainWindow.GetOpenParam(param);
        return param;
    });
    VideoWallTools& tools = wall.Tools();
    tools.showConvert = [dialog](const RecordFileEntry& entry) {
        // Centred where the wall stands now, not where it stood before the
        // main window was shown; a place the operator dragged it to is kept.
        if (!dialog->testAttribute(Qt::WA_Moved)) placement::CentreOnOwner(dialog);
        dialog->show();
        dialog->setWindowState(dialog->windowState() & ~Qt::WindowMinimized);
        dialog->raise();
        dialog->activateWindow();
        dialog->SetFile(entry);
    };
    tools.isConverting = [dialog] { return dialog->IsConverting(); };
    return dialog;
}
