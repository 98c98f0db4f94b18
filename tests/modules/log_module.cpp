// A test module built the way a media-source plug-in is: it links the helper
// library statically, so its logger is its own.
#include "foundation/helpers/log.h"
#include "platform/core/export.h"

// Names the module's logger after the module and returns its address.
CORVANE_EXTERN_C CORVANE_EXPORT void* LogModuleStart() {
    CLog* logger = CLog::GetInstance();
    logger->SetName(LOG_MODULE_NAME);
    return logger;
}

CORVANE_EXTERN_C CORVANE_EXPORT void LogModuleWrite(const char* text) {
    CLog::Write(CLog::GetInstance(), 2, "%s: %s", LOG_MODULE_NAME, text);
}

// Frees the logger before the host unloads the module.
CORVANE_EXTERN_C CORVANE_EXPORT void LogModuleStop() { CLog::DestroyInstance(); }
