// The conversion dialogs show and edit a recording's range in whole seconds,
// its end being the start plus the whole seconds of its length. An end at
// that shown end stands for the recording's end: the engine is given the
// recording's exact length there, so the pictures of a last part-second are
// converted too. Qt-free.
#pragma once

#include <cstdint>

// Milliseconds from the recording's start to its end as the dialogs show it.
int ShownRecordingEndMs(uint32_t durationMs);

// The end handed to the engine for a range ending `endMs` (whole seconds)
// after the recording's start: its length `durationMs` when `endMs` is the
// shown end, else `endMs`.
int EngineRangeEndMs(int endMs, uint32_t durationMs);
