#include "outside/zentho/base/call_barrier.h"

#include "foundation/helpers/log.h"

namespace zentho {

namespace {

void WriteThrew(const char* subject, const char* call, const char* what) {
    if (subject)
        CLog::Write(CLog::GetInstance(), 2, "%s %s threw: %s", subject, call, what);
    else
        CLog::Write(CLog::GetInstance(), 2, "%s threw: %s", call, what);
}

}  // namespace

void LogCaughtException(const char* subject, const char* call) noexcept {
    try {
        const char* what = core::CaughtExceptionText();
        WriteThrew(subject, call, what != nullptr ? what : "an unknown exception");
    } catch (...) {
        // The log line itself failed; the caller still returns its failure value.
    }
}

}  // namespace zentho
