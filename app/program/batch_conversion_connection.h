// The program's batch conversion: the wall's batch button opens a modal
// CDlgMultiConvert over every group the main window has found.
#pragma once

class CLumbraDlg;

// Sets the wall's showMultiConvert; the other hooks stay as they are.
void ConnectBatchConversionDialog(CLumbraDlg& mainWindow);
