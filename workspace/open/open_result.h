// What one open of a file or folder found: the time slots, the recorder
// logs' events, the days, the event rows and the engine's records of the
// check. The open worker fills one away from every widget and lock; the main
// window swaps it in whole on the GUI thread.
#pragma once

#include <vector>

#include "app/search/record_file_entry.h"
#include "outside/zentho/include/avplay.h"
#include "media_source/zidero.h"
#include "workspace/base/event_rows.h"
#include "workspace/base/found_slot_row.h"

struct OpenResult {
    std::vector<RecordFileEntry> allFiles;   // ascending start; equal starts in arrival order
    std::vector<FoundSlotRow> allFileRows;   // one per entry of allFiles, in its order
    std::vector<ZIDERO_EVENT_INFO> events;  // ascending time
    std::vector<ZIDERO_DAY_INFO> days;
    EventRowMap eventRows;
    PlayOpenParam openParam{};
    ZIDERO_TERMINAL_INFO terminalInfo{};
    ZIDERO_IO_NAME ioNameTable{};
    // The engine's check: 0 found; 2 protected and no password given fits;
    // 1 anything else (also a path refused before the check).
    int checkStatus = 1;
    // True when the check passed and the searches ran: the wall and the file
    // list then take the lists (an open that failed leaves them empty).
    bool searched = false;
};

// Where an open starts from: a full open (flag 1) from nothing; a day chosen
// in the calendar (flag 0) keeps the current days and event rows.
OpenResult OpenSeed(int flag, const OpenResult& current);
