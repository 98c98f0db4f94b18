/*
 * Tracks which pipelines have work and wakes the waiting ones. A change made under the mutex is
 * followed by NewOrder, if pictures must come from another place, and then by WakeAll; a pipeline
 * with nothing due waits in Block and calls Leave when it ends. The time source's busy count moves
 * by one whenever a pipeline turns busy or stops being so.
 */
#include "outside/zentho/play/session_control.h"

namespace zentho {

bool KeyFramesOnlyAt(bool reverse, int rate) { return reverse || rate >= 3; }

bool SoundPlays(const PlayClock& clock) { return clock.Running() && !clock.Reverse() && clock.Rate() == 0; }

SessionControl::SessionControl(std::shared_ptr<TimeSource> source, int64_t durationUs, int pipelines)
    : clock(durationUs),
      end(pipelines),
      source_(std::move(source)),
      pipelines_(static_cast<size_t>(pipelines), PipelineState::Gone),
      wakes_(static_cast<size_t>(pipelines)) {}

// Runs after every pipeline has left; removing the listener waits for an
// advance that is telling it right now.
SessionControl::~SessionControl() {
    if (listening_) source_->RemoveListener(this);
}

void SessionControl::Begin() {
    if (pipelines_.empty()) return;
    for (PipelineState& state : pipelines_) state = PipelineState::Busy;
    source_->CountBusy(static_cast<int>(pipelines_.size()));
    source_->AddListener(this);
    listening_ = true;
}

void SessionControl::NewOrder() {
    order.generation += 1;
    // Position and direction are copied from the clock, so change the clock first.
    order.targetUs = clock.PositionUs(NowUs());
    order.reverse = clock.Reverse();
    order.keyFramesOnly = KeyFramesOnlyAt(clock.Reverse(), clock.Rate());
}

void SessionControl::WakeAll() {
    // Until this store, MayPresent still accepts the previous generation.
    presentable_.store(presenting && !closing ? order.generation : kNothingPresentable, std::memory_order_release);
    // A busy pipeline looks at everything again before it blocks.
    for (size_t index = 0; index < pipelines_.size(); ++index) {
        if (pipelines_[index] != PipelineState::Idle) continue;
        // Marked busy here and not by the woken thread, or the pipeline would count as idle
        // between the notify and that thread running.
        pipelines_[index] = PipelineState::Busy;
        source_->CountBusy(1);
        wakes_[index].notify_one();
    }
}

void SessionControl::Block(int index, std::unique_lock<std::mutex>& lock, int64_t deadlineUs) {
    PipelineState& state = pipelines_.at(static_cast<size_t>(index));
    if (state == PipelineState::Busy) {
        state = PipelineState::Idle;
        source_->CountBusy(-1);
    }
    source_->WaitUntil(lock, wakes_[static_cast<size_t>(index)], deadlineUs);
    // Woken by its deadline or spuriously rather than by WakeAll.
    if (state == PipelineState::Idle) {
        state = PipelineState::Busy;
        source_->CountBusy(1);
    }
}

void SessionControl::Leave(int index) {
    PipelineState& state = pipelines_.at(static_cast<size_t>(index));
    // An idle pipeline has already given its count back in Block.
    if (state == PipelineState::Busy) source_->CountBusy(-1);
    state = PipelineState::Gone;
}

void SessionControl::TimeMoved() {
    // Takes the mutex itself, so the caller must not hold it.
    std::lock_guard<std::mutex> lock(mutex);
    WakeAll();
}

}  // namespace zentho
