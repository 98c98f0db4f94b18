// A self-contained search of one folder through the playback engine: checks
// the folder, collects the found time slots in start order and accepts the
// engine's events.
#pragma once

#include <vector>

#include "app/search/record_file_entry.h"
#include "outside/zentho/include/avplay.h"
#include "media_source/zidero.h"

class CSearch {
public:
    // An empty list; the open parameters are filled by the first search.
    CSearch();
    virtual ~CSearch();

    // 0 for a null or empty folder, or one that does not fit a 260-byte path
    // (logged), with the list left as it was. Otherwise the list is replaced
    // by the time slots the engine finds in the folder, and 1 (also when it
    // finds none).
    int Search(const wchar_t* folder);

    // The entries whose start lies in [start, end] (to the second, bounds
    // included), in their order, replace `output`: 1. 0 when `entries` is
    // empty, with `output` untouched.
    static int FilterByTime(const SYSTEMTIME& start, const SYSTEMTIME& end, const std::vector<RecordFileEntry>& entries,
                            std::vector<RecordFileEntry>& output);

    // In ascending start time; equal starts in the order they were found.
    const std::vector<RecordFileEntry>& Entries() const { return m_entries; }
    // What the folder check filled, for every later engine call on the same
    // recordings.
    const PlayOpenParam& OpenParam() const { return m_openParam; }

private:
    static void OnFileGroup(const ZIDERO_FILE_GROUP* group, void* user);
    static void OnEvent(const ZIDERO_EVENT_INFO* event, void* user);

    std::vector<RecordFileEntry> m_entries;
    PlayOpenParam m_openParam{};
};
