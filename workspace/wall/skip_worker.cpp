#include "workspace/wall/skip_worker.h"

#include <utility>

namespace wall {

CSkipWorker::CSkipWorker(MessageTarget wall) : wall_(std::move(wall)) {}

CSkipWorker::~CSkipWorker() { Stop(kSkipStopWaitMs); }

int CSkipWorker::StartSkipping(int stepSeconds, LPARAM generation) {
    if (running_.load()) {
        return 0;
    }
    // CThreadBase refuses to start while it still holds an ended thread.
    Stop(kSkipStopWaitMs);
    stepSeconds_ = stepSeconds;
    generation_ = generation;
    running_.store(true);
    if (Start() == 0) {
        running_.store(false);
        return 0;
    }
    return 1;
}

DWORD CSkipWorker::Run() {
    if (stepSeconds_ > 0) {
        for (WPARAM k = 1; !GetStopEvent()->Wait(kSkipStepIntervalMs); ++k) {
            if (!PostAppMessage(wall_, WM_PLAYER_SKIP_STEP, k, generation_)) {
                break;
            }
        }
    }
    running_.store(false);
    return 0;
}

int64_t SkipTargetMs(const SkipRun& run, WPARAM k) {
    const int64_t distance = int64_t{run.stepSeconds} * 1000 * static_cast<int64_t>(k);
    return run.direction == SkipDirection::Forward ? run.startMs + distance : run.startMs - distance;
}

SkipMove SkipMoveAfter(int64_t positionMs, int64_t lowMs, int64_t highMs, int currentIndex, int slotCount) {
    if (positionMs == lowMs) {
        return currentIndex <= 0 ? SkipMove::End : SkipMove::OpenPrevious;
    }
    if (positionMs == highMs) {
        return currentIndex >= slotCount - 1 ? SkipMove::End : SkipMove::OpenNext;
    }
    return SkipMove::Continue;
}

}  // namespace wall
