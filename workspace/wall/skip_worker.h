// Continuous skipping through a slot. The worker only keeps time: for a step
// above 0 it posts WM_PLAYER_SKIP_STEP to the wall every 40 ms, counting k
// from 1, until its stop event is set or the wall is gone; for a step of 0
// or less it ends at once. It never touches the player or a widget: the wall
// moves the player, the bars and the slot on the GUI thread (SkipTargetMs,
// SkipMoveAfter) and drops a step whose generation is no longer its own.
//
//   state    event                       next     done
//   idle     StartSkipping, step <= 0    ended    nothing posted
//   idle     StartSkipping, step > 0     running  a step (k, generation) every 40 ms
//   running  StartSkipping               running  refused
//   running  Stop(kSkipStopWaitMs)       idle     joined
//   running  the wall is gone            ended    nothing more posted
//   ended    StartSkipping               as idle  the ended thread joined first
//   ended    Stop(kSkipStopWaitMs)       idle     joined
#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/helpers/thread_base.h"
#include "platform/gui/app_message.h"

// A skip step: wParam k (1, 2, ...), lParam the generation the worker was
// started with.
constexpr UINT WM_PLAYER_SKIP_STEP = WM_USER + 4160;

namespace wall {

inline constexpr DWORD kSkipStepIntervalMs = 40;
inline constexpr DWORD kSkipStopWaitMs = 10;

class CSkipWorker : public CThreadBase {
public:
    explicit CSkipWorker(MessageTarget wall);
    // Stops a running worker first, so that it never outlives its fields.
    ~CSkipWorker() override;

    // 1 when a worker thread was started, 0 while one runs or when none can
    // be made. An ended one is joined first.
    int StartSkipping(int stepSeconds, LPARAM generation);
    // Between StartSkipping and the worker's end, whether stopped or not.
    bool IsRunning() const { return running_.load(); }

protected:
    DWORD Run() override;

private:
    const MessageTarget wall_;
    int stepSeconds_ = 0;
    LPARAM generation_ = 0;
    std::atomic<bool> running_{false};
};

enum class SkipDirection { Forward, Backward };

// One continuous skip as the wall keeps it. The start stays the position
// where it began, also after the skip has moved on to another slot.
struct SkipRun {
    SkipDirection direction = SkipDirection::Forward;
    int stepSeconds = 0;
    int64_t startMs = 0;
    LPARAM generation = 0;
};

// The position the k-th step asks the player for: the start plus (forward)
// or minus (backward) k steps.
int64_t SkipTargetMs(const SkipRun& run, WPARAM k);

enum class SkipMove {
    Continue,      // wait for the next step
    OpenPrevious,  // open the slot before, unplayed, and go on
    OpenNext,      // open the slot after, unplayed, and go on
    End,           // stop the worker
};

// What follows a step that left the player at `positionMs`, with the seek
// bar's range low..high, in slot `currentIndex` of `slotCount`: at the low
// end the slot before, or the end at slot 0; at the high end the slot after,
// or the end at the last slot.
SkipMove SkipMoveAfter(int64_t positionMs, int64_t lowMs, int64_t highMs, int currentIndex, int slotCount);

}  // namespace wall
