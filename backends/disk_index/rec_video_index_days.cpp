// The day index of a disk: for each channel, the local days on which its
// files recorded, each with the entry numbers of those files.
#include <algorithm>
#include <vector>

#include "backends/disk_index/disk_console.h"
#include "backends/disk_index/disk_time.h"
#include "backends/disk_index/rec_video_index.h"

bool CRecVideoIndex::BuildDateIndex() {
    FreeDayLists();
    if (!channelFiles_) return true;
    dayLists_ = std::make_unique<DayList[]>(head_.chnnNum);
    for (unsigned channel = 0; channel < head_.chnnNum; ++channel) {
        for (const FileNode* node = channelFiles_[channel].Head(); node != nullptr;
             node = node->next)
            AddDaysOfFile(channel, node->data);
    }
    return true;
}

void CRecVideoIndex::AddDaysOfFile(unsigned channel, const _file_info_st& file) {
    // A file reaching beyond the end of the day after its first day takes its
    // days from its sections, so the days it did not record are left out.
    const int64_t secondDayEnd = LocalDayEnd(NextLocalDayStart(LocalDayStart(file.startTime)));
    if (secondDayEnd >= int64_t{file.endTime}) {
        AddFileDays(channel, file.fileIndex, file.startTime, file.endTime);
        return;
    }
    std::vector<uint32_t> pairs;
    if (ReadSectionRows(file.fileIndex, 1, pairs) != 1) return;
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        const uint32_t start = pairs[i];
        const uint32_t end = pairs[i + 1];
        if (start == 0 || start > end) break;
        AddFileDays(channel, file.fileIndex, start, end);
    }
}

void CRecVideoIndex::AddFileDays(unsigned channel, uint16_t entry, int64_t s, int64_t e) {
    DayList& days = dayLists_[channel];
    int64_t day = LocalDayStart(s);
    const bool firstOfChannel = days.GetCount() == 0;
    unsigned added = 0;
    // Successive days step by calendar day: 23 or 25 hours across a
    // summer-time change.
    for (; (day < e || (firstOfChannel && added == 0)) && added < kMaxDaysPerSpan;
         day = NextLocalDayStart(day), ++added) {
        const auto dayTime = static_cast<uint32_t>(day);
        // Days mostly arrive in order: search back from the tail.
        DayList::Node* before = days.Tail();
        while (before != nullptr && before->data.dayTime > dayTime) before = before->prev;
        DayList::Node* node = before;
        if (node == nullptr || node->data.dayTime != dayTime) {
            const _date_info fresh{dayTime, new CMyList<unsigned short>};
            node = before == nullptr ? days.AddHead(fresh) : days.InsertAfter(before, fresh);
        }
        AddIndexToDay(*node->data.files, entry);
    }
    if (added == kMaxDaysPerSpan && day < e) {
        DiskConsolePrintf("%s:%d entry %u spans more than %u days, cut\n", kRecVideoIndexSource,
                          __LINE__, entry, kMaxDaysPerSpan);
    }
}

void CRecVideoIndex::AddIndexToDay(CMyList<unsigned short>& files, uint16_t entry) {
    // Entries of one channel arrive mostly ascending: the tail answers first.
    using Node = CMyList<unsigned short>::Node;
    Node* tail = files.Tail();
    if (tail == nullptr || tail->data < entry) {
        files.AddTail(entry);
        return;
    }
    Node* before = tail;
    while (before != nullptr && before->data > entry) before = before->prev;
    if (before != nullptr && before->data == entry) return;
    if (before == nullptr) files.AddHead(entry);
    else files.InsertAfter(before, entry);
}

void CRecVideoIndex::FreeDayLists() {
    if (!dayLists_) return;
    for (unsigned channel = 0; channel < head_.chnnNum; ++channel) {
        for (DayList::Node* node = dayLists_[channel].Head(); node != nullptr; node = node->next)
            delete node->data.files;
        dayLists_[channel].RemoveAll();
    }
    dayLists_.reset();
}
