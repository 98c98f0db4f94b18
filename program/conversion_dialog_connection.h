// The program's single conversion dialog: made once as the wall's child,
// it fills only the wall's conversion hooks and goes with the wall.
#pragma once

class CLumbraDlg;
class CDlgConvert;

// Makes the dialog (hidden, centred on the wall) and sets the wall's
// showConvert and isConverting; the other hooks stay as they are.
CDlgConvert* ConnectConversionDialog(CLumbraDlg& mainWindow);
