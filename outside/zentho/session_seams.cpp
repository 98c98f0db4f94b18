/*
 * Stores the shared time source under a mutex, so that threads setting it take turns; the other
 * two functions ignore their arguments and return 1.
 */
#include "outside/zentho/session_seams.h"

#include <mutex>

namespace zentho {

namespace {

std::mutex g_sourceMutex;
std::shared_ptr<TimeSource> g_source;

}  // namespace

void SetTimeSourceForNewSessions(std::shared_ptr<TimeSource> source) {
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    g_source = std::move(source);
}

int SetRenderEveryFrame(int, bool) { return 1; }

int GetPipelineCounters(int, int, PipelineCounters*) { return 1; }

}  // namespace zentho
