/*
 * Holds a list of loaded per-disk indexes and answers queries by visiting the disks in loading
 * order and merging what each finds into the caller's lists. Loading initialises an index and
 * passes its ownership to the list through AppendLoaded; ReleaseDisk is the counterpart that
 * closes and deletes it. The private helpers take no lock and rely on their public caller holding
 * it. Section and event queries share one path: files are collected in entry order, their table
 * rows are read in chunks, and the entries that pass the filters are inserted by start time.
 */
#include "backends/disk_index/rec_video_index_manager.h"

#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

#include "backends/disk_index/disk_console.h"
#include "backends/disk_index/disk_time.h"
#include "platform/core/local_time.h"

namespace {

// Upper bound of one table read. With rows of 512 words (2048 bytes) a chunk holds 256 rows.
constexpr uint32_t kTableChunkBytes = 0x80000;
constexpr unsigned kSectionDiskNumber = 9;

// The channels a caller's array of n lists can take.
uint64_t ChannelsBelow(uint64_t mask, unsigned n) {
    // Shifting a 64-bit value by 64 or more is undefined, so n >= 64 returns the mask whole. For n
    // = 4 the mask is cut to its low four bits, which later keeps lists[channel] inside the
    // caller's array.
    return n >= 64 ? mask : mask & ((uint64_t{1} << n) - 1);
}

// Selector 0 takes every disk but number 9, selector 3 takes only number 9, and other values take
// every disk.
bool TakesDisk(unsigned char selector, unsigned diskNumber) {
    if (selector == 0) return diskNumber != kSectionDiskNumber;
    if (selector == 3) return diskNumber == kSectionDiskNumber;
    return true;
}

// Walks the table rows of `files` (in entry order) in chunks of
// kTableChunkBytes, reading a chunk through `readRows` and calling `visit`
// with each file and its row of `wordsPerRow` words; stops at a chunk that
// cannot be read.
template <class ReadRows, class Visit>
void ForEachFileRow(const std::vector<_file_info_st>& files, size_t wordsPerRow,
                    ReadRows readRows, Visit visit) {
    // A row width of zero would divide by zero here; both callers return early when the disk has
    // no entries per file.
    const auto rowsPerChunk = static_cast<uint32_t>(kTableChunkBytes / (wordsPerRow * 4));
    std::vector<uint32_t> words;
    uint32_t chunkFirst = 0;
    uint32_t chunkRows = 0;
    for (const _file_info_st& file : files) {
        // chunkRows starts at 0, so the first file always triggers a read. A new chunk begins at
        // the file that missed, not at the next multiple of the chunk size, so gaps between wanted
        // files are not read. This depends on `files` ascending by fileIndex; unsorted input would
        // reread chunks again and again.
        if (file.fileIndex < chunkFirst || file.fileIndex >= chunkFirst + chunkRows) {
            chunkFirst = file.fileIndex;
            chunkRows = readRows(chunkFirst, rowsPerChunk, words);
            if (chunkRows == 0) return;
        }
        // The row points into `words`, which the next chunk read reuses, so `visit` must not keep
        // the pointer.
        visit(file, words.data() + size_t{file.fileIndex - chunkFirst} * wordsPerRow);
    }
}

template <class T>
void InsertByStart(CMyList<T>& list, typename CMyList<T>::Node* position, const T& element) {
    // A null position means no element precedes the new one, so it becomes the head.
    if (position == nullptr) list.AddHead(element);
    else list.InsertAfter(position, element);
}

}  // namespace

// A root of 511 characters is kept and one of 512 is refused. The refusal only sets a flag, and
// the loading methods then treat each disk as failed. A null root leaves the defaults in place.
CRecVideoIndexManager::CRecVideoIndexManager(const char* root) {
    if (root == nullptr) return;
    // A root that does not fit the manager's buffer is refused, never cut.
    if (std::strlen(root) > kMaxRootLength) rootTooLong_ = true;
    else root_ = root;
}

CRecVideoIndexManager::~CRecVideoIndexManager() {
    // Releases from the tail, so the disk loaded last is closed first.
    CLocalAutoLock lock(&lock_);
    while (disks_.Tail() != nullptr) ReleaseDisk(disks_.Tail());
}

bool CRecVideoIndexManager::RootUsable() const { return !rootTooLong_; }

// The node holds a raw owning pointer, so the index has to be closed and deleted here; it is read
// out before the node goes away. The caller holds the lock.
void CRecVideoIndexManager::ReleaseDisk(CMyList<_PartitionIndexInfo_st>::Node* node) {
    CRecVideoIndex* index = node->data.index;
    index->Close();
    delete index;
    disks_.RemoveAt(node);
}

// Puts the index at the tail, which AddDisk relies on when it rolls back. The caller holds the
// lock and passes an index that has loaded.
void CRecVideoIndexManager::AppendLoaded(std::unique_ptr<CRecVideoIndex> index) {
    const _PartitionIndexInfo_st disk{1, index->DiskNumber(), index.get()};
    disks_.AddTail(disk);
    // Ownership is given up only after the node exists; if AddTail throws, the unique_ptr still
    // frees the index.
    index.release();
}

void CRecVideoIndexManager::AppendDisk(std::unique_ptr<CRecVideoIndex> index) {
    CLocalAutoLock lock(&lock_);
    // An index that never loaded is destroyed with the parameter and does not enter the list.
    if (index == nullptr || !index->IsLoaded()) return;
    index->BuildDateIndex();
    AppendLoaded(std::move(index));
}

// Loads what it can: a disk that fails is reported and skipped, and the ones after it are still
// tried. The list may therefore end up shorter than `count`, with gaps in the disk numbers.
void CRecVideoIndexManager::LoadByLetter(unsigned char count) {
    CLocalAutoLock lock(&lock_);
    for (unsigned disk = 0; disk < count; ++disk) {
        auto index = std::make_unique<CRecVideoIndex>();
        if (RootUsable() && index->InitialByLetter(static_cast<uint8_t>(disk), root_.c_str()))
            AppendLoaded(std::move(index));
        else DiskConsolePrintf("pRecVideoIndex->Initial  is failed ~\n");
    }
    if (count != 0)
        DiskConsolePrintf("rec video index manager init is sucessfully == %d\n", disks_.GetCount());
    // Runs over the whole list, so disks that were there before this call get their day index
    // rebuilt too.
    for (auto* node = disks_.Head(); node != nullptr; node = node->next)
        node->data.index->BuildDateIndex();
}

// Like LoadByLetter it skips disks that fail, but the disk numbers come from the partition entries
// and the channel count is handed to each index.
void CRecVideoIndexManager::LoadFolders(const _PartitionLogInfo_st* partitions,
                                        unsigned char count, unsigned char channelCount) {
    CLocalAutoLock lock(&lock_);
    // A null array loads nothing, whatever `count` says.
    for (unsigned i = 0; partitions != nullptr && i < count; ++i) {
        auto index = std::make_unique<CRecVideoIndex>();
        if (RootUsable() &&
            index->Initial(partitions[i].diskNumber, root_.c_str(), channelCount))
            AppendLoaded(std::move(index));
        else DiskConsolePrintf("pRecVideoIndex->Initial  is failed ~\n");
    }
    if (count != 0)
        DiskConsolePrintf("rec video index manager init is sucessfully == %d\n", disks_.GetCount());
    for (auto* node = disks_.Head(); node != nullptr; node = node->next)
        node->data.index->BuildDateIndex();
}

// Unlike the two loaders, one failing disk undoes the whole call. A null array or a zero count
// adds nothing and still returns true.
bool CRecVideoIndexManager::AddDisk(const _PartitionLogInfo_st* partitions, unsigned char count) {
    CLocalAutoLock lock(&lock_);
    int added = 0;
    for (unsigned i = 0; partitions != nullptr && i < count; ++i) {
        auto index = std::make_unique<CRecVideoIndex>();
        // The lock is held throughout, so the last `added` nodes are exactly this call's disks. If
        // the third of four fails, two are released from the tail and the earlier disks stay.
        if (!RootUsable() ||
            !index->InitialByLetter(partitions[i].diskNumber, root_.c_str())) {
            // All of this call's disks or none.
            for (; added > 0; --added) ReleaseDisk(disks_.Tail());
            return false;
        }
        index->BuildDateIndex();
        AppendLoaded(std::move(index));
        ++added;
    }
    return true;
}

// Merges the recording days of every channel and disk into one ascending list without repeats.
// `days` may already hold entries, provided they ascend by dayTime. The result is 0 in every case,
// so callers must look at the list itself.
int CRecVideoIndexManager::GetDateInfo(CMyList<_tarvik_date>& days) {
    CLocalAutoLock lock(&lock_);
    using DayNode = CRecVideoIndex::DayList::Node;
    for (auto* disk = disks_.Head(); disk != nullptr; disk = disk->next) {
        const CRecVideoIndex& index = *disk->data.index;
        if (!index.HasDayLists()) continue;
        std::vector<DayNode*> cursors(index.ChannelCount());
        for (unsigned c = 0; c < cursors.size(); ++c) cursors[c] = index.ChannelDays(c).Head();
        for (;;) {
            // The channel whose current day is earliest; ties to the lowest.
            int chosen = -1;
            for (unsigned c = 0; c < cursors.size(); ++c) {
                if (cursors[c] != nullptr &&
                    (chosen < 0 || cursors[c]->data.dayTime < cursors[chosen]->data.dayTime))
                    chosen = static_cast<int>(c);
            }
            if (chosen < 0) break;
            // Follows the chosen channel to its end instead of choosing again after each day. With
            // A = 1, 3 and B = 1, 2, 3, A yields 1 and 3 while B waits at 2; the next round takes
            // B and puts 2 before 3. The backward search below is what makes this order work.
            while (cursors[chosen] != nullptr) {
                const uint32_t dayTime = cursors[chosen]->data.dayTime;
                // The answer is ascending and mostly appended: search from the tail.
                auto* before = days.Tail();
                while (before != nullptr && before->data.dayTime > dayTime) before = before->prev;
                // `before` is now the last day not later than dayTime; if it is equal, another
                // channel or disk has already supplied the day.
                if (before == nullptr || before->data.dayTime != dayTime) {
                    // The calendar fields are local time. tm_mon counts from 0 and tm_year from
                    // 1900, hence the two offsets.
                    tm fields{};
                    core::LocalTime64(dayTime, fields);
                    const _tarvik_date date{static_cast<uint8_t>(fields.tm_mday),
                                            static_cast<uint8_t>(fields.tm_mon + 1),
                                            static_cast<uint16_t>(fields.tm_year + 1900),
                                            dayTime};
                    if (before == nullptr) days.AddHead(date);
                    else days.InsertAfter(before, date);
                }
                // Moves each channel standing on this day, the chosen one included; without that
                // step the loop would not end. Channels on other days stay put.
                for (DayNode*& cursor : cursors) {
                    if (cursor != nullptr && cursor->data.dayTime == dayTime) cursor = cursor->next;
                }
            }
        }
    }
    return 0;
}

// Fills lists[c] with the files of channel c, merged across disks by start time, and returns how
// many were inserted. With mask 0x5 and n = 2 only channel 0 is served, since channel 2 has no
// list.
int CRecVideoIndexManager::GetFileInfo(uint32_t channelMask, uint32_t start, uint32_t end,
                                       CMyList<_file_info_st>* lists, unsigned char n) {
    CLocalAutoLock lock(&lock_);
    int added = 0;
    for (auto* disk = disks_.Head(); disk != nullptr; disk = disk->next) {
        const CRecVideoIndex& index = *disk->data.index;
        DiskConsolePrintf("chnnbit = 0x%lx, chnnNum = %d\n",
                          static_cast<unsigned long>(channelMask), n);
        if (lists == nullptr || n == 0) continue;
        // The limit of 32 keeps the shift of the 32-bit mask defined even when a disk has more
        // channels.
        for (unsigned c = 0; c < index.ChannelCount() && c < n && c < 32; ++c) {
            if ((channelMask >> c & 1) != 0)
                added += index.CollectChannelFiles(c, start, end, lists[c]);
        }
    }
    return added;
}

int CRecVideoIndexManager::CollectChannelFiles(unsigned channel, uint32_t start, uint32_t end,
                                               CMyList<_file_info_st>& out) {
    CLocalAutoLock lock(&lock_);
    int added = 0;
    for (auto* disk = disks_.Head(); disk != nullptr; disk = disk->next)
        added += disk->data.index->CollectChannelFiles(channel, start, end, out);
    return added;
}

// Collects recorded stretches per channel, limited to the disks the selector takes. Returns the
// number inserted, without the repeats that were dropped.
int CRecVideoIndexManager::GetSectionInfo(uint64_t channelMask, uint32_t start, uint32_t end,
                                          CMyList<_sectionInfo_st>* lists, unsigned char n,
                                          unsigned char diskSelector) {
    CLocalAutoLock lock(&lock_);
    if (lists == nullptr || n == 0) return 0;
    // Read once, so open sections on different disks are all cut at the same moment.
    const int64_t now = NowUtcSeconds();
    int added = 0;
    for (auto* disk = disks_.Head(); disk != nullptr; disk = disk->next) {
        if (TakesDisk(diskSelector, disk->data.diskNumber))
            added += SectionsOfDisk(*disk->data.index, ChannelsBelow(channelMask, n), start, end,
                                    lists, now);
    }
    return added;
}

// Reads each file's row as (start, end) pairs and inserts those that overlap [start, end).
// `channelMask` must already be cut to the size of `lists`.
int CRecVideoIndexManager::SectionsOfDisk(const CRecVideoIndex& index, uint64_t channelMask,
                                          uint32_t start, uint32_t end,
                                          CMyList<_sectionInfo_st>* lists, int64_t now) {
    const unsigned perFile = index.Head().sectionsPerFile;
    if (perFile == 0) return 0;
    const std::vector<_file_info_st> files = index.CollectFilesByIndex(channelMask, start, end);
    const auto readRows = [&index](uint32_t first, uint32_t count, std::vector<uint32_t>& pairs) {
        return index.ReadSectionRows(first, count, pairs);
    };
    int added = 0;
    ForEachFileRow(files, size_t{perFile} * 2, readRows,
                   [&](const _file_info_st& file, const uint32_t* row) {
        // A start later than the end marks a file whose end is not settled yet.
        const bool beingWritten = file.startTime > file.endTime;
        CMyList<_sectionInfo_st>& out = lists[file.channel];
        for (unsigned p = 0; p < perFile; ++p) {
            // Widened to 64 bits so that the comparisons with `now` and the file times are signed
            // and cannot wrap.
            const int64_t s = row[p * 2];
            int64_t e = row[p * 2 + 1];
            // An all-zero pair ends the row, and so does a pair that starts before its own file;
            // nothing after it is read.
            if ((s == 0 && e == 0) || s < int64_t{file.startTime}) break;
            if (e == 0) {
                // An end of 0 means the section was not closed. In a finished file ending at 5000
                // the pair (4000, 0) becomes 4000 to 5000; in one being written, with now at 4500,
                // it becomes 4000 to 4500. A start at or after now would leave no length and is
                // skipped.
                if (beingWritten && s >= now) continue;
                e = beingWritten ? now : file.endTime;
            }
            if (e > now) e = now;
            // Drops reversed pairs and those outside the half-open range: a section ending exactly
            // at `start` or starting exactly at `end` does not count.
            if (e < s || s >= int64_t{end} || e <= int64_t{start}) continue;
            const _sectionInfo_st section{static_cast<uint32_t>(s), static_cast<uint32_t>(e)};
            auto* position = CRecVideoIndex::FindInsertPosByStart(out, section.startTime);
            // Only one section per start time is kept in a channel's list. The first found wins,
            // even if a later one has a different end.
            if (position != nullptr && position->data.startTime == section.startTime) continue;
            InsertByStart(out, position, section);
            ++added;
        }
    });
    return added;
}

// Same path as GetSectionInfo, but it takes every disk and filters by event type. Events with
// equal start times are all kept.
int CRecVideoIndexManager::GetEventInfo(uint64_t channelMask, uint32_t typeMask, uint32_t start,
                                        uint32_t end, CMyList<_event_index_info_st>* lists,
                                        unsigned char n) {
    CLocalAutoLock lock(&lock_);
    if (lists == nullptr || n == 0) return 0;
    int added = 0;
    for (auto* disk = disks_.Head(); disk != nullptr; disk = disk->next)
        added += EventsOfDisk(*disk->data.index, ChannelsBelow(channelMask, n), typeMask, start,
                              end, lists);
    return added;
}

// A row is eventsPerFile records of four words. Pairing is left to CollectFileEvents, which works
// on one file's row at a time, so an event is not joined across two files.
int CRecVideoIndexManager::EventsOfDisk(const CRecVideoIndex& index, uint64_t channelMask,
                                        uint32_t typeMask, uint32_t start, uint32_t end,
                                        CMyList<_event_index_info_st>* lists) {
    const unsigned perFile = index.Head().eventsPerFile;
    if (perFile == 0) return 0;
    const std::vector<_file_info_st> files = index.CollectFilesByIndex(channelMask, start, end);
    const auto readRows = [&index](uint32_t first, uint32_t count, std::vector<uint32_t>& records) {
        return index.ReadEventRows(first, count, records);
    };
    int added = 0;
    ForEachFileRow(files, size_t{perFile} * 4, readRows,
                   [&](const _file_info_st& file, const uint32_t* row) {
        added += index.CollectFileEvents(file, row, typeMask, start, end, lists[file.channel]);
    });
    return added;
}

// Each free file adds 128 to the result. Asking for disks 2 and 3 (first 2, count 2) with 10 and 5
// free files gives 1920.
unsigned int CRecVideoIndexManager::GetDiskFreeSpace(unsigned char firstDisk,
                                                     unsigned char diskCount) {
    CLocalAutoLock lock(&lock_);
    unsigned int free = 0;
    for (auto* disk = disks_.Head(); disk != nullptr; disk = disk->next) {
        const unsigned number = disk->data.diskNumber;
        // The upper bound is summed as unsigned int, so first 250 with count 10 ends at 260 and
        // does not wrap at 256.
        if (number >= firstDisk && number < unsigned{firstDisk} + diskCount)
            free += disk->data.index->GetFreeFileCount() * 128;
    }
    return free;
}

int CRecVideoIndexManager::DiskCount() {
    CLocalAutoLock lock(&lock_);
    return disks_.GetCount();
}
