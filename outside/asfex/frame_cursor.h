// Reads the media objects of the data object in file order, from any packet
// and payload on: packets are read in blocks, taken apart and reassembled.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "platform/core/random_access_source.h"
#include "outside/asfex/data_packet.h"
#include "outside/asfex/file_layout.h"
#include "outside/asfex/frame_assembler.h"

namespace asfex {

class FrameCursor {
public:
    // Both must outlive the cursor. Without `keepData` frames carry no bytes.
    FrameCursor(const core::RandomAccessSource& source, const FileLayout& layout, bool keepData);

    // Only declared streams give frames.
    void Declare(int stream) { assembler_.Declare(stream); }

    // The next frames are those that begin at `from` or later; objects begun
    // earlier are not finished.
    void Restart(Location from);
    // Behind the last packet: every later Next gives End.
    void MoveToEnd();

    enum class Step { Frame, End, ReadError };
    // Completed objects come in the order in which their last payload lies.
    Step Next(AssembledFrame& frame);

    // Packets before this one have been taken apart.
    uint64_t NextPacket() const { return nextPacket_; }
    // Frames completed in those packets and not yet taken.
    bool HasCompletedFrames() const { return !ready_.empty(); }
    std::optional<Location> Pending(int stream) const { return assembler_.Pending(stream); }

private:
    bool LoadPacket(uint64_t number, std::span<const uint8_t>& bytes);

    const core::RandomAccessSource& source_;
    const FileLayout& layout_;
    FrameAssembler assembler_;
    Location from_;
    uint64_t nextPacket_ = 0;
    std::deque<AssembledFrame> ready_;
    std::vector<Payload> payloads_;
    std::vector<uint8_t> block_;
    uint64_t blockFirstPacket_ = 0;
    uint64_t blockPackets_ = 0;
};

}  // namespace asfex
