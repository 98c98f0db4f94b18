// The program's batch conversion: the wall's batch button opens a modal
// CDlgMultiConvert over every group the main window has found; the file
// list's convert and combine commands open it over the selected groups.
#pragma once

#include "tools/file_list_tools.h"

class CLumbraDlg;

// Sets the wall's showMultiConvert; the other hooks stay as they are.
void ConnectBatchConversionDialog(CLumbraDlg& mainWindow);
// Sets the file list's showMultiConvert; `tools` and the main window outlive
// each other's use.
void ConnectFileListConversion(FileListTools& tools, CLumbraDlg& mainWindow);
