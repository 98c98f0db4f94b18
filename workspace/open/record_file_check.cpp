/*
 * Screens a path before it is opened; an empty one is tested first, as CheckRecordFileName refuses
 * it too and the box would appear.
 */
#include "workspace/open/record_file_check.h"

#include "app/language.h"
#include "ui/popups/app_message_box.h"
#include "workspace/open/open_steps.h"

bool AcceptRecordFileName(const QString& path) {
    if (path.isEmpty()) return false;
    if (CheckRecordFileName(path)) return true;
    AppMessageBox(CLanguage::GetString(10501), MB_OK);
    return false;
}
