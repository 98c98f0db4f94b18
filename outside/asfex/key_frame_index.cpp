/*
 * Finds key frames of one video stream by time or by location. The packets are divided into
 * segments at the positions named by the file's simple index, or form a single segment without
 * one. Keys scans a segment on first use, with a cursor that only measures frames, and stores the
 * result; the lookups walk over segments through it, so they read just the parts of the file they
 * need.
 */
#include "outside/asfex/key_frame_index.h"

#include <algorithm>
#include <cstdint>

#include "outside/asfex/asf_guids.h"
#include "platform/core/byte_reader.h"

namespace asfex {
namespace {

// Object header, file ID, interval, maximum packet count, entry count.
constexpr size_t kSimpleIndexFixedSize = 56;
// A 4-byte packet number and a 2-byte packet count; the count is skipped.
constexpr size_t kSimpleIndexEntrySize = 6;
// Objects behind the data object looked at for the index.
constexpr int kMaxTrailingObjects = 16;

}  // namespace

KeyFrameIndex::KeyFrameIndex(const core::RandomAccessSource& source, const FileLayout& layout, int videoStream)
    : cursor_(source, layout, false), videoStream_(videoStream) {
    // The index must be read before the segments are built from it. For stream 0 there are no
    // segments, and the lookups return nothing.
    cursor_.Declare(videoStream);
    if (videoStream != 0) ReadSimpleIndex(source, layout);
    if (videoStream != 0) BuildSegments(layout.packetCount);
}

// An index that names a packet outside the data, or names them out of
// order, is not used: the packets are scanned instead.
void KeyFrameIndex::ReadSimpleIndex(const core::RandomAccessSource& source, const FileLayout& layout) {
    if (!layout.afterData) return;
    const uint64_t fileSize = source.Size();
    uint64_t at = *layout.afterData;
    for (int object = 0; object < kMaxTrailingObjects && fileSize - at >= kObjectHeaderSize;
         ++object) {
        uint8_t head[kSimpleIndexFixedSize];
        if (!source.ReadExactly(at, head, kObjectHeaderSize)) return;
        core::ByteReader reader(head, kObjectHeaderSize);
        Guid id{};
        uint64_t size = 0;
        reader.ReadBytes(id.bytes.data(), id.bytes.size());
        reader.ReadU64(size);
        // A size below the header's would let the loop creep or stand still; one beyond the file
        // would make fileSize - at wrap on the next round.
        if (size < kObjectHeaderSize || size > fileSize - at) return;
        if (id != kSimpleIndexObject) {
            at += size;
            continue;
        }
        if (size < kSimpleIndexFixedSize || !source.ReadExactly(at, head, kSimpleIndexFixedSize)) return;
        reader = core::ByteReader(head, kSimpleIndexFixedSize);
        uint64_t interval = 0;
        uint32_t count = 0;
        reader.Skip(kObjectHeaderSize + 16);
        reader.ReadU64(interval);
        reader.Skip(4);
        reader.ReadU32(count);
        // LastAtOrBefore divides by the interval, so 0 is refused. The count must fit the object,
        // which bounds the allocation: a size of 116 has room for (116 - 56) / 6 = 10 entries.
        if (interval == 0 || count == 0 ||
            count > (size - kSimpleIndexFixedSize) / kSimpleIndexEntrySize)
            return;
        std::vector<uint8_t> entries(size_t{count} * kSimpleIndexEntrySize);
        if (!source.ReadExactly(at + kSimpleIndexFixedSize, entries.data(), entries.size())) return;
        core::ByteReader entryReader(entries.data(), entries.size());
        std::vector<uint64_t> packets;
        packets.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t packet = 0;
            entryReader.ReadU32(packet);
            entryReader.Skip(2);
            // Equal neighbours pass, since several time steps may lead to the same packet.
            if (packet >= layout.packetCount || (!packets.empty() && packet < packets.back()))
                return;
            packets.push_back(packet);
        }
        // Set only once every entry has passed, so a rejected index leaves nothing behind.
        indexPackets_ = std::move(packets);
        indexInterval_ = interval;
        return;
    }
}

void KeyFrameIndex::BuildSegments(uint64_t packetCount) {
    if (packetCount == 0) return;
    // Starting at 0 covers packets before the first indexed one and gives SegmentOf a segment for
    // any packet. Entries 0, 0, 5, 5, 9 with 12 packets make the segments 0-4, 5-8 and 9-11.
    std::vector<uint64_t> starts{0};
    for (uint64_t packet : indexPackets_)
        if (packet != starts.back()) starts.push_back(packet);
    for (size_t i = 0; i < starts.size(); ++i) {
        Segment segment;
        segment.firstPacket = starts[i];
        segment.endPacket = i + 1 < starts.size() ? starts[i + 1] : packetCount;
        segments_.push_back(std::move(segment));
    }
}

// Takes the segment before the first one that starts later: with starts 0, 5, 9, packet 7 gives 2
// - 1 = 1. Needs at least one segment; a packet past the end gives the last.
size_t KeyFrameIndex::SegmentOf(uint64_t packet) const {
    const auto after = std::upper_bound(
        segments_.begin(), segments_.end(), packet,
        [](uint64_t value, const Segment& segment) { return value < segment.firstPacket; });
    return static_cast<size_t>(after - segments_.begin()) - 1;
}

// A key frame belongs to the segment its first payload lies in; the scan
// goes on past the segment's end until the object begun in it is complete.
const std::vector<KeyFrame>& KeyFrameIndex::Keys(size_t index) {
    Segment& segment = segments_[index];
    if (segment.scanned) return segment.keys;
    segment.scanned = true;
    cursor_.Restart(Location{segment.firstPacket, 0, 0});
    AssembledFrame frame;
    while (true) {
        // Passing the end is not enough to stop: frames completed in the last packet may still
        // wait in the cursor, and an object begun inside may still be open.
        if (cursor_.NextPacket() >= segment.endPacket && !cursor_.HasCompletedFrames()) {
            const std::optional<Location> pending = cursor_.Pending(videoStream_);
            if (!pending || pending->packet >= segment.endPacket) break;
        }
        if (cursor_.Next(frame) != FrameCursor::Step::Frame) break;
        // With one declared stream, objects complete in the order they begin, so no later frame
        // can belong here. In segment 5-8 an object from packet 8 completed in packet 10 is kept,
        // one begun in packet 9 ends the scan.
        if (frame.location.packet >= segment.endPacket) break;
        if (frame.keyFrame) segment.keys.push_back(KeyFrame{frame.location, frame.time});
    }
    return segment.keys;
}

std::optional<KeyFrame> KeyFrameIndex::First() {
    for (size_t segment = 0; segment < segments_.size(); ++segment)
        if (!Keys(segment).empty()) return Keys(segment).front();
    return std::nullopt;
}

// The index suggests where to start; the walk back finds a segment that
// begins at or before the time and the walk forward the last key frame
// before one that is later, so a misleading index costs time, not answers.
std::optional<KeyFrame> KeyFrameIndex::LastAtOrBefore(uint64_t time) {
    if (segments_.empty()) return std::nullopt;
    size_t segment = 0;
    if (UsesIndex()) {
        // Frame times have 32 bits, so the cap loses no answer and keeps the product from
        // overflowing. The factor turns milliseconds into 100 ns units: 2500 ms with an interval
        // of 10000000 selects entry 2. Times past the index use its last entry.
        const uint64_t capped = std::min<uint64_t>(time, UINT32_MAX);
        const uint64_t entry = std::min<uint64_t>(capped * 10000 / indexInterval_,
                                                  indexPackets_.size() - 1);
        segment = SegmentOf(indexPackets_[entry]);
    }
    while (Keys(segment).empty() || Keys(segment).front().time > time) {
        // Even the first segment holds no key frame early enough.
        if (segment == 0) return std::nullopt;
        --segment;
    }
    std::optional<KeyFrame> best;
    for (; segment < segments_.size(); ++segment) {
        for (const KeyFrame& key : Keys(segment)) {
            if (key.time > time) return best;
            best = key;
        }
    }
    return best;
}

std::optional<KeyFrame> KeyFrameIndex::LastBefore(Location location) {
    if (segments_.empty()) return std::nullopt;
    // The packet's own segment may hold only later key frames, hence the walk back. Segment 0 is
    // tested before the decrement, which would wrap the unsigned counter.
    for (size_t segment = SegmentOf(location.packet);; --segment) {
        const std::vector<KeyFrame>& keys = Keys(segment);
        for (auto key = keys.rbegin(); key != keys.rend(); ++key)
            if (key->location < location) return *key;
        if (segment == 0) return std::nullopt;
    }
}

std::optional<KeyFrame> KeyFrameIndex::FirstAtOrAfter(Location location) {
    if (segments_.empty()) return std::nullopt;
    for (size_t segment = SegmentOf(location.packet); segment < segments_.size(); ++segment)
        for (const KeyFrame& key : Keys(segment))
            if (!(key.location < location)) return key;
    return std::nullopt;
}

}  // namespace asfex
