// A disk index from arbitrary bytes, loaded from memory in the folder form
// (channel count from the first byte) and the letter form, then every query
// with masks, ranges and selectors taken from the input's tail.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/core/random_access_source.h"
#include "backends/disk_index/rec_video_index.h"
#include "backends/disk_index/rec_video_index_manager.h"

namespace {

// The defaults serve inputs too short to carry a tail: every mask bit set and the widest time
// range, so that the queries filter as little as possible.
struct QueryWords {
    uint32_t fileMask = 0xFFFFFFFFu;
    uint32_t start = 0;
    uint32_t end = 0xFFFFFFFFu;
    uint32_t typeMask = 0xFFFFFFFFu;
    uint64_t channelMask = ~uint64_t{0};
    uint8_t selector = 1;
    uint8_t lists = 64;
};

// Reads the last 26 bytes as four 4-byte words, one 8-byte mask and two single bytes. They are
// copied with memcpy because the tail may start at any alignment. The same bytes stay part of the
// index image, so they are not cut off before loading.
QueryWords TailWords(const uint8_t* data, size_t size) {
    QueryWords words;
    constexpr size_t kTail = 26;
    if (size < kTail) return words;
    const uint8_t* tail = data + size - kTail;
    std::memcpy(&words.fileMask, tail, 4);
    std::memcpy(&words.start, tail + 4, 4);
    std::memcpy(&words.end, tail + 8, 4);
    std::memcpy(&words.typeMask, tail + 12, 4);
    std::memcpy(&words.channelMask, tail + 16, 8);
    words.selector = tail[24] % 4;
    words.lists = tail[25];
    return words;
}

void RunEveryQuery(CRecVideoIndexManager& manager, const QueryWords& q) {
    CMyList<_tarvik_date> days;
    manager.GetDateInfo(days);
    const unsigned n = q.lists;
    // The count is 0 to 255, so the narrowing casts below lose nothing. For 0 one list is still
    // allocated, while the query is told 0.
    auto files = std::make_unique<CMyList<_file_info_st>[]>(n == 0 ? 1 : n);
    manager.GetFileInfo(q.fileMask, q.start, q.end, files.get(), static_cast<unsigned char>(n));
    auto sections = std::make_unique<CMyList<_sectionInfo_st>[]>(n == 0 ? 1 : n);
    manager.GetSectionInfo(q.channelMask, q.start, q.end, sections.get(),
                           static_cast<unsigned char>(n), q.selector);
    auto events = std::make_unique<CMyList<_event_index_info_st>[]>(n == 0 ? 1 : n);
    manager.GetEventInfo(q.channelMask, q.typeMask, q.start, q.end, events.get(),
                         static_cast<unsigned char>(n));
    manager.GetDiskFreeSpace(0, 20);
    CMyList<_file_info_st> channel;
    // The remainder keeps the channel within 0 to 32; the default mask 0xFFFFFFFF gives 3.
    manager.CollectChannelFiles(q.fileMask % 33, q.start, q.end, channel);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const QueryWords words = TailWords(data, size);
    // The first byte gives 0 to 32, then a second pass uses 0; a first byte of 33 makes both
    // passes use 0.
    for (const uint8_t channelCount : {static_cast<uint8_t>(data[0] % 33), uint8_t{0}}) {
        auto index = std::make_unique<CRecVideoIndex>();
        // Nothing is checked after the load, so the queries run on whatever state it leaves.
        index->LoadFromSource(0, "/fuzz", channelCount,
                              core::RandomAccessSource::FromBytes(std::vector<uint8_t>(data, data + size)));
        CRecVideoIndexManager manager("/fuzz");
        // The manager takes the index over, and each pass builds both anew, so no state carries
        // into the next.
        manager.AppendDisk(std::move(index));
        RunEveryQuery(manager, words);
    }
    return 0;
}
