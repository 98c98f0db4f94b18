// The thumbnail walk: on the main window's thumbnail worker, one engine
// player opens each found time slot's first file in first-frame mode and
// writes its first picture into a bitmap in the per-user Temp folder, whose
// path goes back into the slot's entry. Slots of the page on show come first.
// The walk touches no widget: each finished slot is handed to `finished` as
// a small record for the page to show on its own thread. The main window's
// list lock is held only to copy one entry and to write its path back, never
// across an open, a grab or a password prompt, so the GUI thread is free to
// answer the prompt; the entries stay in place because the main window stops
// the worker before it changes the list.
#pragma once

#include <QImage>
#include <QString>

#include <atomic>
#include <functional>
#include <vector>

#include "app/search/record_file_entry.h"
#include "outside/zentho/include/avplay.h"
#include "media_source/zidero.h"
#include "tools/files/preview_caption.h"

class CMutexLock;
class CThreadBase;

// One finished slot: its index, the picture path its entry now holds (the
// file may be missing: no grab, or a grab that wrote nothing) and its caption;
// a slot of the page on show whose picture the walk has just made also
// carries that picture, so that its cell need not read the file again.
struct PreviewEntryDone {
    int index = -1;
    QString picturePath;
    QImage picture;
    PreviewCaption caption;
};

struct ThumbnailWalkInput {
    // The main window's list; the walk writes only the entries' thumbnail path.
    std::vector<RecordFileEntry>* list = nullptr;
    // Guards the list's entries; null for none.
    CMutexLock* listLock = nullptr;
    PlayOpenParam openParam{};
};

// Walks every entry once, or until the worker's stop event is set (tested
// before each entry). `shownPage` (1-based) is read before each entry.
// Returns true when some slot did not open (a cancelled password included).
bool RunThumbnailWalk(const ThumbnailWalkInput& input, CThreadBase& worker, const std::atomic<int>& shownPage,
                      const std::function<void(PreviewEntryDone)>& finished);

// True for a path whose extension is ".wav" in any letter case: such a slot
// holds sound only and gets no picture.
bool IsSoundOnlyPath(const char* path);
