/*
 * Answers questions about a record file from its name alone through the record_name functions,
 * opens readers for it, and searches a folder through the base's SearchPattern. The class adds no
 * fields of its own, so the answers depend on the arguments passed in.
 */
#include "plugins/rec/file_search_dorn.h"

#include <memory>

#include "foundation/helpers/log.h"
#include "plugins/rec/file_dorn.h"
#include "plugins/rec/record_name.h"

namespace avsrcrec {

::CRecFile* CFileSearchDorn::OpenRecFile(const char* path, int channel, const ZIDERO_KEY* keys, int keyCount,
                                         int checkKey, int* result) {
    // The unique_ptr destroys a reader that fails to open; after a successful open release() hands
    // ownership to the caller.
    auto reader = std::make_unique<CFileDorn>();
    const int opened = reader->OpenFile(path, channel, keys, keyCount, checkKey);
    if (result) *result = opened;
    return opened == 0 ? reader.release() : nullptr;
}

const char* CFileSearchDorn::GetFileBaseName(const char* path) { return RecordBaseName(path); }

int CFileSearchDorn::GetChannelList(const char* path, std::vector<int>& channels) {
    int channel = 0;
    if (!RecordNameChannel(path, &channel)) return 0;
    // Appends without clearing, so channels already in the vector stay.
    channels.push_back(channel);
    return 1;
}

int CFileSearchDorn::IsAlarmFile(const char* path) {
    int alarm = 0;
    // Gives the digit itself, so '3' reads 3; a name that is no record name reads 0.
    return RecordNameAlarm(path, &alarm) ? alarm : 0;
}

int CFileSearchDorn::GetFileTime(const char* path, SYSTEMTIME* time) { return RecordNameTime(path, time) ? 1 : 0; }

int CFileSearchDorn::GetFileType(const char* path, int* type) { return RecordNameType(path, type) ? 1 : 0; }

int CFileSearchDorn::SearchFile(const char* folder, void* user, ZIDERO_GROUP_CALLBACK callback) {
    // Each pattern is grouped on its own: H, M and F files never share a group.
    for (const char* pattern : {"H*.264", "M*.264", "F*.asf"}) SearchPattern(folder, pattern, user, callback);
    // Fixed at 0: a caller learns of found groups through the callback, not from this value.
    const int result = 0;
    CLog::Write(CLog::GetInstance(), 2, "ZIDERO_SearchFile %d", result);
    return result;
}

int CFileSearchDorn::SearchMatchFile(const char*, void*, ZIDERO_GROUP_CALLBACK) { return 1; }

int CFileSearchDorn::SearchEvent(const char*, void*, ZIDERO_EVENT_CALLBACK) { return 0; }

}  // namespace avsrcrec
