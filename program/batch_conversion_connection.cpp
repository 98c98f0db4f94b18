/*
 * Connects the batch buttons of the wall and the file list to one modal conversion dialog. Both
 * routes end in RunBatchDialog, which sets the dialog up completely before DoModal; they differ in
 * combine mode, in the keys and in whether the main window is set.
 */
#include "program/batch_conversion_connection.h"

#include "tools/convert/dlg_multi_convert.h"
#include "workspace/wall/dlg_video.h"
#include "workspace/window/lumbra_dlg.h"

namespace {

void RunBatchDialog(CLumbraDlg& mainWindow, bool combine, bool withMainWindow,
                    const std::vector<std::pair<int, RecordFileEntry>>& entries) {
    CDlgMultiConvert dialog(&mainWindow);
    dialog.SetCombineMode(combine);
    if (withMainWindow) dialog.SetMainWnd(&mainWindow);
    for (const auto& [key, entry] : entries) dialog.AddFileEntry(key, entry);
    // Captures the main window by reference and asks it on each call, so the dialog gets the
    // parameters current at that moment.
    dialog.SetOpenParamSource([&mainWindow] {
        PlayOpenParam param{};
        mainWindow.GetOpenParam(param);
        return param;
    });
    dialog.DoModal();
}

}  // namespace

void ConnectBatchConversionDialog(CLumbraDlg& mainWindow) {
    // The stored hook keeps a reference, so the main window must live as long as the hook can be
    // called.
    mainWindow.Wall().Tools().showMultiConvert = [&mainWindow](const std::vector<RecordFileEntry>& entries) {
        // The group keys are the indexes in the main window's list.
        std::vector<std::pair<int, RecordFileEntry>> keyed;
        // Keys follow list order from 0: three entries get 0, 1 and 2.
        for (size_t i = 0; i < entries.size(); ++i) keyed.emplace_back(int(i), entries[i]);
        RunBatchDialog(mainWindow, false, false, keyed);
    };
}

void RunFileListBatchDialog(CLumbraDlg& mainWindow, bool combine,
                            const std::vector<std::pair<int, RecordFileEntry>>& entries) {
    if (entries.empty()) return;  // an empty file list opens nothing
    RunBatchDialog(mainWindow, combine, true, entries);
}

void ConnectFileListConversion(FileListTools& tools, CLumbraDlg& mainWindow) {
    tools.showMultiConvert = [&mainWindow](bool combine, FileListTools::KeyedEntries entries) {
        RunFileListBatchDialog(mainWindow, combine, entries);
    };
}
