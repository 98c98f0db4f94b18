// The display library's C interface, as the player calls it around the
// playback engine: set-up and draw handles whose settings are only kept.
//
// Statuses: 0 success, 1 an unknown handle or a bad argument. Every call is
// thread-safe and catches everything. Handles are positive ints, counted up
// and never reused.
#pragma once

#include "platform/core/export.h"

extern "C" {

// Global set-up; nothing heavy. 0.
CORVANE_EXPORT int AVSHOW_Initialize(void);
// Forgets every draw handle. 0.
CORVANE_EXPORT int AVSHOW_UnInitialize(void);
// A new draw handle in *handle.
CORVANE_EXPORT int AVSHOW_DWOpenDraw(int* handle);
// Keeps the repaint interval in ms and the queue depth of a draw handle.
CORVANE_EXPORT int AVSHOW_DWInitDraw(int handle, int repaintIntervalMs, int queueDepth);
CORVANE_EXPORT int AVSHOW_DWCloseDraw(int handle);

}  // extern "C"
