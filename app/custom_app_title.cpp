/*
 * Reads the window title from the file again on each call; nothing is cached.
 */
#include "app/custom_app_title.h"

#include "app/x_module_info.h"
#include "foundation/xlib/x_ini_file.h"

QString ReadCustomAppTitle() {
    const xIniFile file(xModuleInfo::Instance().GetFolder() + L"custom.def");
    return QString::fromStdWString(file.GetString(L"settings", L"app_title", L"TarvikPlayer"));
}
