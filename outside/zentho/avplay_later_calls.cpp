// The calls whose engine parts come later: each answers its failure value and
// logs its name once, so no caller mistakes one for a success.
#include <mutex>
#include <set>
#include <string>

#include "foundation/helpers/log.h"
#include "outside/zentho/call_barrier.h"
#include "outside/zentho/include/avplay.h"

namespace {

// Answers `failure` on every call but logs only the first one for each name: two calls of the same
// function leave one log line and return the failure value twice.
int NotBuilt(const char* call, int failure) {
    return zentho::Guarded(nullptr, call, failure, [&] {
        // Shared by all the callers, which may be on different threads; it guards the set of
        // names, which lasts as long as the process.
        static std::mutex mutex;
        static std::set<std::string> logged;
        std::lock_guard<std::mutex> lock(mutex);
        if (logged.insert(call).second) CLog::Write(CLog::GetInstance(), 2, "%s is not available yet", call);
        return failure;
    });
}

// For the calls that return a status, where failure is 1.
int Status(const char* call) { return NotBuilt(call, 1); }

}  // namespace


int AVPLAY_NewMultiCombine(void) { return NotBuilt("AVPLAY_NewMultiCombine", 0); }
int AVPLAY_OpenMultiCombine(int, const PlayOpenParam*, const char[16][260], const int[16], int, const ZIDERO_KEY*,
                            int) {
    return Status("AVPLAY_OpenMultiCombine");
}
int AVPLAY_SetCombineMultiCallBack(int, void*, AVPLAY_PROGRESS_CALLBACK) {
    return Status("AVPLAY_SetCombineMultiCallBack");
}
int AVPLAY_StartMultiCombine(int, const char[16][260]) { return Status("AVPLAY_StartMultiCombine"); }
int AVPLAY_StopMultiCombine(int) { return Status("AVPLAY_StopMultiCombine"); }
int AVPLAY_CloseMultiCombine(int) { return Status("AVPLAY_CloseMultiCombine"); }

// Returns a handle, so its failure value is 0.
int AVPLAY_NewMultiConvert(void) { return NotBuilt("AVPLAY_NewMultiConvert", 0); }
// The size arrays are left unwritten, so a caller must not read them after the failure.
int AVPLAY_OpenMultiConvert(int, const PlayOpenParam*, const char[16][260], const int[16], int, int, int,
                            const ZIDERO_KEY*, int, int[16], int[16], int, int) {
    return Status("AVPLAY_OpenMultiConvert");
}
// The callback is not kept and so is never called.
int AVPLAY_SetConvertMultiCallBack(int, void*, AVPLAY_PROGRESS_CALLBACK) {
    return Status("AVPLAY_SetConvertMultiCallBack");
}
int AVPLAY_SetMultiConvertUserName(int, const char*) { return Status("AVPLAY_SetMultiConvertUserName"); }
int AVPLAY_StartMultiConvert(int, const char*) { return Status("AVPLAY_StartMultiConvert"); }
int AVPLAY_StopMultiConvert(int) { return Status("AVPLAY_StopMultiConvert"); }
// Closing fails as well: no handle was ever given out, so there is nothing to release.
int AVPLAY_CloseMultiConvert(int) { return Status("AVPLAY_CloseMultiConvert"); }
