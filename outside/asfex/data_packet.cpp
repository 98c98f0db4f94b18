/*
 * Takes one ASF data packet apart into its payloads. ParsePacket reads the packet header, works
 * out where the payload area ends and then reads either one payload or a counted list. A
 * compressed payload is split into one entry per object it holds. There is no error result:
 * parsing stops at the first thing that does not fit, and payloads added before that point stay in
 * the list.
 */
#include "outside/asfex/data_packet.h"

#include <algorithm>

#include "outside/asfex/asf_guids.h"
#include "platform/core/byte_reader.h"

namespace asfex {
namespace {

constexpr uint8_t kErrorCorrectionPresent = 0x80;
constexpr uint8_t kErrorCorrectionLengthType = 0x60;
constexpr uint8_t kErrorCorrectionDataLength = 0x0F;
constexpr unsigned kByteField = 1;
// Replicated data of a compressed payload: one byte of time delta.
constexpr uint32_t kCompressedReplicatedLength = 1;
// Media object size and presentation time.
constexpr uint32_t kMinReplicatedLength = 8;

// A field whose width the packet's length types give: absent, 8, 16 or 32 bits.
bool ReadSized(core::ByteReader& reader, unsigned type, uint32_t& value) {
    // Callers pass the flag byte shifted but not masked, so only the two lowest bits may count
    // here.
    switch (type & 3) {
        case 0:
            value = 0;
            return true;
        case 1: {
            uint8_t v = 0;
            if (!reader.ReadU8(v)) return false;
            value = v;
            return true;
        }
        case 2: {
            uint16_t v = 0;
            if (!reader.ReadU16(v)) return false;
            value = v;
            return true;
        }
        default:
            return reader.ReadU32(value);
    }
}

// The two-bit width codes for ReadSized, taken once from the property flags because they apply to
// every payload in the packet.
struct PropertyTypes {
    unsigned replicated;
    unsigned offset;
    unsigned objectNumber;
};

// Stream number, object number, offset (or time) and replicated data.
bool ReadPayloadHeader(core::ByteReader& reader, const PropertyTypes& types, Payload& payload,
                       uint32_t& replicatedLength, uint8_t& timeDelta) {
    uint8_t streamByte = 0;
    if (!reader.ReadU8(streamByte) || !ReadSized(reader, types.objectNumber, payload.objectNumber) ||
        !ReadSized(reader, types.offset, payload.offset) ||
        !ReadSized(reader, types.replicated, replicatedLength))
        return false;
    payload.stream = streamByte & 0x7F;
    payload.keyFrame = (streamByte & kKeyFrameBit) != 0;
    // A length of 1 is a marker rather than a size: the single byte is a time step, and no object
    // size or presentation time follows.
    if (replicatedLength == kCompressedReplicatedLength) return reader.ReadU8(timeDelta);
    if (replicatedLength == 0) return true;
    if (replicatedLength < kMinReplicatedLength) return false;
    // Only the first eight bytes are used; longer replicated data is skipped so that the reader
    // ends up at the payload's data.
    return reader.ReadU32(payload.objectSize) && reader.ReadU32(payload.presentationTime) &&
           reader.Skip(replicatedLength - kMinReplicatedLength);
}

// A compressed payload holds whole objects, each behind a one-byte length;
// the offset field carries the first one's presentation time.
bool SplitCompressed(const Payload& payload, uint8_t timeDelta, std::vector<Payload>& payloads) {
    core::ByteReader reader(payload.data);
    uint32_t index = 0;
    while (reader.Remaining() > 0) {
        uint8_t length = 0;
        // The copy carries over stream, key frame flag and packet position; the lines below
        // replace what differs for each object.
        Payload object = payload;
        if (!reader.ReadU8(length) || !reader.ReadSpan(length, object.data)) return false;
        object.location.sub = index;
        object.objectNumber = payload.objectNumber + index;
        object.offset = 0;
        object.objectSize = length;
        // With 5000 in the offset field and a step of 40, the objects get the times 5000, 5040 and
        // 5080.
        object.presentationTime = payload.offset + index * timeDelta;
        object.whole = true;
        payloads.push_back(object);
        ++index;
    }
    return true;
}

bool AddPayload(Payload& payload, uint32_t replicatedLength, uint8_t timeDelta,
                std::vector<Payload>& payloads) {
    if (replicatedLength == kCompressedReplicatedLength)
        return SplitCompressed(payload, timeDelta, payloads);
    // Without replicated data there is no object size or time, so the payload is dropped. The
    // result is still true, and parsing goes on with the next payload.
    if (replicatedLength != 0) payloads.push_back(payload);
    return true;
}

}  // namespace

void ParsePacket(std::span<const uint8_t> bytes, uint32_t packetSize, uint64_t packetNumber,
                 std::vector<Payload>& payloads) {
    // Nothing beyond the fixed packet size is looked at, even if the caller passes more.
    bytes = bytes.first(std::min<size_t>(bytes.size(), packetSize));
    core::ByteReader reader(bytes);
    uint8_t lengthFlags = 0;
    if (!reader.ReadU8(lengthFlags)) return;
    if (lengthFlags & kErrorCorrectionPresent) {
        if (lengthFlags & kErrorCorrectionLengthType) return;
        // The low four bits give the number of bytes to skip: after 0x82 two bytes are passed
        // over, and the next one holds the real length flags.
        if (!reader.Skip(lengthFlags & kErrorCorrectionDataLength) || !reader.ReadU8(lengthFlags))
            return;
        if (lengthFlags & kErrorCorrectionPresent) return;
    }
    uint8_t propertyFlags = 0;
    uint32_t packetLength = 0;
    uint32_t sequence = 0;
    uint32_t padding = 0;
    // Send time and duration are not needed to read the objects.
    if (!reader.ReadU8(propertyFlags) || !ReadSized(reader, lengthFlags >> 5, packetLength) ||
        !ReadSized(reader, lengthFlags >> 1, sequence) ||
        !ReadSized(reader, lengthFlags >> 3, padding) || !reader.Skip(4 + 2))
        return;
    if (((propertyFlags >> 6) & 3) != kByteField) return;
    // For example, 0x5D gives an 8-bit replicated length, a 32-bit offset and an 8-bit object
    // number; its top two bits are 1, the only stream number width accepted above.
    const PropertyTypes types{propertyFlags & 3u, (propertyFlags >> 2) & 3u,
                              (propertyFlags >> 4) & 3u};

    // A packet shorter than the fixed size is padded up to it.
    if (((lengthFlags >> 5) & 3) == 0) packetLength = packetSize;
    // The order matters: once the length is known to reach the current position, the subtraction
    // in the padding test cannot wrap.
    if (packetLength > packetSize || packetLength < reader.Position() ||
        padding > packetLength - reader.Position())
        return;
    const size_t payloadEnd = packetLength - padding;
    // The last packet of a cut file may have fewer bytes than its header claims, so the reader
    // covers only those that exist.
    const size_t present = std::min(payloadEnd, bytes.size());
    core::ByteReader area(bytes.subspan(reader.Position(), present - reader.Position()));
    // The claimed length, not the present one. A payload running past the cut then fails to read
    // instead of passing as a shorter one.
    const size_t areaLength = payloadEnd - reader.Position();

    Payload payload;
    payload.location.packet = packetNumber;
    uint32_t replicatedLength = 0;
    uint8_t timeDelta = 0;
    if (!(lengthFlags & 1)) {
        if (!ReadPayloadHeader(area, types, payload, replicatedLength, timeDelta)) return;
        // The single payload fills the packet up to the padding.
        if (!area.ReadSpan(areaLength - area.Position(), payload.data)) return;
        AddPayload(payload, replicatedLength, timeDelta, payloads);
        return;
    }
    uint8_t payloadFlags = 0;
    if (!area.ReadU8(payloadFlags)) return;
    // The low six bits count the payloads, up to 63; the top two give the width of each payload's
    // length field.
    const uint32_t count = payloadFlags & 0x3F;
    for (uint32_t index = 0; index < count; ++index) {
        // Starts from a fresh payload so that no size, time or data is carried over from the
        // previous one.
        payload = Payload{};
        payload.location = Location{packetNumber, index, 0};
        uint32_t length = 0;
        if (!ReadPayloadHeader(area, types, payload, replicatedLength, timeDelta)) return;
        if ((payloadFlags >> 6) == 0) {
            // Without a length field the payload takes the rest of the area. If the count promises
            // more payloads, the next header read fails and parsing ends.
            length = static_cast<uint32_t>(areaLength - area.Position());
        } else if (!ReadSized(area, payloadFlags >> 6, length)) {
            return;
        }
        if (!area.ReadSpan(length, payload.data) ||
            !AddPayload(payload, replicatedLength, timeDelta, payloads))
            return;
    }
}

}  // namespace asfex
