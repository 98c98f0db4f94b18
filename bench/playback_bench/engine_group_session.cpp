/*
 * Opens a group of channels through the AVPLAY interface and times playing and seeking by counting
 * the pictures that reach its sinks. The sinks report to one shared board, and the timed calls
 * compare its counts with those taken beforehand. Playback time comes from a manually advanced
 * clock, while durations are measured with the steady clock. The session is left idle after
 * opening and after a timed call, so that leftover work does not run into the next measurement.
 */
#include "bench/playback_bench/engine_group_session.h"

#include <chrono>
#include <stdexcept>
#include <string>

#include "outside/zentho/include/avplay.h"

namespace playbackbench {
namespace {

// A bound for a broken engine: no picture at all for this long.
constexpr std::chrono::milliseconds kStallLimit{20'000};

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

EngineGroupSession::EngineGroupSession(const BenchGroup& group, int channels, QSize sinkSize,
                                       zentho::ManualTimeSource& clock)
    : group_(group), channels_(channels), clock_(clock), board_(channels) {
    // The array is fixed at 16 views, so `channels` must not exceed 16. The views are plain
    // pointers; sinks_ keeps the objects alive.
    AvView views[16] = {};
    for (int position = 0; position < channels; ++position) {
        sinks_.push_back(std::make_unique<CountingSink>(board_, position, sinkSize));
        views[position] = sinks_.back().get();
    }
    const int opened = AVPLAY_OpenFile(&group.param, group.paths, group.channels, views, channels, nullptr, 0, 0,
                                       &handle_);
    if (opened != 0) throw std::runtime_error("AVPLAY_OpenFile gave " + std::to_string(opened));
    if (zentho::SetRenderEveryFrame(handle_, true) != 0 || !clock_.WaitUntilIdle())
        throw std::runtime_error("the session does not settle after opening");
}

EngineGroupSession::~EngineGroupSession() {
    // A handle of 0 means nothing was opened. The body runs before the members are destroyed, so
    // the sinks and the board still exist while the file closes.
    if (handle_ != 0) AVPLAY_CloseFile(handle_);
}

double EngineGroupSession::PlayEveryPicture() {
    const std::vector<int64_t> before = board_.Counts();
    std::vector<int64_t> lastPicture = before;
    // WaitEachAbove wants a count greater than the limit, hence the - 1: with 10 pictures before
    // and 100 frames, the limit is 109 and the wait ends at 110.
    for (int64_t& count : lastPicture) count += group_.frameCount - 1;
    const auto start = std::chrono::steady_clock::now();
    if (AVPLAY_Play(handle_) != 0) throw std::runtime_error("AVPLAY_Play failed");
    // Every picture is due at once and, rendered however late, none is
    // skipped: no pipeline ever waits for the clock.
    clock_.Advance(int64_t{group_.durationMs} * 1000);
    if (!board_.WaitEachAbove(lastPicture, kStallLimit))
        throw std::runtime_error("a channel stopped before its last picture");
    const double seconds = SecondsSince(start);
    if (!clock_.WaitUntilIdle()) throw std::runtime_error("the session does not settle at the end");
    return seconds;
}

double EngineGroupSession::SeekToPicture(int ms) {
    // Taken before the seek, so a picture presented while AVPLAY_SetPlayTime is still running
    // counts as well.
    const std::vector<int64_t> before = board_.Counts();
    const auto start = std::chrono::steady_clock::now();
    if (AVPLAY_SetPlayTime(handle_, ms) != 0) throw std::runtime_error("AVPLAY_SetPlayTime failed");
    if (!board_.WaitEachAbove(before, kStallLimit))
        throw std::runtime_error("a channel presented nothing after a seek to " + std::to_string(ms) + " ms");
    // Read before the idle wait: the result is the time until the slowest channel has shown one
    // new picture, not until the engine has finished its work.
    const double seconds = SecondsSince(start);
    if (!clock_.WaitUntilIdle()) throw std::runtime_error("the session does not settle after a seek");
    return seconds;
}

zentho::PipelineCounters EngineGroupSession::Totals() const {
    zentho::PipelineCounters totals;
    for (int position = 0; position < channels_; ++position) {
        zentho::PipelineCounters channel;
        // A channel whose counters cannot be read adds nothing to the sums.
        if (zentho::GetPipelineCounters(handle_, position, &channel) != 0) continue;
        totals.decoded += channel.decoded;
        totals.rendered += channel.rendered;
        totals.presented += channel.presented;
        totals.keyPacketsDecoded += channel.keyPacketsDecoded;
        totals.packetsDecoded += channel.packetsDecoded;
    }
    return totals;
}

}  // namespace playbackbench
