/*
 * Opens bare .h264 recordings and answers questions about them from their names, passing each
 * question to the H264Name functions and turning their bools into the 1 and 0 of the search
 * interface. The match search starts from one path, lists that path's folder, grows a group around
 * each seed whose time agrees, and stops at the first group FillGroupInfo accepts.
 */
#include "plugins/h264/file_search_h264.h"

#include <cstring>
#include <memory>
#include <string>

#include "plugins/h264/avsrc_h264.h"
#include "plugins/h264/file_h264.h"
#include "plugins/h264/h264_name.h"

namespace {

constexpr size_t kMatchGroupLimit = 4;

}  // namespace

// The caller owns the reader it gets. When OpenFile fails, the unique_ptr destroys the reader and
// only the code in *result remains.
CRecFile* CFileSearchH264::OpenRecFile(const char* path, int channel, const ZIDERO_KEY* keys, int keyCount,
                                       int checkKey, int* result) {
    int ignored = 1;
    if (result == nullptr) result = &ignored;
    auto reader = std::make_unique<CFileH264>();
    *result = reader->OpenFile(path, channel, keys, keyCount, checkKey);
    return *result == 0 ? reader.release() : nullptr;
}

const char* CFileSearchH264::GetFileBaseName(const char* path) { return H264BaseName(path); }

int CFileSearchH264::GetChannelList(const char* path, std::vector<int>& channels) {
    return H264NameChannels(path, channels) ? 1 : 0;
}

int CFileSearchH264::IsAlarmFile(const char* path) { return H264NameIsAlarm(path) ? 1 : 0; }

int CFileSearchH264::GetFileTime(const char* path, SYSTEMTIME* time) { return H264NameTime(path, time) ? 1 : 0; }

int CFileSearchH264::GetFileType(const char* path, int* type) {
    // The name is checked here because H264NameType answers 25 for a bad name too, which would
    // look like a real type.
    if (type == nullptr || H264BaseName(path) == nullptr) return 0;
    *type = H264NameType(path);
    return 1;
}

int CFileSearchH264::SearchFile(const char* folder, void* user, ZIDERO_GROUP_CALLBACK callback) {
    return SearchFileByTime(folder, kH264FilePattern, user, callback);
}

void CFileSearchH264::MatchGroup(const std::vector<ZIDERO_FILE_RECORD>& records, std::vector<bool>& taken,
                                 std::vector<ZIDERO_FILE_RECORD>& candidates) {
    MatchGroupFiles(records, taken, candidates, kMatchGroupLimit);
}

void CFileSearchH264::CollectGroup(const std::vector<ZIDERO_FILE_RECORD>& candidates, ZIDERO_FILE_GROUP* group) {
    CollectGroupFiles(candidates, group);
}

int CFileSearchH264::SearchMatchFile(const char* path, void* user, ZIDERO_GROUP_CALLBACK callback) {
    SYSTEMTIME time{};
    if (!GetFileTime(path, &time)) return 1;
    const char* base = H264BaseName(path);
    // `base` points into `path`, so the difference is the length of the folder with its slash:
    // "/rec/" before the name gives 5. A bare name leaves the folder empty and ends the search.
    const std::string folder(path, static_cast<size_t>(base - path));
    if (folder.empty()) return 1;
    std::vector<ZIDERO_FILE_RECORD> records;
    ListFiles(folder.c_str(), kH264FilePattern, records);
    std::vector<bool> taken(records.size(), false);
    for (size_t seed = 0; seed < records.size(); ++seed) {
        // Marks set for a refused group are not cleared, so each file seeds at most one group and
        // the loop moves on to the files still free.
        if (taken[seed] || !(SameClockTime(records[seed].time, time) || WithinTolerance(records[seed].time, time)))
            continue;
        taken[seed] = true;
        std::vector<ZIDERO_FILE_RECORD> candidates{records[seed]};
        MatchGroup(records, taken, candidates);
        ZIDERO_FILE_GROUP group{};
        group.start = candidates.front().time;
        CollectGroup(candidates, &group);
        if (FillGroupInfo(&group)) {
            if (callback) callback(&group, user);
            return 0;
        }
    }
    return 1;
}
