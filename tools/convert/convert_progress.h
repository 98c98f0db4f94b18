// What the conversion's engine callback shares with the dialog: the
// dialog's message target and the number of the run, so that a message of
// an earlier run that is still queued is dropped. The engine thread reads
// it; the dialog writes the run only while no conversion handle is open.
#pragma once

#include <atomic>

#include "platform/gui/app_message.h"

constexpr UINT WM_PLAYER_CONVERT_PROGRESS = WM_USER + 4096;

struct ConvertProgressContext {
    MessageTarget target;
    std::atomic<int> run{0};
};

// The engine callback: posts WM_PLAYER_CONVERT_PROGRESS (state, value)
// with the run number as the message's record. `context` is a
// ConvertProgressContext.
void PostConvertProgress(int state, int value, void* context);

// The bar's position for an engine position `valueMs` from the recording
// start: the share of the range [startOffset, startOffset + duration]
// seconds, truncated and held to 0..100; 0 for a range of no length.
int ConvertProgressPosition(int valueMs, int startOffset, int duration);
