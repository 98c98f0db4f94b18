/*
 * Holds the handle table and the replaceable time source for new sessions, each as one
 * process-wide object.
 */
#include "outside/zentho/playback_sessions.h"

#include <mutex>

namespace zentho {

namespace {

std::mutex g_sourceMutex;
std::shared_ptr<TimeSource> g_source;

}  // namespace

HandleTable<PlaybackSession>& PlaybackSessions() {
    static HandleTable<PlaybackSession> table;
    return table;
}

void CloseAllPlaybackSessions() {
    // RemoveAll finishes before the first Close, so the sessions are out of the table while their
    // threads are being joined.
    for (const auto& session : PlaybackSessions().RemoveAll()) session->Close();
}

std::shared_ptr<TimeSource> NewSessionTimeSource() {
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    return g_source ? g_source : SteadyTimeSource();
}

void SetNewSessionTimeSource(std::shared_ptr<TimeSource> source) {
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    g_source = std::move(source);
}

}  // namespace zentho
