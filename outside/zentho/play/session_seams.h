// Inner seams of the playback sessions for tests and the benchmark. Reached
// through zentho_core only; libZentho.so never exports them.
#pragma once

#include <cstdint>
#include <memory>

#include "outside/zentho/play/audio_output.h"
#include "outside/zentho/play/time_source.h"

namespace zentho {

// The time source of sessions opened from now on; null: the steady clock.
void SetTimeSourceForNewSessions(std::shared_ptr<TimeSource> source);

// The sound output of sessions opened from now on; null: an SDL device.
void SetAudioOutputForNewSessions(std::shared_ptr<AudioOutput> output);

// Renders every picture however late it is (the benchmark). 0, 1 for an
// unknown handle.
int SetRenderEveryFrame(int handle, bool on);

struct PipelineCounters {
    int64_t decoded = 0;    // pictures out of the decoder
    int64_t rendered = 0;   // pictures scaled for the sink
    int64_t presented = 0;  // pictures handed to the sink
    int64_t keyPacketsDecoded = 0;
    int64_t packetsDecoded = 0;
};
// The counts of one channel pipeline since the open. 0, 1 for an unknown
// handle or channel.
int GetPipelineCounters(int handle, int channel, PipelineCounters* out);

}  // namespace zentho
