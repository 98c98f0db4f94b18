// The process-wide table of playback handles and the time source new
// sessions take.
#pragma once

#include <memory>

#include "outside/zentho/play/audio_output.h"
#include "outside/zentho/play/playback_session.h"
#include "outside/zentho/play/time_source.h"
#include "platform/core/handle_table.h"

namespace zentho {

core::HandleTable<PlaybackSession>& PlaybackSessions();

// Closes every open session (joining its threads); the modules are unloaded
// only after this.
void CloseAllPlaybackSessions();

// The steady clock unless a test set another.
std::shared_ptr<TimeSource> NewSessionTimeSource();
void SetNewSessionTimeSource(std::shared_ptr<TimeSource> source);

// The output a session's sound goes to when switched on: the one a test set,
// else an SDL device, else (no driver or device; logged once) a null output
// running on `source`.
std::shared_ptr<AudioOutput> NewSessionAudioOutput(std::shared_ptr<TimeSource> source);
void SetNewSessionAudioOutput(std::shared_ptr<AudioOutput> output);
// Whether the last SDL device asked for could not be opened, so that sound
// went to a null output.
bool LastSoundFoundNoDevice();

}  // namespace zentho
