/*
 * Builds ASF files in memory, byte by byte, for tests to read or damage. BuildPacket turns payload
 * descriptions into one packet of fixed size, and FileWithPackets puts such packets in a data
 * object behind a header object supplied by the caller. The other functions find, read or patch
 * fields in those bytes. Numbers are stored low byte first throughout. Optional lengths in
 * PacketFormat replace the computed ones, so a packet can state sizes that do not match its
 * contents.
 */
#include "tests/outside/asfex/asf_file_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace asftest {
namespace {

// ID 16, size 8, file ID 16, packet count 8 and two closing bytes, as FileWithPackets writes them.
constexpr size_t kDataObjectHeaderSize = 50;
const uint8_t kFilePropertiesId[16] = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                       0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
const uint8_t kDataObjectId[16] = {0x36, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                   0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};

// Appends the low byte first: 0x1234 with width 2 gives 34 12. A width of 0 appends nothing.
void Put(Bytes& out, uint64_t value, unsigned width) {
    for (unsigned i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Turns a two-bit type code into a byte count: 0, 1, 2 and 3 mean 0, 1, 2 and 4 bytes.
unsigned Width(unsigned type) { return type == 3 ? 4 : type; }

// A field of a width type; a value that does not fit is cut, as a damaged
// file would carry it.
void PutSized(Bytes& out, unsigned type, uint32_t value) { Put(out, value, Width(type)); }

// Writes one of two forms. With sub-payloads the offset field carries the time, the replicated
// length is 1 and a single time delta byte follows. Otherwise the replicated data holds the object
// size, the time and any extra bytes.
void AppendPayloadHeader(Bytes& out, const PacketFormat& format, const RawPayload& payload) {
    out.push_back(static_cast<uint8_t>(payload.stream | (payload.keyFrame ? 0x80 : 0)));
    PutSized(out, format.objectNumberType, payload.objectNumber);
    if (!payload.subPayloads.empty()) {
        PutSized(out, format.offsetType, payload.time);
        PutSized(out, format.replicatedLengthType, 1);
        out.push_back(payload.timeDelta);
        return;
    }
    PutSized(out, format.offsetType, payload.offset);
    // The 8 counts the object size and time written next, four bytes each.
    PutSized(out, format.replicatedLengthType,
             static_cast<uint32_t>(8 + payload.extraReplicated.size()));
    Put(out, payload.objectSize, 4);
    Put(out, payload.time, 4);
    out.insert(out.end(), payload.extraReplicated.begin(), payload.extraReplicated.end());
}

// Each sub-payload gets a one-byte length in front, so three bytes of data take four. Sub-payloads
// must stay within 255 bytes for that length to be true.
Bytes PayloadData(const RawPayload& payload) {
    if (payload.subPayloads.empty()) return payload.data;
    Bytes data;
    for (const Bytes& sub : payload.subPayloads) {
        data.push_back(static_cast<uint8_t>(sub.size()));
        data.insert(data.end(), sub.begin(), sub.end());
    }
    return data;
}

}  // namespace

// Goes from the highest byte down to rebuild the value; at() throws when the field runs past the
// end.
uint64_t LoadU64(const Bytes& bytes, size_t at) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = value << 8 | bytes.at(at + i);
    return value;
}

void StoreU64(Bytes& bytes, size_t at, uint64_t value) {
    for (int i = 0; i < 8; ++i) bytes.at(at + i) = static_cast<uint8_t>(value >> (8 * i));
}

void StoreU32(Bytes& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<uint8_t>(value >> (8 * i));
}

// The size follows the 16-byte object ID and counts the whole object, ID and size included.
size_t HeaderObjectSize(const Bytes& file) { return static_cast<size_t>(LoadU64(file, 16)); }

size_t FirstPacketOffset(const Bytes& file) { return HeaderObjectSize(file) + kDataObjectHeaderSize; }

// The data object starts where the header ends, and its size includes its own 50-byte head, so
// adding the two gives the end.
size_t DataObjectEnd(const Bytes& file) {
    const size_t header = HeaderObjectSize(file);
    return header + static_cast<size_t>(LoadU64(file, header + 16));
}

namespace {

// Searches the header object only, which must contain the file properties; without a match the
// result is the header's size, not an error.
size_t FilePropertiesAt(const Bytes& file) {
    const auto at = std::search(file.begin(), file.begin() + HeaderObjectSize(file),
                                std::begin(kFilePropertiesId), std::end(kFilePropertiesId));
    return static_cast<size_t>(at - file.begin());
}

// Object header, file ID, file size, creation date, packet count.
constexpr size_t kPlayDurationAt = 24 + 16 + 8 + 8 + 8;
// Then play and send duration, preroll and flags.
constexpr size_t kMinPacketSizeAt = kPlayDurationAt + 8 + 8 + 8 + 4;

}  // namespace

uint64_t PlayDuration(const Bytes& file) {
    return LoadU64(file, FilePropertiesAt(file) + kPlayDurationAt);
}

// Works on a copy and sets the smallest and largest packet size, which are neighbours, to the same
// value. The first is 64 + 28 = 92 bytes into the file properties object, the second at 96.
Bytes WithPacketSize(const Bytes& headerObject, uint32_t packetSize) {
    Bytes header = headerObject;
    const size_t at = FilePropertiesAt(header) + kMinPacketSizeAt;
    StoreU32(header, at, packetSize);
    StoreU32(header, at + 4, packetSize);
    return header;
}

// Must count the same fields as BuildPacket does for a single payload. With error correction, a
// one-byte padding field and no length or sequence, fixed is 3 + 2 + 1 + 6 = 12; a 15-byte payload
// header then leaves 73 of 100 bytes. The packet must be larger than both together, as the
// subtraction is unsigned.
size_t SinglePayloadRoom(const PacketFormat& format, const RawPayload& payload, uint32_t packetSize) {
    Bytes header;
    AppendPayloadHeader(header, format, payload);
    const size_t fixed = (format.errorCorrection ? 3 : 0) + 2 + Width(format.packetLengthType) +
                         Width(format.sequenceType) + Width(format.paddingLengthType) + 6;
    return packetSize - fixed - header.size();
}

Bytes BuildPacket(const PacketFormat& format, const std::vector<RawPayload>& payloads,
                  uint32_t packetSize) {
    // The body is built first because the padding and packet length in front of it depend on its
    // size.
    Bytes body;
    if (format.multiplePayloads) {
        // The low six bits hold the number of payloads and the top two the length type: three
        // payloads with type 2 give 0x83. More than 63 payloads would spill into the type bits.
        body.push_back(static_cast<uint8_t>(format.payloadLengthType << 6 | payloads.size()));
        for (size_t i = 0; i < payloads.size(); ++i) {
            AppendPayloadHeader(body, format, payloads[i]);
            const Bytes data = PayloadData(payloads[i]);
            const bool last = i + 1 == payloads.size();
            // Only the last payload can be given a false length; those before it keep their true
            // size, so a reader still reaches it.
            PutSized(body, format.payloadLengthType,
                     last && format.payloadLength ? *format.payloadLength
                                                  : static_cast<uint32_t>(data.size()));
            body.insert(body.end(), data.begin(), data.end());
        }
    } else {
        // A single payload has no length field of its own; at(0) throws if the list is empty.
        AppendPayloadHeader(body, format, payloads.at(0));
        const Bytes data = PayloadData(payloads[0]);
        body.insert(body.end(), data.begin(), data.end());
    }

    Bytes packet;
    if (format.errorCorrection) packet = {0x82, 0x00, 0x00};
    packet.push_back(static_cast<uint8_t>(format.packetLengthType << 5 | format.paddingLengthType << 3 |
                                          format.sequenceType << 1 |
                                          (format.multiplePayloads ? 1 : 0)));
    // 0x40 is type 1 in the top two bits, for the one-byte stream number. Object number, offset
    // and replicated length types 1, 3 and 1 give 0x5D.
    packet.push_back(static_cast<uint8_t>(0x40 | format.objectNumberType << 4 |
                                          format.offsetType << 2 | format.replicatedLengthType));
    // The 6 stands for the send time and duration, which are written after the sized fields.
    const size_t fixed = packet.size() + Width(format.packetLengthType) +
                         Width(format.sequenceType) + Width(format.paddingLengthType) + 6;
    EXPECT_LE(fixed + body.size(), packetSize) << "the payloads do not fit the packet";
    // Without a padding field the packet length says where the data ends.
    const uint32_t padding = static_cast<uint32_t>(packetSize - fixed - body.size());
    const uint32_t length =
        format.paddingLengthType == 0 ? static_cast<uint32_t>(fixed + body.size()) : packetSize;
    // With fixed 12, a 60-byte body and a packet size of 100, the length is 100 and the padding
    // 28, unless format replaces them.
    PutSized(packet, format.packetLengthType, format.packetLength.value_or(length));
    PutSized(packet, format.sequenceType, 0);
    PutSized(packet, format.paddingLengthType, format.padding.value_or(padding));
    Put(packet, 0, 4);  // send time
    Put(packet, 0, 2);  // duration
    packet.insert(packet.end(), body.begin(), body.end());
    // Adds the padding itself as zero bytes, so the packet has its full size whatever its fields
    // claim.
    packet.resize(packetSize, 0);
    return packet;
}

Bytes FileWithPackets(const Bytes& headerObject, const std::vector<Bytes>& packets) {
    Bytes file = headerObject;
    file.insert(file.end(), std::begin(kDataObjectId), std::end(kDataObjectId));
    size_t dataSize = kDataObjectHeaderSize;
    for (const Bytes& packet : packets) dataSize += packet.size();
    // The size covers the object's own head as well: two packets of 100 bytes give 250.
    Put(file, dataSize, 8);
    file.insert(file.end(), 16, 0);  // file ID
    Put(file, packets.size(), 8);
    Put(file, 0x0101, 2);
    for (const Bytes& packet : packets) file.insert(file.end(), packet.begin(), packet.end());
    return file;
}

// The child goes at the very end, so headerObject must be the header alone, with no data object
// behind it.
Bytes WithHeaderChild(const Bytes& headerObject, const Bytes& id, const Bytes& body) {
    Bytes header = headerObject;
    header.insert(header.end(), id.begin(), id.end());
    // A child's size includes its 16-byte ID and the 8-byte size itself.
    Put(header, 24 + body.size(), 8);
    header.insert(header.end(), body.begin(), body.end());
    // Set after the child is in place, so that the header's size covers it.
    StoreU64(header, 16, header.size());
    // The child count is a 32-bit field at 24, so the upper half of the eight bytes loaded belongs
    // to what follows and is masked off.
    const uint32_t children = static_cast<uint32_t>(LoadU64(header, 24) & 0xFFFFFFFF);
    StoreU32(header, 24, children + 1);
    return header;
}

}  // namespace asftest
