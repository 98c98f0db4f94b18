// The wall's side of continuous skipping: the workers only keep time and
// post numbered steps; the wall moves the player and the slot on the GUI
// thread.
#include "workspace/wall/dlg_video.h"

#include <algorithm>

#include "ui/skin/static_progress.h"
#include "workspace/wall/dlg_ctrl_bar.h"

// The workers are used without a null test, so both must exist before this is called.
bool CDlgVideo::IsSkipWorkerRunning() const {
    return std::any_of(skipWorkers_.begin(), skipWorkers_.end(),
                       [](const auto& worker) { return worker->IsRunning(); });
}

void CDlgVideo::StopSkipWorkers() {
    ++skipRun_.generation;  // steps already posted are dropped
    for (auto& worker : skipWorkers_) worker->Stop(wall::kSkipStopWaitMs);
}

LPARAM CDlgVideo::BeginSkipRun(wall::SkipDirection direction, int stepSeconds) {
    skipRun_.direction = direction;
    skipRun_.stepSeconds = stepSeconds;
    // The start is fixed once for the run. Each step's target comes from the run and its number k,
    // not from where the step before landed.
    skipRun_.startMs = player_.GetPlayTime();
    return ++skipRun_.generation;
}

void CDlgVideo::StartSkipWorker(wall::SkipDirection direction) {
    // One run at a time, whichever its direction: a second start is ignored until the first has
    // ended.
    if (IsSkipWorkerRunning()) return;
    const int step = ctrlBar_->GetSkipStep();
    // The run is set up before the worker starts, so that its first step already finds the
    // matching generation.
    const LPARAM generation = BeginSkipRun(direction, step);
    skipWorkers_[direction == wall::SkipDirection::Forward ? 0 : 1]->StartSkipping(step, generation);
}

void CDlgVideo::OnSkipStep(WPARAM k, LPARAM generation) {
    if (generation != skipRun_.generation || !player_.IsOpen()) return;
    player_.SetPlayTime(int(wall::SkipTargetMs(skipRun_, k)));
    // The position is read back, and this value, not the target, is compared with the bar's range
    // to find the slot's ends.
    const int t = player_.GetPlayTime();
    ShowPosition(t);
    int low = 0;
    int high = 0;
    ctrlBar_->SeekBar()->GetRange(&low, &high);
    int next = currentIndex_;
    switch (wall::SkipMoveAfter(t, low, high, currentIndex_, int(fileList_->size()))) {
    case wall::SkipMove::Continue: return;
    case wall::SkipMove::End: StopSkipWorkers(); return;
    case wall::SkipMove::OpenPrevious: next = currentIndex_ - 1; break;
    case wall::SkipMove::OpenNext: next = currentIndex_ + 1; break;
    }
    currentIndex_ = next;
    // The neighbour opens without playing, and a failed open ends the run.
    if (OpenEntry((*fileList_)[size_t(next)].group, false) == 0) StopSkipWorkers();
}
