// ASF files at the byte level for the tests: where the parts of a file lie,
// and packets and files made by hand in any of the format's variants.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace asftest {

using Bytes = std::vector<uint8_t>;

// Stream numbers of the hand-made files.
inline constexpr int kVideo = 1;
inline constexpr int kAudio = 2;

uint64_t LoadU64(const Bytes& bytes, size_t at);
void StoreU64(Bytes& bytes, size_t at, uint64_t value);
void StoreU32(Bytes& bytes, size_t at, uint32_t value);

// The header object comes first; the data object follows it.
size_t HeaderObjectSize(const Bytes& file);
size_t FirstPacketOffset(const Bytes& file);
size_t DataObjectEnd(const Bytes& file);
// The File Properties object's play duration, in 100 ns units.
uint64_t PlayDuration(const Bytes& file);

// One payload of a hand-made packet.
struct RawPayload {
    int stream = 1;
    bool keyFrame = false;
    uint32_t objectNumber = 0;
    uint32_t offset = 0;
    uint32_t objectSize = 0;
    uint32_t time = 0;
    Bytes data;
    Bytes extraReplicated;  // behind object size and time
    // A compressed payload: whole objects from `time` on, `timeDelta` apart.
    std::vector<Bytes> subPayloads;
    uint8_t timeDelta = 0;
};

// Field width types: 0 absent, 1 byte, 2 word, 3 double word.
struct PacketFormat {
    bool errorCorrection = true;
    bool multiplePayloads = true;
    unsigned packetLengthType = 0;
    unsigned sequenceType = 0;
    unsigned paddingLengthType = 2;
    unsigned replicatedLengthType = 1;
    unsigned offsetType = 3;
    unsigned objectNumberType = 1;
    unsigned payloadLengthType = 2;
    // Values written in place of the true ones.
    std::optional<uint32_t> packetLength;
    std::optional<uint32_t> padding;
    std::optional<uint32_t> payloadLength;  // of the last payload
};

Bytes BuildPacket(const PacketFormat& format, const std::vector<RawPayload>& payloads,
                  uint32_t packetSize);

// The data length that makes a single payload fill its packet.
size_t SinglePayloadRoom(const PacketFormat& format, const RawPayload& payload, uint32_t packetSize);

// A file of the given header object, a data object of the packets and
// nothing behind it.
Bytes FileWithPackets(const Bytes& headerObject, const std::vector<Bytes>& packets);

// The header object with its packet size changed.
Bytes WithPacketSize(const Bytes& headerObject, uint32_t packetSize);

// The header object with one more object of `id` (16 bytes) and `body`.
Bytes WithHeaderChild(const Bytes& headerObject, const Bytes& id, const Bytes& body);

}  // namespace asftest
