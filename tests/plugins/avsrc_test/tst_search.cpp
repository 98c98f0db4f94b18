/*
 * Answers questions about recordings from their file names, opens them, and searches folders for
 * files and events. The channel, alarm and time queries parse the name through NameOf and don't
 * touch the file. Both file searches go through SearchFileByTime with the same pattern;
 * SearchMatchFile puts a filter between it and the caller's callback.
 */
#include "tests/plugins/avsrc_test/tst_search.h"

#include <strings.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/helpers/log.h"
#include "platform/core/fd_io.h"
#include "tests/plugins/avsrc_test/tst_format.h"
#include "tests/plugins/avsrc_test/tst_reader.h"

namespace {

constexpr char kNamePattern[] = "T*-*-*.tst";

// Fails for a null path and for a bare file name, as the name is taken from after the last slash.
bool NameOf(const char* path, TstName& name) {
    const char* slash = path ? strrchr(path, '/') : nullptr;
    return slash != nullptr && ParseTstName(slash + 1, name);
}

// Passes on the groups that hold one path.
struct MatchFilter {
    const char* path;
    void* user;
    ZIDERO_GROUP_CALLBACK callback;
    bool found;
};

void ForwardMatchingGroup(const ZIDERO_FILE_GROUP* group, void* user) {
    auto* filter = static_cast<MatchFilter*>(user);
    for (uint32_t i = 0; i < group->count; ++i) {
        // Paths are compared byte for byte, so the caller must spell the path as the search does.
        if (strcmp(group->paths[i], filter->path) != 0) continue;
        // Set even without a callback, because SearchMatchFile takes its result from it.
        filter->found = true;
        if (filter->callback) filter->callback(group, filter->user);
        return;
    }
}

}  // namespace

CTstSearch::CTstSearch() { CLog::Write(CLog::GetInstance(), 2, "%s", "CTstSearch created"); }

CRecFile* CTstSearch::OpenRecFile(const char* path, int channel, const ZIDERO_KEY* keys, int keyCount,
                                  int checkKey, int* result) {
    *result = 1;
    const size_t length = strlen(path);
    if (length < 4 || strcasecmp(path + length - 4, ".tst") != 0) return nullptr;
    // Owned here until the open succeeds, so a refused file or an exception from OpenFile frees
    // the reader. After release() it belongs to the caller.
    auto reader = std::make_unique<CTstFile>();
    *result = reader->OpenFile(path, channel, keys, keyCount, checkKey);
    return *result == 0 ? reader.release() : nullptr;
}

const char* CTstSearch::GetFileBaseName(const char* path) {
    TstName name;
    // Points into path, so it lives no longer than the caller's string.
    return NameOf(path, name) ? strrchr(path, '/') + 1 : nullptr;
}

int CTstSearch::GetChannelList(const char* path, std::vector<int>& channels) {
    TstName name;
    if (!NameOf(path, name)) return 0;
    // Appends, leaving channels already in the list in place.
    channels.push_back(name.channel);
    return 1;
}

int CTstSearch::IsAlarmFile(const char* path) {
    TstName name;
    return NameOf(path, name) && name.alarm ? 1 : 0;
}

int CTstSearch::GetFileTime(const char* path, SYSTEMTIME* time) {
    TstName name;
    if (!NameOf(path, name)) return 0;
    *time = name.time;
    return 1;
}

int CTstSearch::GetFileType(const char*, int*) { return 0; }

int CTstSearch::SearchFile(const char* folder, void* user, ZIDERO_GROUP_CALLBACK callback) {
    return SearchFileByTime(folder, kNamePattern, user, callback);
}

int CTstSearch::SearchMatchFile(const char* path, void* user, ZIDERO_GROUP_CALLBACK callback) {
    const char* base = GetFileBaseName(path);
    if (base == nullptr) return 1;
    // base points into path, so this pair is a character range: "/rec/" with its slash for a file
    // in /rec.
    const std::string folder(path, base);
    MatchFilter filter{path, user, callback, false};
    SearchFileByTime(folder.c_str(), kNamePattern, &filter, ForwardMatchingGroup);
    return filter.found ? 0 : 1;
}

int CTstSearch::SearchEvent(const char* folder, void* user, ZIDERO_EVENT_CALLBACK callback) {
    std::string bytes;
    // The name is appended directly, so folder must end with a slash. An unreadable file gives 0,
    // like one without events.
    if (!core::ReadWholeFile(std::string(folder) + "events.txt", bytes)) return 0;
    const std::string_view text(bytes);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a newline still counts; start then passes the end and the loop
        // stops.
        if (end == std::string_view::npos) end = text.size();
        ZIDERO_EVENT_INFO event;
        // The event is a local of this pass, so the callback must copy what it wants to keep.
        if (ParseTstEventLine(text.substr(start, end - start), event) && callback) callback(&event, user);
        start = end + 1;
    }
    return 0;
}
