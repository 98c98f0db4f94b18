/*
 * Runs one folder through the playback engine and gathers the slots it reports. Search converts
 * the path, has the folder check fill m_openParam, then starts the file and event searches with
 * it, passing `this` as the user pointer. OnFileGroup casts that pointer back and inserts the
 * group in start order.
 */
#include "app/search/search.h"

#include <utility>

#include "app/search/record_copy.h"
#include "app/search/record_order.h"
#include "foundation/helpers/log.h"
#include "foundation/helpers/time_helpers.h"
#include "platform/core/call_guard.h"
#include "platform/core/codec.h"

CSearch::CSearch() = default;

CSearch::~CSearch() = default;

int CSearch::Search(const wchar_t* folder) {
    if (folder == nullptr || folder[0] == L'\0') return 0;
    char path[260] = {};
    // The length -1 takes the terminator along, so at most 259 bytes of UTF-8 fit. The test comes
    // before the clear, which keeps the old list on a refusal.
    if (WideCharToMultiByte(CP_UTF8, 0, folder, -1, path, sizeof path, nullptr, nullptr) <= 0) {
        CLog::Write(CLog::GetInstance(), 2, "%s", "CSearch: folder refused, it does not fit a path");
        return 0;
    }
    m_entries.clear();

    ZIDERO_TERMINAL_INFO terminal{};
    ZIDERO_IO_NAME ioNames{};
    // Only the open parameters matter: the searches go to the module it names.
    AVPLAY_CheckFolder(path, nullptr, 0, 0, &m_openParam, &terminal, &ioNames);
    AVPLAY_SearchFile(path, &m_openParam, this, &CSearch::OnFileGroup);
    AVPLAY_SearchEvent(path, &m_openParam, this, &CSearch::OnEvent);
    return 1;
}

int CSearch::FilterByTime(const SYSTEMTIME& start, const SYSTEMTIME& end, const std::vector<RecordFileEntry>& entries,
                          std::vector<RecordFileEntry>& output) {
    if (entries.empty()) return 0;
    // Built apart, so `output` may be `entries` itself.
    std::vector<RecordFileEntry> selected;
    // Only the start counts: a slot that begins before `start` is left out even when it runs on
    // into the range. With `end` before `start` nothing matches, and `output` becomes empty.
    for (const RecordFileEntry& entry : entries) {
        if (CompareSystemTimes(entry.group.start, start) >= 0 && CompareSystemTimes(entry.group.start, end) <= 0)
            selected.push_back(entry);
    }
    output = std::move(selected);
    return 1;
}

void CSearch::OnFileGroup(const ZIDERO_FILE_GROUP* group, void* user) {
    // Called from inside the engine and a module: nothing may be thrown back.
    core::GuardedCall(
        [&] {
            RecordFileEntry entry{};
            CopyFileGroup(entry, *group);
            InsertByStartTime(static_cast<CSearch*>(user)->m_entries, entry);
        },
        [] { CLog::Write(CLog::GetInstance(), 2, "%s", "CSearch: a found time slot was dropped"); });
}

void CSearch::OnEvent(const ZIDERO_EVENT_INFO*, void*) {}
