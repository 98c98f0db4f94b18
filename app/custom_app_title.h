// The program's window title as the administrator's customisation names it:
// [settings] app_title of the program folder's "custom.def". The login
// window and the main window both read it.
#pragma once

#include <QString>

// "TarvikPlayer" when the file or the key is missing.
QString ReadCustomAppTitle();
