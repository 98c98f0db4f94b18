/*
 * Turns packets into a stream of completed frames. Next loads a packet, has ParsePacket split it
 * and feeds the payloads to the assembler until a frame is ready; LoadPacket serves packets from a
 * block buffer.
 */
#include "outside/asfex/frame_cursor.h"

#include <algorithm>

namespace asfex {
namespace {

// Packets are read in blocks of about this many bytes.
constexpr uint64_t kReadBlockBytes = 64 * 1024;

}  // namespace

FrameCursor::FrameCursor(const core::RandomAccessSource& source, const FileLayout& layout, bool keepData)
    : source_(source), layout_(layout), assembler_(keepData) {}

void FrameCursor::Restart(Location from) {
    from_ = from;
    nextPacket_ = from.packet;
    ready_.clear();
    assembler_.DropAll();
}

void FrameCursor::MoveToEnd() { Restart(Location{layout_.packetCount, 0, 0}); }

// `number` must be below packetCount, as Next checks, or the length would wrap. `bytes` is valid
// until the next block is read.
bool FrameCursor::LoadPacket(uint64_t number, std::span<const uint8_t>& bytes) {
    const uint64_t packetSize = layout_.packetSize;
    if (number < blockFirstPacket_ || number >= blockFirstPacket_ + blockPackets_) {
        const uint64_t start = layout_.dataOffset + number * packetSize;
        // Whole packets only: size 3000 gives 21 packets, 63000 bytes. Above 64 KiB the quotient
        // is 0 and max still yields one packet.
        const uint64_t wanted = std::max(packetSize, kReadBlockBytes / packetSize * packetSize);
        const uint64_t length = std::min(wanted, layout_.dataEnd - start);
        block_.resize(static_cast<size_t>(length));
        if (!source_.ReadExactly(start, block_.data(), block_.size())) {
            // The buffer was already overwritten, so the old range must no longer match.
            blockPackets_ = 0;
            return false;
        }
        blockFirstPacket_ = number;
        blockPackets_ = (length + packetSize - 1) / packetSize;
    }
    const uint64_t offset = (number - blockFirstPacket_) * packetSize;
    const uint64_t present = std::min<uint64_t>(packetSize, block_.size() - offset);
    bytes = std::span<const uint8_t>(block_.data() + offset, static_cast<size_t>(present));
    return true;
}

FrameCursor::Step FrameCursor::Next(AssembledFrame& frame) {
    while (ready_.empty()) {
        if (nextPacket_ >= layout_.packetCount) {
            // Objects still in assembly at the end of the file are incomplete.
            assembler_.DropAll();
            return Step::End;
        }
        std::span<const uint8_t> bytes;
        // nextPacket_ has not moved, so another call tries the same packet again.
        if (!LoadPacket(nextPacket_, bytes)) return Step::ReadError;
        payloads_.clear();
        ParsePacket(bytes, layout_.packetSize, nextPacket_, payloads_);
        const uint64_t packetEnd = layout_.dataOffset + (nextPacket_ + 1) * layout_.packetSize;
        // A packet cut short ends beyond dataEnd; the test avoids wrapping.
        const uint64_t bytesAfter = layout_.dataEnd > packetEnd ? layout_.dataEnd - packetEnd : 0;
        for (const Payload& payload : payloads_)
            if (!(payload.location < from_)) assembler_.Add(payload, bytesAfter, ready_);
        ++nextPacket_;
    }
    frame = std::move(ready_.front());
    ready_.pop_front();
    return Step::Frame;
}

}  // namespace asfex
