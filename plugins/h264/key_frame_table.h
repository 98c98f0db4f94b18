// The key frames a .h264 reader has met, sorted by file offset: 12-byte
// entries {u32 offset, u64 time}. A seek asks for the entry nearest to a
// time, within a second, before estimating a position. Key frames beyond
// 4 GiB are not kept.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

class KeyFrameTable {
public:
#pragma pack(push, 4)
    struct Entry {
        uint32_t offset;
        uint64_t time;
    };
#pragma pack(pop)
    static_assert(sizeof(Entry) == 12);

    void Add(uint64_t offset, uint64_t time);
    // The last entry at or before `time` when it lies within `window` µs of
    // it, else the first entry after it within `window`; none otherwise.
    std::optional<Entry> Near(uint64_t time, uint64_t window) const;
    size_t Size() const { return entries_.size(); }

private:
    std::vector<Entry> entries_;
};
