// The main window's thumbnail worker: after an open has been shown it walks
// the thumbnails of the file page, builds the channel lanes and fills the
// slot picker on its own thread, then tells the main window it is done. It
// holds the published list it walks, so the list lives while it runs, and
// fills the picker from it with the pictures the walk gives back. It reaches
// the views only through
// the two calls the seams mark for it (GrabPreviewsWorker, BuildSpans); the
// picker's items travel as the payload of WM_PLAYER_PICKER_READY to the
// video page, which adds them on the GUI thread. Start and Stop belong to the
// owner's (GUI) thread.
//
// | state   | event       | next    | done                                           |
// |---------|-------------|---------|------------------------------------------------|
// | idle    | Start       | running | new run number, the walk on the thread         |
// | running | walk ends   | ended   | WM_PLAYER_PREVIEWDONE posted with the number   |
// | running | Stop        | idle    | stop event set, joined; the walk cuts short    |
// | ended   | Stop, Start | idle    | joined                                         |
#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <vector>

#include "app/search/found_slot_list.h"
#include "app/search/record_file_entry.h"
#include "foundation/helpers/thread_base.h"
#include "platform/gui/app_message.h"
#include "media_source/zidero.h"
#include "workspace/base/workspace_views.h"

class ThumbnailWorker {
public:
    // `mainWindow` gets WM_PLAYER_PREVIEWDONE, `videoPage` the picker's items;
    // placeholders take their picture from `themeFolder`.
    ThumbnailWorker(FilePanelViews& filePanel, TelemetryViews& telemetry, MessageTarget mainWindow,
                    MessageTarget videoPage, QString themeFolder);
    ~ThumbnailWorker();
    ThumbnailWorker(const ThumbnailWorker&) = delete;
    ThumbnailWorker& operator=(const ThumbnailWorker&) = delete;

    // Stops the previous walk, then walks `list`. Returns the run number, 0
    // when the thread could not start.
    uint64_t Start(FoundSlotList list);
    // Signals and waits without limit. No-op when idle.
    void Stop();

    uint64_t CurrentId() const { return currentId_.load(); }
    bool IsCurrent(WPARAM id) const { return id != 0 && id == currentId_.load(); }

private:
    static DWORD ThreadProc(void* self);
    void Run();

    FilePanelViews& filePanel_;
    TelemetryViews& telemetry_;
    MessageTarget mainWindow_;
    MessageTarget videoPage_;
    QString themeFolder_;
    CThreadBase thread_;
    std::atomic<uint64_t> currentId_{0};
    uint64_t lastId_ = 0;
    // The walk's list and number; written before the thread starts.
    FoundSlotList list_;
    uint64_t runId_ = 0;
};
