// The .264 reader's time base. Container times are milliseconds with the
// recorders' 10,000 ms preroll; time stamps are microseconds after it.
// Files written with another preroll read shifted by the difference.
#pragma once

#include <cstdint>

inline constexpr uint64_t kRecorderPrerollMs = 10000;

// T x 1000 - 10,000,000 µs, or 0 when that is not above 0.
uint64_t PtsFromContainerTime(uint64_t containerMs);
// (pts - firstPts) / 1000 + 10,000 ms; 10,000 for a pts before firstPts.
uint64_t ContainerSeekTime(uint64_t pts, uint64_t firstPts);
// The container's duration (preroll included) as the recorders count it:
// whole seconds, less 9 when above 9.
uint32_t RecordingDurationMs(int hours, int minutes, int seconds);
