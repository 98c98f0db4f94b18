/*
 * Runs one walk at a time on its own thread. Start joins the previous run, stores the list and
 * number the thread will read, then launches it; Run grabs pictures, builds lanes and fills the
 * picker in that order, checking the stop event between steps. Results leave the thread only as
 * posted messages.
 */
#include "workspace/window/thumbnail_worker.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "workspace/window/picker_fill.h"
#include "workspace/base/player_messages.h"

namespace {

// The picker's copy of the list, each entry with the picture the walk gave it
// (the walk keeps paths that fit the entry's field).
std::vector<RecordFileEntry> WithPictures(const std::vector<RecordFileEntry>& list,
                                          const std::vector<std::string>& pictures) {
    std::vector<RecordFileEntry> entries = list;
    // Entries beyond the last picture keep the name they came with.
    const size_t common = std::min(entries.size(), pictures.size());
    for (size_t i = 0; i < common; ++i) {
        const std::string& path = pictures[i];
        const size_t length = std::min(path.size(), sizeof entries[i].name - 1);
        std::memcpy(entries[i].name, path.data(), length);
        // At least one byte is left to clear, so the path is always terminated and nothing of a
        // longer old name remains.
        std::memset(entries[i].name + length, 0, sizeof entries[i].name - length);
    }
    return entries;
}

}  // namespace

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

uint64_t ThumbnailWorker::Start(FoundSlotList list) {
    Stop();
    // A null list becomes a published empty one, so Run can dereference list_ unchecked. The swap
    // waits for the join above because the old thread reads the same members.
    list_ = list ? std::move(list) : PublishFoundSlots({});
    runId_ = ++lastId_;
    if (!thread_.Start(&ThumbnailWorker::ThreadProc, this)) return 0;
    currentId_ = runId_;
    return runId_;
}

void ThumbnailWorker::Stop() {
    // With the id at 0, a done message still queued from this run fails IsCurrent.
    currentId_ = 0;
    thread_.Stop(INFINITE);
}

DWORD ThumbnailWorker::ThreadProc(void* self) {
    static_cast<ThumbnailWorker*>(self)->Run();
    return 0;
}

void ThumbnailWorker::Run() {
    const core::Event* stop = thread_.GetStopEvent();
    const std::vector<std::string> pictures = filePanel_.Thumbnails().GrabPreviewsWorker(thread_);
    if (!stop->IsSet()) {
        telemetry_.Lanes().BuildSpans();
        PostAppMessage(filePanel_.FilePage().ChannelsTarget(), WM_PLAYER_CHANNELS_READY, 0, 0);
    }
    if (!stop->IsSet()) {
        PickerItems items = FillPicker(WithPictures(*list_, pictures), themeFolder_);
        if (!items.empty())
            PostAppMessage(videoPage_, WM_PLAYER_PICKER_READY, 0, 0, MakePayload<PickerItems>(std::move(items)));
    }
    // Posted after a stopped walk too; the run number lets the receiver tell it from the current
    // one.
    PostAppMessage(mainWindow_, WM_PLAYER_PREVIEWDONE, runId_, 0);
}

