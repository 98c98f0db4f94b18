// One measured stretch of playback at real-time pace: a warm-up, then a
// span on the steady clock over which the process's CPU time, the pictures
// the engine presented and, for the wall, the paints of its cells are
// counted.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace wallbench {

inline constexpr std::chrono::milliseconds kWarmUp{1000};
inline constexpr std::chrono::milliseconds kMeasured{10'000};

struct PlaybackFigures {
    double seconds = 0;     // steady clock
    double cpuSeconds = 0;  // every thread of the process
    int64_t presented = 0;  // over all channels
    int64_t paints = 0;     // over all cells; 0 without a wall
};

// CPU seconds of the whole process (CLOCK_PROCESS_CPUTIME_ID).
double ProcessCpuSeconds();

// `pass(d)` lets d go by: a sleep for the engine alone, the event loop for
// the wall. `presented` and `paints` read running totals.
PlaybackFigures MeasurePlayback(const std::function<void(std::chrono::milliseconds)>& pass,
                                const std::function<int64_t()>& presented, const std::function<int64_t()>& paints);

}  // namespace wallbench
