/*
 * Measures playback as differences between running readings: MeasurePlayback lets the warm-up
 * pass, reads the clocks and counters, lets the measured span pass and subtracts.
 */
#include "bench/video_wall_bench/playback_window.h"

#include <time.h>

namespace wallbench {

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

PlaybackFigures MeasurePlayback(const std::function<void(std::chrono::milliseconds)>& pass,
                                const std::function<int64_t()>& presented, const std::function<int64_t()>& paints) {
    pass(kWarmUp);
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ProcessCpuSeconds();
    const int64_t presentedStart = presented();
    const int64_t paintsStart = paints();
    pass(kMeasured);
    PlaybackFigures figures;
    // The real elapsed time is used because a pass may overrun kMeasured, and rates divided by the
    // nominal span would come out too high.
    figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.cpuSeconds = ProcessCpuSeconds() - cpuStart;
    figures.presented = presented() - presentedStart;
    figures.paints = paints() - paintsStart;
    return figures;
}

}  // namespace wallbench
