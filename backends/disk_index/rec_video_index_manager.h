// The object behind a VideoIndexManager handle: the indexes of a recorder's
// disks in loading order, and the queries across them. Each public call takes
// the manager's lock for its whole run, so any thread may call.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "backends/disk_index/diskvale.h"
#include "backends/disk_index/local_mutex.h"
#include "backends/disk_index/rec_video_index.h"

class CRecVideoIndexManager {
public:
    // The longest root the manager keeps.
    static constexpr size_t kMaxRootLength = 511;

    explicit CRecVideoIndexManager(const char* root);
    CRecVideoIndexManager(const CRecVideoIndexManager&) = delete;
    CRecVideoIndexManager& operator=(const CRecVideoIndexManager&) = delete;
    ~CRecVideoIndexManager();

    // Disk i of the root, letter form, for i < count.
    void LoadByLetter(unsigned char count);
    // Disk numbers from each partition's third byte, folder form.
    void LoadFolders(const _PartitionLogInfo_st* partitions, unsigned char count,
                     unsigned char channelCount);
    // Takes a loaded index (its day index built here); null is ignored.
    void AppendDisk(std::unique_ptr<CRecVideoIndex> index);
    bool AddDisk(const _PartitionLogInfo_st* partitions, unsigned char count);

    int GetDateInfo(CMyList<_tarvik_date>& days);
    int GetFileInfo(uint32_t channelMask, uint32_t start, uint32_t end,
                    CMyList<_file_info_st>* lists, unsigned char n);
    int GetSectionInfo(uint64_t channelMask, uint32_t start, uint32_t end,
                       CMyList<_sectionInfo_st>* lists, unsigned char n,
                       unsigned char diskSelector);
    int GetEventInfo(uint64_t channelMask, uint32_t typeMask, uint32_t start, uint32_t end,
                     CMyList<_event_index_info_st>* lists, unsigned char n);
    unsigned int GetDiskFreeSpace(unsigned char firstDisk, unsigned char diskCount);
    // One channel's files of every disk overlapping [start, end), by start.
    int CollectChannelFiles(unsigned channel, uint32_t start, uint32_t end,
                            CMyList<_file_info_st>& out);

    int DiskCount();

private:
    bool RootUsable() const;
    void AppendLoaded(std::unique_ptr<CRecVideoIndex> index);
    void ReleaseDisk(CMyList<_PartitionIndexInfo_st>::Node* node);
    int SectionsOfDisk(const CRecVideoIndex& index, uint64_t channelMask, uint32_t start,
                       uint32_t end, CMyList<_sectionInfo_st>* lists, int64_t now);
    int EventsOfDisk(const CRecVideoIndex& index, uint64_t channelMask, uint32_t typeMask,
                     uint32_t start, uint32_t end, CMyList<_event_index_info_st>* lists);

    std::string root_;
    bool rootTooLong_ = false;
    CLocalMutex lock_;
    CMyList<_PartitionIndexInfo_st> disks_;
};
