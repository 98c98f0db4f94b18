// Packs media objects into fixed-size data packets: several payloads to a
// packet, an object split across packets where it does not fit the room left.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace asfex {

class PacketWriter {
public:
    PacketWriter();

    struct Placement {
        uint64_t firstPacket = 0;
        uint64_t lastPacket = 0;
    };
    // `sendTime` is the object's presentation time less the preroll; packets
    // take the send time of their first payload, never less than the packet
    // before.
    Placement Add(int stream, bool keyFrame, uint8_t objectNumber, uint32_t presentationTime,
                  uint32_t sendTime, std::span<const uint8_t> data);
    // Pads and closes the packet being filled, if any.
    void Flush();

    // Closed packets not yet taken.
    const std::vector<uint8_t>& Finished() const { return finished_; }
    void ClearFinished() { finished_.clear(); }
    uint64_t ClosedPackets() const { return closed_; }

private:
    void Open(uint32_t sendTime);
    void Close();

    std::vector<uint8_t> packet_;  // the packet being filled, empty when none
    uint32_t payloads_ = 0;
    uint32_t lastSendTime_ = 0;
    uint64_t closed_ = 0;
    std::vector<uint8_t> finished_;
};

}  // namespace asfex
