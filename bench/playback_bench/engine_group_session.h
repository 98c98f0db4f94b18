// One playback handle of the engine over the first channels of the bench
// group, drawing into counting sinks under the manual clock that every
// session the benchmark opens shares.
#pragma once

#include <QSize>

#include <memory>
#include <vector>

#include "bench/playback_bench_group/bench_group.h"
#include "bench/playback_bench_group/counting_sink.h"
#include "outside/zentho/play/session_seams.h"
#include "outside/zentho/play/time_source.h"

namespace playbackbench {

class EngineGroupSession {
public:
    // Opens the first `channels` channels (mode 0, every picture rendered
    // however late) and waits until each pipeline has decoded its first
    // picture. Throws std::runtime_error when the engine does not open them.
    EngineGroupSession(const BenchGroup& group, int channels, QSize sinkSize, zentho::ManualTimeSource& clock);
    ~EngineGroupSession();  // AVPLAY_CloseFile
    EngineGroupSession(const EngineGroupSession&) = delete;
    EngineGroupSession& operator=(const EngineGroupSession&) = delete;

    // Plays from 0 with the clock put at the end at once; seconds from
    // AVPLAY_Play until every channel has presented every picture. Throws
    // std::runtime_error when the pictures stop coming first.
    double PlayEveryPicture();
    // Seconds from AVPLAY_SetPlayTime(ms) until every channel has presented
    // a picture; returns with every pipeline idle again. Throws
    // std::runtime_error when a channel presents none.
    double SeekToPicture(int ms);

    // The pipelines' counts summed over the channels.
    zentho::PipelineCounters Totals() const;

private:
    const BenchGroup& group_;
    const int channels_;
    zentho::ManualTimeSource& clock_;
    PresentBoard board_;
    std::vector<std::unique_ptr<CountingSink>> sinks_;
    int handle_ = 0;
};

}  // namespace playbackbench
