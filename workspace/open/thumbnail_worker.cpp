/*
 * Prepares previews, telemetry spans and picker items one after another on a thread and posts a
 * message as parts become ready. The stop event is checked before the spans and again before the
 * picker, so a stopped run skips what is left of them.
 */
#include "workspace/open/thumbnail_worker.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "workspace/window/picker_fill.h"
#include "workspace/window/player_messages.h"

ThumbnailWorker::ThumbnailWorker(FilePanelViews& filePanel, TelemetryViews& telemetry, MessageTarget mainWindow,
                                 MessageTarget videoPage, QString themeFolder)
    : filePanel_(filePanel),
      telemetry_(telemetry),
      mainWindow_(std::move(mainWindow)),
      videoPage_(std::move(videoPage)),
      themeFolder_(std::move(themeFolder)) {}

ThumbnailWorker::~ThumbnailWorker() {
    Stop();
}

uint64_t ThumbnailWorker::Start(std::vector<RecordFileEntry> list, const std::vector<RecordFileEntry>* shown,
                                CMutexLock* shownLock) {
    Stop();
    list_ = std::move(list);
    // Only the pointers are kept, so the shown list and its lock must outlive the run.
    shown_ = shown;
    shownLock_ = shownLock;
    runId_ = ++lastId_;
    if (!thread_.Start(&ThumbnailWorker::ThreadProc, this)) return 0;
    currentId_ = runId_;
    return runId_;
}

void ThumbnailWorker::Stop() {
    currentId_ = 0;
    thread_.Stop(INFINITE);
}

DWORD ThumbnailWorker::ThreadProc(void* self) {
    static_cast<ThumbnailWorker*>(self)->Run();
    return 0;
}

void ThumbnailWorker::Run() {
    const core::Event* stop = thread_.GetStopEvent();
    filePanel_.GrabPreviewsWorker(thread_);
    if (!stop->IsSet()) {
        telemetry_.BuildSpans();
        PostAppMessage(filePanel_.ChannelsTarget(), WM_PLAYER_CHANNELS_READY, 0, 0);
    }
    if (!stop->IsSet()) {
        // The list was handed over before the previews were grabbed, so its name fields are
        // refreshed from the shown list before the picker is filled from it.
        TakeWalkedPictures();
        PickerItems items = FillPicker(list_, themeFolder_);
        if (!items.empty())
            PostAppMessage(videoPage_, WM_PLAYER_PICKER_READY, 0, 0, MakePayload<PickerItems>(std::move(items)));
    }
    // Posted after a stop as well; the run number tells the receiver which run has ended.
    PostAppMessage(mainWindow_, WM_PLAYER_PREVIEWDONE, runId_, 0);
}

// The owner changes the shown list only after stopping this worker, so the
// two lists still match entry for entry.
void ThumbnailWorker::TakeWalkedPictures() {
    if (shown_ == nullptr || shownLock_ == nullptr) return;
    CAutoLock lock(shownLock_);
    // The shorter list sets the bound: with 5 and 3 entries, the first 3 are copied.
    const size_t common = std::min(list_.size(), shown_->size());
    for (size_t i = 0; i < common; ++i)
        std::memcpy(list_[i].name, (*shown_)[i].name, sizeof list_[i].name);
}
