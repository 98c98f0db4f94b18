// avsrc_multi's search object: the recorders' naming rules, the open factory
// (by extension: .264, .wav, .avi), the file and match
// searches that group the channel files of a time slot by name, and the event
// search over the recorders' logs. Built once per module, together with the
// handle of the optional crypto library and the two AVI libraries, which it
// keeps loaded for the readers it makes.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/dynamic_library.h"
#include "media_source/rec_search.h"
#include "plugins/avi_write/aviro_library.h"

class FileSizeCache;

class CFileSearchQEL : public CRecSearch {
public:
    // Looks for the crypto library in the program folder; absent is normal.
    CFileSearchQEL();
    ~CFileSearchQEL() override;

    CRecFile* OpenRecFile(const char* path, int channel, const ZIDERO_KEY* keys, int keyCount, int checkKey,
                          int* result) override;
    const char* GetFileBaseName(const char* path) override;
    int GetChannelList(const char* path, std::vector<int>& channels) override;
    int IsAlarmFile(const char* path) override;
    int GetFileTime(const char* path, SYSTEMTIME* time) override;
    int GetFileType(const char* path, int* type) override;

    int SearchFile(const char* folder, void* user, ZIDERO_GROUP_CALLBACK callback) override;
    int SearchMatchFile(const char* path, void* user, ZIDERO_GROUP_CALLBACK callback) override;
    int SearchEvent(const char* folder, void* user, ZIDERO_EVENT_CALLBACK callback) override;

    // One callback per time slot of `records`, in listing order; 1 for an
    // empty list, else 0.
    int GroupFilesByName(const std::vector<ZIDERO_FILE_RECORD>& records, void* user,
                         ZIDERO_GROUP_CALLBACK callback);
    // For channel 0 to 15, the first candidate of that channel; candidates of
    // a channel already taken or outside 0-15 are dropped.
    void FillGroupChannels(ZIDERO_FILE_GROUP* group, const std::vector<ZIDERO_FILE_RECORD>& candidates);
    // A group whose duration reads 0 (or negative) keeps only its files above
    // 512,000 bytes; one above 20 hours keeps none; any other keeps all.
    static ZIDERO_FILE_GROUP FilterGroupFiles(const ZIDERO_FILE_GROUP& group, FileSizeCache& sizes);

    // Null when the library is absent. The AVI reader hands it on.
    const core::DynamicLibrary& CryptoLibrary() const { return m_crypto; }

private:
    core::DynamicLibrary m_crypto;
    std::shared_ptr<const AviroLibrary> m_aviro[2];
};
