// The thumbnail walk: on the main window's thumbnail worker, one engine
// player opens each found time slot's first file in first-frame mode and
// writes its first picture into a bitmap in the per-user Temp folder. Slots
// of the page on show come first. The walk touches no widget and holds no
// lock: it reads a published list, which nobody changes, and keeps the
// pictures' paths apart from it. Each finished slot is handed to `finished`
// as a small record for the page to show on its own thread; the GUI thread
// stays free to answer a password prompt.
#pragma once

#include <QImage>
#include <QString>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "app/search/found_slot_list.h"
#include "app/search/record_file_entry.h"
#include "outside/zentho/include/avplay.h"
#include "media_source/zidero.h"
#include "tools/files/preview_caption.h"

class CThreadBase;

// One finished slot: its index, its picture path after the walk (the file
// may be missing: no grab, or a grab that wrote nothing) and its caption;
// a slot of the page on show whose picture the walk has just made also
// carries that picture, so that its cell need not read the file again.
struct PreviewEntryDone {
    int index = -1;
    QString picturePath;
    QImage picture;
    PreviewCaption caption;
};

struct ThumbnailWalkInput {
    // The slots; an entry whose thumbnail path names a file keeps it.
    FoundSlotList list;
    PlayOpenParam openParam{};
};

struct ThumbnailWalkResult {
    // Each entry's picture path after the walk, in list order: the one made,
    // else the entry's own (also for entries a stop left out).
    std::vector<std::string> pictures;
    // True when some slot did not open (a cancelled password included).
    bool failed = false;
};

// Walks every entry once, or until the worker's stop event is set (tested
// before each entry). `shownPage` (1-based) is read before each entry.
ThumbnailWalkResult RunThumbnailWalk(const ThumbnailWalkInput& input, CThreadBase& worker,
                                     const std::atomic<int>& shownPage,
                                     const std::function<void(PreviewEntryDone)>& finished);

// True for a path whose extension is ".wav" in any letter case: such a slot
// holds sound only and gets no picture.
bool IsSoundOnlyPath(const char* path);
