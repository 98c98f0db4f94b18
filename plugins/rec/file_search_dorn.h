// The record-file family's search object: the naming rules (record_name.h),
// the open factory and the file search, which lists and groups the "H*.264",
// "M*.264" and "F*.asf" files of a folder each on their own. The family has
// no event logs and no match search.
#pragma once

#include <vector>

#include "plugins/rec/rec_bases.h"

namespace avsrcrec {

// The three-character tag of the family's watermark.
inline constexpr char kRecWaterMarkTag[] = "RCF";

class CFileSearchDorn : public CRecSearch {
public:
    ::CRecFile* OpenRecFile(const char* path, int channel, const ZIDERO_KEY* keys, int keyCount, int checkKey,
                            int* result) override;
    const char* GetFileBaseName(const char* path) override;
    int GetChannelList(const char* path, std::vector<int>& channels) override;
    int IsAlarmFile(const char* path) override;
    int GetFileTime(const char* path, SYSTEMTIME* time) override;
    int GetFileType(const char* path, int* type) override;

    // 0.
    int SearchFile(const char* folder, void* user, ZIDERO_GROUP_CALLBACK callback) override;
    // 1: the family has no match search.
    int SearchMatchFile(const char* path, void* user, ZIDERO_GROUP_CALLBACK callback) override;
    // 0, no callback.
    int SearchEvent(const char* folder, void* user, ZIDERO_EVENT_CALLBACK callback) override;
};

}  // namespace avsrcrec
