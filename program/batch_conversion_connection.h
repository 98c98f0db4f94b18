// The program's batch conversion: the wall's batch button opens a modal
// CDlgMultiConvert over every group the main window has found; the file
// list opens it over its selected rows, converting or combining.
#pragma once

#include <utility>
#include <vector>

#include "app/search/record_file_entry.h"
#include "media_source/zidero.h"
#include "tools/files/file_list_tools.h"

class CLumbraDlg;

// Sets the wall's showMultiConvert; the other hooks stay as they are.
void ConnectBatchConversionDialog(CLumbraDlg& mainWindow);

// The file list's batch commands: a modal dialog over `entries` (group key =
// the entry's index, entry), in combine mode when `combine`, with the main
// window set as the dialog's main window and giving the open parameters.
// Nothing opens without entries.
void RunFileListBatchDialog(CLumbraDlg& mainWindow, bool combine,
                            const std::vector<std::pair<int, RecordFileEntry>>& entries);
// Sets the file list's showMultiConvert to RunFileListBatchDialog; `tools`
// and the main window outlive each other's use.
void ConnectFileListConversion(FileListTools& tools, CLumbraDlg& mainWindow);
