#include "app/program/batch_conversion_connection.h"

#include "tools/dlg_multi_convert.h"
#include "workspace/dlg_video.h"
#include "workspace/lumbra_dlg.h"

namespace {

// Runs the dialog over the groups, each keyed by its index in the main
// window's list. The dialog converts each group on its own: `combine` is
// handed over here once it offers a combined output.
void RunBatchDialog(CLumbraDlg& mainWindow, bool /*combine*/, const FileListTools::KeyedEntries& entries) {
    CDlgMultiConvert dialog(&mainWindow);
    for (const auto& [key, entry] : entries) dialog.AddFileEntry(key, entry);
    dialog.SetMainWnd(&mainWindow);
    dialog.SetOpenParamSource([&mainWindow] {
        PlayOpenParam param{};
        mainWindow.GetOpenParam(param);
        return param;
    });
    dialog.DoModal();
}

}  // namespace

void ConnectBatchConversionDialog(CLumbraDlg& mainWindow) {
    mainWindow.Wall().Tools().showMultiConvert = [&mainWindow](const std::vector<RecordFileEntry>& entries) {
        FileListTools::KeyedEntries keyed;
        keyed.reserve(entries.size());
        for (size_t i = 0; i < entries.size(); ++i) keyed.emplace_back(int(i), entries[i]);
        RunBatchDialog(mainWindow, false, keyed);
    };
}

void ConnectFileListConversion(FileListTools& tools, CLumbraDlg& mainWindow) {
    tools.showMultiConvert = [&mainWindow](bool combine, FileListTools::KeyedEntries entries) {
        RunBatchDialog(mainWindow, combine, entries);
    };
}
