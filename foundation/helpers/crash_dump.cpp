/*
 * Hands installation to the core crash reporter, which never receives a null name.
 */
#include "foundation/helpers/crash_dump.h"

#include "platform/core/crash_reporter.h"

void InstallCrashDumpHandler(const char* name) {
    core::InstallCrashReporter(name != nullptr ? name : "Application");
}
