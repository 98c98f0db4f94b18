/*
 * Finds and ends processes, reads the uptime and tests whether an interval has passed. The system
 * work is left to the core layer; both elapsed tests end in HasElapsed64, and nothing is kept
 * between calls.
 */
#include "foundation/xlib/process_and_uptime.h"

#include "foundation/xlib/path_functions.h"
#include "foundation/xlib/string_functions.h"
#include "platform/core/clock.h"
#include "platform/core/process.h"
#include "platform/core/round_half_away.h"

bool FindProcessByName(const std::wstring& name, DWORD& processId) {
    // For "C:\Apps\Tool.EXE" the two names compared are "tool.exe" and "tool".
    const std::wstring withExtension = ToLowerW(GetFileNamePartW(name));
    const std::wstring withoutExtension = ChangeExtensionW(withExtension, L"");
    const auto processes = core::EnumProcesses();
    if (!processes) return false;
    for (const core::ProcessEntry& process : *processes) {
        const std::wstring exeName = ToLowerW(FromUtf8(process.exeName));
        if (exeName == withExtension || exeName == withoutExtension) {
            processId = static_cast<DWORD>(process.pid);
            return true;
        }
    }
    return false;
}

bool KillProcess(DWORD processId) {
    xEnableDebugPrivilege();
    return core::KillProcess(static_cast<pid_t>(processId));
}

bool xEnableDebugPrivilege() { return false; }

uint64_t GetUptimeMs() { return core::UptimeMs(); }

bool HasElapsed(uint64_t start, uint32_t interval) {
    return HasElapsed64(start, static_cast<int64_t>(interval));
}

bool HasElapsed64(uint64_t start, int64_t interval) {
    // The unsigned difference is read as signed: start 1000 at uptime 400 gives -600, and the test
    // against 0 then refuses it even for a negative interval.
    const int64_t elapsed = static_cast<int64_t>(GetUptimeMs() - start);
    return elapsed >= 0 && elapsed >= interval;
}

double xRoundHalfAway(double x) { return core::RoundHalfAway(x); }
