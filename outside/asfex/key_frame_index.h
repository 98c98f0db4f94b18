// The video key frames of a file, found on demand. The packets are split into
// segments, by the simple index when the file has a usable one (each segment
// starts at a packet the index names), otherwise into one segment; a segment
// is scanned for key frames the first time a question needs it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/random_access_source.h"
#include "outside/asfex/data_packet.h"
#include "outside/asfex/file_layout.h"
#include "outside/asfex/frame_cursor.h"

namespace asfex {

struct KeyFrame {
    Location location;
    uint32_t time = 0;
};

class KeyFrameIndex {
public:
    // Reads the simple index, if any. `videoStream` 0: there are no key frames.
    KeyFrameIndex(const core::RandomAccessSource& source, const FileLayout& layout, int videoStream);

    std::optional<KeyFrame> First();
    // The last key frame in file order whose time is at or before `time`,
    // taking key frame times to grow with their place in the file.
    std::optional<KeyFrame> LastAtOrBefore(uint64_t time);
    std::optional<KeyFrame> LastBefore(Location location);
    std::optional<KeyFrame> FirstAtOrAfter(Location location);

    // Whether the segments come from the file's simple index.
    bool UsesIndex() const { return !indexPackets_.empty(); }

private:
    struct Segment {
        uint64_t firstPacket = 0;
        uint64_t endPacket = 0;
        bool scanned = false;
        std::vector<KeyFrame> keys;
    };

    void ReadSimpleIndex(const core::RandomAccessSource& source, const FileLayout& layout);
    void BuildSegments(uint64_t packetCount);
    size_t SegmentOf(uint64_t packet) const;
    const std::vector<KeyFrame>& Keys(size_t segment);
    std::optional<KeyFrame> LastNotAfter(size_t segment, uint64_t time);

    FrameCursor cursor_;
    int videoStream_;
    // Per index entry the packet it names, and the time between entries.
    std::vector<uint64_t> indexPackets_;
    uint64_t indexInterval_ = 0;  // 100 ns units
    std::vector<Segment> segments_;
};

}  // namespace asfex
