// The disk module's search object: a recorder disk set loaded through the
// disk-index library, its files listed under virtual names (disk_names.h),
// grouped into time slots and opened as CFileDat readers. One lock guards
// every operation, because the engine's open and thumbnail workers call at
// once.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "backends/disk_index/diskvale.h"
#include "foundation/helpers/mutex_lock.h"
#include "media_source/rec_search.h"
#include "plugins/disk/disk_manager.h"

inline constexpr int kDiskChannels = 16;

class CFileSearchDISK : public CRecSearch {
public:
    struct _tagDiskFile {
        std::string name;
        uint32_t start;
        uint32_t channel;
    };

    CFileSearchDISK() = default;
    ~CFileSearchDISK() override;

    CRecFile* OpenRecFile(const char* path, int channel, const ZIDERO_KEY* keys, int keyCount, int checkKey,
                          int* result) override;
    const char* GetFileBaseName(const char* path) override;
    int GetChannelList(const char* path, std::vector<int>& channels) override;
    int IsAlarmFile(const char* path) override;
    int GetFileTime(const char* path, SYSTEMTIME* time) override;
    int GetFileType(const char* path, int* type) override;

    // The slots of the current disk set; the folder is not used. A null
    // callback only lists and aligns.
    int SearchFile(const char* folder, void* user, ZIDERO_GROUP_CALLBACK callback) override;
    int SearchMatchFile(const char*, void*, ZIDERO_GROUP_CALLBACK) override { return 0; }
    // Initialises with the folder when nothing is loaded; 1 when still
    // nothing is.
    int SearchEvent(const char* folder, void* user, ZIDERO_EVENT_CALLBACK callback) override;

    // Moves to `folder` when another one is loaded; 0 when the folder holds a
    // disk set with a recording of channels 0..15, else 1.
    int CheckFolder(const char* folder);
    int CheckFolder(const char* folder, const ZIDERO_KEY*, int, int, ZIDERO_TERMINAL_INFO*,
                    ZIDERO_IO_NAME*) override {
        return CheckFolder(folder);
    }
    // One record per file of the folder's disk set: its start's UTC day.
    int SearchDay(const char* folder, void* user, ZIDERO_DAY_CALLBACK callback);

    // The names in list order (test view).
    std::vector<_tagDiskFile> ListedNames();

private:
    // 0 with the set of `root` loaded, 1 when it holds no recording (then
    // nothing is kept).
    int Initialise(const std::string& root);
    void Reset();
    // Loads `folder` unless it is the one loaded; true when loaded.
    bool Use(const std::string& folder);
    void ListDiskFiles();
    void BuildIndexes();
    bool HasEvent(uint32_t channel, uint32_t start, uint32_t end) const;
    int GroupAndReport(void* user, ZIDERO_GROUP_CALLBACK callback) const;
    // The later names of `order` within 3 s of name `seed`, in list order.
    std::vector<size_t> CollectSameSlot(size_t seed, const std::vector<bool>& taken) const;
    void FillGroup(const std::vector<size_t>& group, ZIDERO_FILE_GROUP& out) const;
    bool FinishGroup(ZIDERO_FILE_GROUP& group) const;
    const _file_info_st* FindFile(int channel, int64_t start) const;

    CMutexLock m_lock;
    DiskManager m_manager;
    std::array<CMyList<_file_info_st>, kDiskChannels> m_files;
    std::array<CMyList<_event_index_info_st>, kDiskChannels> m_events;
    std::string m_root;
    std::vector<_tagDiskFile> m_names;
    // Indexes by start time: the names, each channel's files, and each
    // list's event starts and ends.
    std::vector<size_t> m_namesByStart;
    std::array<std::vector<const _file_info_st*>, kDiskChannels> m_filesByStart;
    std::array<std::vector<uint32_t>, kDiskChannels> m_eventStarts;
    std::array<std::vector<uint32_t>, kDiskChannels> m_eventEnds;
};
