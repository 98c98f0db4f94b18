// avsrc_h264's search object: the naming rules of bare .h264 recordings, the
// open factory, the base's search by time, and the match search that groups
// a file with at most three partners of other channels.
#pragma once

#include <vector>

#include "media_source/rec_search.h"

class CFileSearchH264 : public CRecSearch {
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

    // The match search's grouping: the seed candidates[0] takes files of the
    // same clock time, then within 4 seconds, of channels not yet in, up to
    // 4 files.
    static void MatchGroup(const std::vector<ZIDERO_FILE_RECORD>& records, std::vector<bool>& taken,
                           std::vector<ZIDERO_FILE_RECORD>& candidates);
    // The group record of the candidates, by channel.
    static void CollectGroup(const std::vector<ZIDERO_FILE_RECORD>& candidates, ZIDERO_FILE_GROUP* group);
};
