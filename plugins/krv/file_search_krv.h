// avsrc_krv's search object: the .krv naming rules, the open factory, and the
// searches that group the channels of a file (and the files that differ only
// in their last ten characters) into one time slot.
#pragma once

#include <vector>

#include "media_source/rec_search.h"

class CFileSearchKrv : public CRecSearch {
public:
    CRecFile* OpenRecFile(const char* path, int channel, const ZIDERO_KEY* keys, int keyCount, int checkKey,
                          int* result) override;
    const char* GetFileBaseName(const char* path) override;
    int GetChannelList(const char* path, std::vector<int>& channels) override;
    int IsAlarmFile(const char* path) override;
    int GetFileTime(const char* path, SYSTEMTIME* time) override;
    int GetFileType(const char* path, int* type) override;

    int SearchFile(const char* folder, void* user, ZIDERO_GROUP_CALLBACK callback) override;
    // 1 when no group was reported.
    int SearchMatchFile(const char* path, void* user, ZIDERO_GROUP_CALLBACK callback) override;
    int SearchEvent(const char*, void*, ZIDERO_EVENT_CALLBACK) override { return 0; }

    // The grouping by the names' times (same clock time, then within 4
    // seconds), at most 4 files a slot. Nothing calls it.
    int SearchFileByNameTime(const char* folder, void* user, ZIDERO_GROUP_CALLBACK callback);

    // The files of `records` that belong with records[seed] (same path but
    // for the last ten characters), taken from `taken`; true when any did.
    static bool GroupSamePrefix(const std::vector<ZIDERO_FILE_RECORD>& records, size_t seed,
                                std::vector<bool>& taken, ZIDERO_FILE_GROUP& group);

private:
    // Fills and reports the group; true when the callback ran.
    bool Report(ZIDERO_FILE_GROUP& group, void* user, ZIDERO_GROUP_CALLBACK callback);
};
