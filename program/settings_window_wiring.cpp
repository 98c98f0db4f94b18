/*
 * Fills the hooks through which the top bar and the wall open their dialogs. Each call builds a
 * new dialog on the stack, runs it modally and, for the wall, reports OK as true or as a record.
 * The settings window reaches back through a SettingsCalls bundle of lambdas, which hold
 * references to the main window and the wall rather than copies.
 */
#include "program/settings_window_wiring.h"

#include <QMetaObject>

#include <cstring>
#include <string>
#include <vector>

#include "app/search/record_file_entry.h"
#include "dialogs/dlg_settings.h"
#include "dialogs/dlg_video_param.h"
#include "dialogs/dlg_file_relation.h"
#include "ui/layout/window_placement.h"
#include "ui/popups/message_box.h"
#include "workspace/window/dlg_top.h"
#include "workspace/wall/dlg_video.h"
#include "workspace/window/lumbra_dlg.h"
#include "workspace/base/player_messages.h"

namespace {

SettingsCalls MainWindowSettingsCalls(CLumbraDlg& mainWindow) {
    SettingsCalls calls;
    CDlgVideo& wall = mainWindow.Wall();
    // Index 0, 1 or 2 picks 1, 4 or 9 cells; every other index leaves the wall as it is.
    calls.setCells = [&wall](int index) {
        switch (index) {
        case 0: wall.SetSplit1(); break;
        case 1: wall.SetSplit4(); break;
        case 2: wall.SetSplit9(); break;
        default: break;
        }
    };
    // Closed from its own loop once the settings window has gone; with the
    // restart pending the main window asks nothing.
    calls.closeMainWindow = [&mainWindow] {
        QMetaObject::invokeMethod(&mainWindow, [&mainWindow] { mainWindow.close(); }, Qt::QueuedConnection);
    };
    // The dialog lists the extensions of what the main window has found,
    // from copies of each group's first path.
    calls.runFileAssociation = [&mainWindow] {
        CDlgFileRelation dialog(placement::CurrentOwner());
        dialog.SetRecordingPaths([&mainWindow] {
            std::vector<std::string> paths;
            for (const RecordFileEntry& entry : mainWindow.AllFileEntries()) {
                const char* first = entry.group.paths[0];
                // strnlen stops at the size of the array, so a path that fills it without a
                // closing null is still read within bounds.
                paths.emplace_back(first, strnlen(first, sizeof entry.group.paths[0]));
            }
            return paths;
        });
        dialog.DoModal();
    };
    return calls;
}

}  // namespace

void ConnectSettingsWindow(CLumbraDlg& mainWindow) {
    const auto showSettings = [&mainWindow]() -> bool {
        CDlgSettings settings(MainWindowSettingsCalls(mainWindow), &mainWindow);
        return settings.DoModal() == IDOK;
    };
    // The top bar's hook drops the result; the wall's hook below passes on whether OK was pressed.
    mainWindow.TopBar().SetShowSettings([showSettings] { showSettings(); });
    CDlgVideo& wall = mainWindow.Wall();
    wall.Tools().showSettings = showSettings;
    wall.Tools().showVideoParam = [&wall]() -> std::optional<VideoParamRecord> {
        CDlgVideoParam colour(&wall);
        // Set before the modal run, since the live changes are posted while the dialog is open.
        colour.SetNotifyWindow(wall.Target(), WM_PLAYER_APPLY_VIDEOPARAM);
        if (colour.DoModal() != IDOK) return std::nullopt;
        return colour.AcceptedRecord();
    };
}
