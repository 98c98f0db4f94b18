// The file walks of one disk and the event pairing of one file's row.
#include <algorithm>
#include <array>
#include <bit>
#include <optional>

#include "backends/disk_index/rec_video_index.h"

// Finds where a walk of a time range should begin, by binary search over channelOrder_, since the
// linked list itself can't be searched that way. With starts 100, 200 and 300, time 250 gives the
// file at 200, because it may still run into the range; time 50 gives the one at 100. An unknown
// or empty channel gives null, which the walk treats as no files.
CRecVideoIndex::FileNode* CRecVideoIndex::FindFileAtOrBefore(unsigned channel,
                                                             uint32_t start) const {
    if (!channelFiles_ || channel >= head_.chnnNum) return nullptr;
    const std::vector<FileNode*>& order = channelOrder_[channel];
    if (order.empty()) return nullptr;
    if (start <= order.front()->data.startTime) return order.front();
    // The first file starting at `start`, else the last one starting before.
    const auto at = std::lower_bound(
        order.begin(), order.end(), start,
        [](const FileNode* node, uint32_t value) { return node->data.startTime < value; });
    if (at != order.end() && (*at)->data.startTime == start) return *at;
    // Stepping back is valid because the front file starts before `start` here; the earlier check
    // returned in the other case.
    return *(at - 1);
}

namespace {

// The walk over one channel's files from its first candidate: calls `take`
// for each file overlapping [start, end) until the first that starts at or
// after `end`.
template <class Take>
void WalkOverlappingFiles(const CRecVideoIndex::FileNode* node, uint32_t start, uint32_t end,
                          Take take) {
    for (; node != nullptr; node = node->next) {
        const _file_info_st& file = node->data;
        // The walk may stop here only because the channel's list ascends by start time.
        if (file.startTime >= end) return;
        // Also drops a first candidate that was over before `start`.
        if (file.endTime > start) take(file);
    }
}

}  // namespace

// `out` may already hold files of other disks; each new one is inserted by start time, so repeated
// calls build one ordered list. Entries are copied, and repeats are not filtered out.
int CRecVideoIndex::CollectChannelFiles(unsigned channel, uint32_t start, uint32_t end,
                                        FileList& out) const {
    int added = 0;
    WalkOverlappingFiles(FindFileAtOrBefore(channel, start), start, end,
                         [&](const _file_info_st& file) {
                             FileNode* position = FindInsertPosByStart(out, file.startTime);
                             if (position == nullptr) out.AddHead(file);
                             else out.InsertAfter(position, file);
                             ++added;
                         });
    return added;
}

// Returns copies of the overlapping files of each channel in the mask, mixed together and sorted
// by file index. That order lets the caller read the section or event table front to back in
// chunks.
std::vector<_file_info_st> CRecVideoIndex::CollectFilesByIndex(uint64_t channelMask,
                                                               uint32_t start,
                                                               uint32_t end) const {
    std::vector<_file_info_st> files;
    // The limit of 64 keeps the mask shift defined.
    for (unsigned channel = 0; channel < ChannelCount() && channel < 64; ++channel) {
        if ((channelMask >> channel & 1) == 0) continue;
        WalkOverlappingFiles(FindFileAtOrBefore(channel, start), start, end,
                             [&](const _file_info_st& file) { files.push_back(file); });
    }
    std::sort(files.begin(), files.end(), [](const _file_info_st& a, const _file_info_st& b) {
        return a.fileIndex < b.fileIndex;
    });
    return files;
}

// Pairs start and end records of one row into events. A record is type, marker, time: (0x4, 0,
// 1000) followed by (0x4, 0x80000000, 1030) gives one event from 1000 to 1030. A start that meets
// no end in this row produces nothing. Returns the number inserted.
int CRecVideoIndex::CollectFileEvents(const _file_info_st& file, const uint32_t* row,
                                      uint32_t typeMask, uint32_t start, uint32_t end,
                                      CMyList<_event_index_info_st>& out) const {
    constexpr uint32_t kTypeBits = 0x1FFFFF;
    constexpr uint32_t kEndMarker = 0x80000000u;
    // One slot per bit of kTypeBits, which has 21, so events of different types may overlap within
    // a file.
    std::array<std::optional<_event_index_info_st>, 21> open;
    int added = 0;
    for (unsigned record = 0; record < head_.eventsPerFile; ++record) {
        const uint32_t* words = row + size_t{record} * 4;
        const uint32_t type = words[0];
        const uint32_t marker = words[1];
        const uint32_t time = words[2];
        // A record with these three words zero ends the used part of the row.
        if (type == 0 && marker == 0 && time == 0) break;
        // Must come before the slot lookup: a zero type would give a bit index of 32, and bits
        // above the 21 would also fall outside the array.
        if (type == 0 || type > kTypeBits) continue;
        // The slot is chosen by the lowest set bit, so type 0x6 uses slot 1.
        auto& slot = open[static_cast<size_t>(std::countr_zero(type))];
        if (marker == 0) {
            _event_index_info_st event{};
            event.fileIndex = file.fileIndex;
            event.diskNumber = file.diskNumber;
            event.typeBits = type;
            event.channel = file.channel;
            event.startTime = time;
            // A second start for the same slot replaces the one still waiting.
            slot = event;
            continue;
        }
        // An end with no waiting start is ignored. One with time 0 is ignored too and leaves the
        // slot open for a later end.
        if (marker != kEndMarker || time == 0 || !slot) continue;
        _event_index_info_st event = *slot;
        // Emptied before the filters below, so an event that is filtered out is still closed and
        // can't pair with a later end.
        slot.reset();
        event.endTime = time;
        if ((event.typeBits & typeMask) == 0 || event.startTime > event.endTime ||
            event.endTime <= start || event.startTime >= end)
            continue;
        // The upper half of the file's flags is merged in only after the type test, so it cannot
        // make an event match typeMask.
        event.typeBits |= file.entryFlags & 0xFFFF0000u;
        auto* position = FindInsertPosByStart(out, event.startTime);
        if (position == nullptr) out.AddHead(event);
        else out.InsertAfter(position, event);
        ++added;
    }
    return added;
}
