// The naming rules, open factory and searches of the test format.
#pragma once

#include <vector>

#include "media_source/rec_search.h"

class CTstSearch : public CRecSearch {
public:
    // Logs its creation, so tests can count the search objects a module made.
    CTstSearch();

    CRecFile* OpenRecFile(const char* path, int channel, const ZIDERO_KEY* keys, int keyCount, int checkKey,
                          int* result) override;
    const char* GetFileBaseName(const char* path) override;
    int GetChannelList(const char* path, std::vector<int>& channels) override;
    int IsAlarmFile(const char* path) override;
    int GetFileTime(const char* path, SYSTEMTIME* time) override;
    // The names carry no record type: always 0.
    int GetFileType(const char* path, int* type) override;

    int SearchFile(const char* folder, void* user, ZIDERO_GROUP_CALLBACK callback) override;
    // The time slot of the path's folder that holds the path; 1 when none does.
    int SearchMatchFile(const char* path, void* user, ZIDERO_GROUP_CALLBACK callback) override;
    // One event per valid line of the folder's "events.txt".
    int SearchEvent(const char* folder, void* user, ZIDERO_EVENT_CALLBACK callback) override;
};
