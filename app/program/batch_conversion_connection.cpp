#include "app/program/batch_conversion_connection.h"

#include "tools/dlg_multi_convert.h"
#include "workspace/dlg_video.h"
#include "workspace/lumbra_dlg.h"

void ConnectBatchConversionDialog(CLumbraDlg& mainWindow) {
    mainWindow.Wall().Tools().showMultiConvert = [&mainWindow](const std::vector<RecordFileEntry>& entries) {
        CDlgMultiConvert dialog(&mainWindow);
        // The group keys are the indexes in the main window's list.
        for (size_t i = 0; i < entries.size(); ++i) dialog.AddFileEntry(int(i), entries[i]);
        dialog.SetOpenParamSource([&mainWindow] {
            PlayOpenParam param{};
            mainWindow.GetOpenParam(param);
            return param;
        });
        dialog.DoModal();
    };
}
