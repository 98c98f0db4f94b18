/*
 * Passes a given name to the shared logger; null changes nothing.
 */
#include "plugins/krv/krv_logger_name.h"

#include "foundation/helpers/log.h"

void SetKrvLoggerName(const char* name) {
    if (name != nullptr) CLog::GetInstance()->SetName(name);
}
