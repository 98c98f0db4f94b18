// The process-wide table of playback handles and the time source new
// sessions take.
#pragma once

#include <memory>

#include "outside/zentho/handle_table.h"
#include "outside/zentho/playback_session.h"
#include "outside/zentho/time_source.h"

namespace zentho {

HandleTable<PlaybackSession>& PlaybackSessions();

// Closes every open session (joining its threads); the modules are unloaded
// only after this.
void CloseAllPlaybackSessions();

// The steady clock unless a test set another.
std::shared_ptr<TimeSource> NewSessionTimeSource();
void SetNewSessionTimeSource(std::shared_ptr<TimeSource> source);

}  // namespace zentho
