// What the commands of a playback session and its channel pipelines share,
// under one lock: the clock, the seek order, whether pictures may be shown,
// the callbacks and the end detector; and the waking of the pipelines, with
// the idle accounting that ManualTimeSource::WaitUntilIdle reads. A pipeline
// is busy from the moment a command or a move of time may give it work until
// it blocks again with nothing due. Each pipeline blocks on a condition of
// its own and is woken only while it waits; whether a picture taken under an
// order may still be shown is published without the lock, so that a
// pipeline's present does not contend with the others for it.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "outside/zentho/include/avplay.h"
#include "outside/zentho/play/audio_pipeline.h"
#include "outside/zentho/play/end_detector.h"
#include "outside/zentho/media/picture_adjustments.h"
#include "outside/zentho/play/play_clock.h"
#include "outside/zentho/play/time_source.h"

namespace zentho {

struct SessionCallbacks {
    AVPLAY_DISPLAY_CALLBACK display = nullptr;
    void* displayContext = nullptr;
    AVPLAY_DATA_CALLBACK data = nullptr;
    void* dataContext = nullptr;
    AVPLAY_END_CALLBACK end = nullptr;
    void* endContext = nullptr;
};

// Where the pipelines are to stand: a seek target, the direction and whether
// only key frames are decoded. Each new order counts the generation up.
struct PlayOrder {
    uint64_t generation = 0;
    int64_t targetUs = 0;
    bool reverse = false;
    bool keyFramesOnly = false;
};

class SessionControl final : public TimeListener {
public:
    SessionControl(std::shared_ptr<TimeSource> source, int64_t durationUs, int pipelines);
    ~SessionControl() override;
    SessionControl(const SessionControl&) = delete;
    SessionControl& operator=(const SessionControl&) = delete;

    int64_t NowUs() const { return source_->NowUs(); }
    // The pipelines are about to start: each is busy, and moves of time wake them.
    void Begin();

    std::mutex mutex;

    // Guarded by `mutex`.
    PlayClock clock;
    EndDetector end;
    SessionCallbacks callbacks;
    PlayOrder order;
    int handle = 0;              // for the data callback
    bool presenting = false;     // pictures may be shown: set by the first command
    bool closing = false;
    bool renderEveryFrame = false;
    uint64_t redraw = 0;         // counts up to have the last pictures rendered again
    AudioPipeline* audio = nullptr;  // the session's; set before the pipelines start
    // By position; a new value per change, shown again at once when not running.
    std::array<std::shared_ptr<const PictureAdjustments>, 16> adjustments;

    // A new order at the clock's position (lock held).
    void NewOrder();
    // Every pipeline turns busy; those waiting wake (lock held). Call after
    // each change.
    void WakeAll();
    // Whether a picture taken under order `generation` may be shown now:
    // pictures are being shown, the session is not closing and no newer
    // order came. Without the lock.
    bool MayPresent(uint64_t generation) const { return presentable_.load(std::memory_order_acquire) == generation; }
    // Pipeline `index` has nothing due: it turns idle and waits until woken
    // or the deadline (lock held through `lock`).
    void Block(int index, std::unique_lock<std::mutex>& lock, int64_t deadlineUs);
    // Pipeline `index` has ended (lock held).
    void Leave(int index);

    void TimeMoved() override;

private:
    enum class PipelineState { Busy, Idle, Gone };

    static constexpr uint64_t kNothingPresentable = UINT64_MAX;

    std::shared_ptr<TimeSource> source_;
    std::vector<PipelineState> pipelines_;
    std::vector<std::condition_variable> wakes_;  // by pipeline
    // The order whose pictures may be shown; kNothingPresentable while none.
    // Written under the lock by WakeAll.
    std::atomic<uint64_t> presentable_{kNothingPresentable};
    bool listening_ = false;
};

// Sound plays forward at factor 1 while the clock runs (lock held).
bool SoundPlays(const PlayClock& clock);

// Only key frames are decoded in reverse and at factors of 8 and more.
bool KeyFramesOnlyAt(bool reverse, int rate);

}  // namespace zentho
