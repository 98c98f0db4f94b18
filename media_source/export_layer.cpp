/*
 * Writes the exports' log lines, at level 2: one for a traced call and one for a caught exception.
 */
#include "media_source/export_layer.h"

#include "foundation/helpers/log.h"
#include "media_source/seg_exception.h"

namespace zidero {

void LogExportCall(const char* name, const char* path) {
    if (path)
        CLog::Write(CLog::GetInstance(), 2, "%s %s", name, path);
    else
        CLog::Write(CLog::GetInstance(), 2, "%s", name);
}

void LogExportFailure(const char* name) {
    try {
        // Rethrows the exception being handled so that its type can be matched; with none in
        // flight, this would terminate the program.
        throw;
    } catch (const SegException& exception) {
        CLog::Write(CLog::GetInstance(), 2, "%s failed: %s  %s", name, exception.Message().c_str(),
                    exception.Detail().c_str());
        return;
    } catch (...) {
    }
    // The inner handler has ended, but the caller's is still active, so the original exception
    // remains the current one.
    if (const char* what = core::CaughtExceptionText())
        CLog::Write(CLog::GetInstance(), 2, "%s failed: %s", name, what);
    else
        CLog::Write(CLog::GetInstance(), 2, "%s failed with an unknown exception", name);
}

}  // namespace zidero
