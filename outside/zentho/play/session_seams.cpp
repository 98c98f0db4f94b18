/*
 * Two setters pass their argument on as the default for later sessions; the other two look a
 * handle up and act on that session, answering 1 when the lookup finds none.
 */
#include "outside/zentho/play/session_seams.h"

#include "outside/zentho/play/playback_sessions.h"

namespace zentho {

void SetTimeSourceForNewSessions(std::shared_ptr<TimeSource> source) { SetNewSessionTimeSource(std::move(source)); }

void SetAudioOutputForNewSessions(std::shared_ptr<AudioOutput> output) {
    SetNewSessionAudioOutput(std::move(output));
}

int SetRenderEveryFrame(int handle, bool on) {
    const auto session = PlaybackSessions().Get(handle);
    if (!session) return 1;
    session->SetRenderEveryFrame(on);
    return 0;
}

int GetPipelineCounters(int handle, int channel, PipelineCounters* out) {
    const auto session = PlaybackSessions().Get(handle);
    // A null `out` is refused here, before the call below dereferences it.
    if (!session || !out) return 1;
    return session->Counters(channel, *out);
}

}  // namespace zentho
