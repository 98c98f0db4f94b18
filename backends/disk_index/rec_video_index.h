// The index of one recorder disk: "reclog.bin" loaded once into per-channel
// file lists ordered by start, a free-slot list and per-channel day lists;
// the section and event tables are read from the open file when a query
// needs them. Not locked itself: its manager calls it under its own lock.
// It only reads; the file is opened read-only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backends/disk_index/diskvale.h"
#include "platform/core/random_access_source.h"

// The 60-byte head of "reclog.bin"; unread areas left out.
struct RecLogHead {
    uint16_t headFlag = 0;
    uint16_t chnnNum = 0;
    uint16_t sectionsPerFile = 0;
    uint16_t eventsPerFile = 0;
    uint32_t fileNum = 0;
    uint32_t entryTableOffset = 0;
    uint32_t sectionTableOffset = 0;
    uint32_t eventTableOffset = 0;
};

class CRecVideoIndex {
public:
    using FileList = CMyList<_file_info_st>;
    using FileNode = FileList::Node;
    using DayList = CMyList<_date_info>;

    static constexpr unsigned kHeadSize = 60;
    static constexpr unsigned kEntrySize = 56;
    static constexpr uint16_t kHeadFlag = 18;
    static constexpr unsigned kMaxDisks = 20;
    // Entry numbers travel as 16 bits.
    static constexpr uint32_t kMaxEntries = 65536;
    // A file or section never reaches further than this many days; a longer
    // one is damage and would otherwise cost work and memory without bound.
    static constexpr unsigned kMaxDaysPerSpan = 366;

    CRecVideoIndex() = default;
    CRecVideoIndex(const CRecVideoIndex&) = delete;
    CRecVideoIndex& operator=(const CRecVideoIndex&) = delete;
    ~CRecVideoIndex() { Close(); }

    // root/Tarvik<nn>/reclog.bin, its channel count checked against `channelCount`.
    bool Initial(uint8_t diskNumber, const char* root, uint8_t channelCount);
    // The disk DiskFolder() finds for `root`; any channel count.
    bool InitialByLetter(uint8_t diskNumber, const char* root);
    // The load itself, from an index already opened. `channelCount` 0 takes
    // the letter form's rules, otherwise the folder form's.
    bool LoadFromSource(uint8_t diskNumber, const char* root, uint8_t channelCount,
                        std::unique_ptr<core::RandomAccessSource> source);

    bool BuildDateIndex();
    // Every local day from s's day to before e into the channel's day list,
    // each holding `entry`; the day of s also when the list is still empty.
    void AddFileDays(unsigned channel, uint16_t entry, int64_t s, int64_t e);
    static void AddIndexToDay(CMyList<unsigned short>& files, uint16_t entry);

    // Where an element with this start goes: after the node returned, or at
    // the head when null. Ends and the last insertion are tried first.
    template <class T>
    static typename CMyList<T>::Node* FindInsertPosByStart(CMyList<T>& list, uint32_t start);

    // The walk's first file: the channel's first when `start` is not after
    // it, else the first file starting at `start`, else the last one before.
    FileNode* FindFileAtOrBefore(unsigned channel, uint32_t start) const;
    // The channel's files overlapping [start, end), inserted into `out` by
    // start; the number added.
    int CollectChannelFiles(unsigned channel, uint32_t start, uint32_t end, FileList& out) const;
    // The overlapping files of the masked channels, ordered by entry number.
    std::vector<_file_info_st> CollectFilesByIndex(uint64_t channelMask, uint32_t start,
                                                   uint32_t end) const;
    // Section rows from `firstEntry`: as many whole rows as are read, at most
    // `rowCount` and not past the entry count. `pairs` receives
    // sectionsPerFile (start, end) pairs per row.
    uint32_t ReadSectionRows(uint32_t firstEntry, uint32_t rowCount,
                             std::vector<uint32_t>& pairs) const;
    // The same for event rows: eventsPerFile records of four words per row.
    uint32_t ReadEventRows(uint32_t firstEntry, uint32_t rowCount,
                           std::vector<uint32_t>& records) const;
    // The events of one file's row (eventsPerFile records of four words)
    // that meet the type mask and overlap [start, end), into `out`.
    int CollectFileEvents(const _file_info_st& file, const uint32_t* row, uint32_t typeMask,
                          uint32_t start, uint32_t end, CMyList<_event_index_info_st>& out) const;
    uint32_t GetFreeFileCount() const;
    void Close();

    bool IsLoaded() const { return source_ != nullptr; }
    uint8_t DiskNumber() const { return diskNumber_; }
    const RecLogHead& Head() const { return head_; }
    unsigned ChannelCount() const { return channelFiles_ ? head_.chnnNum : 0; }
    const FileList& ChannelFiles(unsigned channel) const { return channelFiles_[channel]; }
    bool HasDayLists() const { return dayLists_ != nullptr; }
    DayList& ChannelDays(unsigned channel) const { return dayLists_[channel]; }

private:
    bool ReadHead(uint8_t channelCount);
    bool ReadEntries(bool printEntries);
    uint32_t ReadRows(uint32_t tableOffset, uint32_t rowSize, uint32_t firstEntry,
                      uint32_t rowCount, std::vector<uint32_t>& words) const;
    void AddDaysOfFile(unsigned channel, const _file_info_st& file);
    void FreeDayLists();

    std::unique_ptr<core::RandomAccessSource> source_;
    std::string root_;
    uint8_t diskNumber_ = 0;
    RecLogHead head_;
    std::unique_ptr<FileList[]> channelFiles_;
    // Each channel's files in list order, for binary searches by start.
    std::vector<std::vector<FileNode*>> channelOrder_;
    CMyList<unsigned short> freeList_;
    std::unique_ptr<DayList[]> dayLists_;
};

template <class T>
typename CMyList<T>::Node* CRecVideoIndex::FindInsertPosByStart(CMyList<T>& list,
                                                                uint32_t start) {
    using Node = typename CMyList<T>::Node;
    Node* head = list.Head();
    if (head == nullptr || start < head->data.startTime) return nullptr;
    Node* tail = list.Tail();
    if (tail->data.startTime <= start) return tail;
    Node* last = list.Last();
    if (last != nullptr && last->data.startTime < start &&
        (last->next == nullptr || last->next->data.startTime >= start))
        return last;
    Node* position = head;
    while (position->next != nullptr && position->next->data.startTime <= start)
        position = position->next;
    return position;
}
