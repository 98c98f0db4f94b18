/*
 * Cuts media objects into payloads and lays them into packets of ASF_PACKET_SIZE bytes. Add opens
 * a packet when none is being filled, writes at most one payload per pass and closes the packet
 * once the object needs another; an object's end leaves it open for the next object. Close fills
 * in the padding length and payload count that Open could not know and moves the packet to
 * finished_, so a Flush has to follow the last Add.
 */
#include "outside/asfex/packet_writer.h"

#include <algorithm>

#include "outside/asfex/asf_guids.h"
#include "outside/asfex/asfex.h"
#include "outside/asfex/byte_appender.h"

namespace asfex {
namespace {

// Error correction present with two bytes of data; then multiple payloads
// with a 16-bit padding length; 8-bit replicated data length, 32-bit offset,
// 8-bit object number and stream number.
constexpr uint8_t kErrorCorrectionFlags = 0x82;
constexpr uint8_t kLengthTypeFlags = 0x11;
constexpr uint8_t kPropertyFlags = 0x5D;
// Payloads with 16-bit lengths.
constexpr uint8_t kPayloadLengthType = 0x80;
constexpr uint32_t kMaxPayloads = 63;
// Flags 1, their data 2, length types 1 and property flags 1 put the padding length at byte 5; its
// 2 bytes, the send time's 4 and the duration's 2 put the payload flags at 13.
constexpr size_t kPaddingAt = 5;
constexpr size_t kPayloadFlagsAt = 13;
constexpr size_t kPacketHeaderSize = 14;
// Stream, object number, offset, replicated data (length, object size,
// presentation time) and payload length.
constexpr size_t kPayloadHeaderSize = 1 + 1 + 4 + 1 + 8 + 2;

}  // namespace

PacketWriter::PacketWriter() { packet_.reserve(ASF_PACKET_SIZE); }

void PacketWriter::Open(uint32_t sendTime) {
    lastSendTime_ = std::max(lastSendTime_, sendTime);
    ByteAppender out(packet_);
    out.U8(kErrorCorrectionFlags);
    out.U16(0);
    out.U8(kLengthTypeFlags);
    out.U8(kPropertyFlags);
    out.U16(0);  // padding length, known at Close
    out.U32(lastSendTime_);
    out.U16(0);  // duration
    out.U8(kPayloadLengthType);
    payloads_ = 0;
}

void PacketWriter::Close() {
    const size_t padding = ASF_PACKET_SIZE - packet_.size();
    ByteAppender out(packet_);
    out.PatchU16(kPaddingAt, static_cast<uint16_t>(padding));
    // The count shares this byte with the length type: 3 payloads give 0x83. kMaxPayloads keeps
    // the count within the low six bits.
    packet_[kPayloadFlagsAt] = static_cast<uint8_t>(kPayloadLengthType | payloads_);
    out.Zeros(padding);
    finished_.insert(finished_.end(), packet_.begin(), packet_.end());
    packet_.clear();
    ++closed_;
}

void PacketWriter::Flush() {
    if (!packet_.empty()) Close();
}

PacketWriter::Placement PacketWriter::Add(int stream, bool keyFrame, uint8_t objectNumber,
                                          uint32_t presentationTime, uint32_t sendTime,
                                          std::span<const uint8_t> data) {
    Placement placement;
    const uint32_t objectSize = static_cast<uint32_t>(data.size());
    uint32_t offset = 0;
    bool first = true;
    do {
        if (packet_.empty()) Open(sendTime);
        const size_t used = packet_.size() + kPayloadHeaderSize;
        if (used >= ASF_PACKET_SIZE || payloads_ == kMaxPayloads) {
            Close();
            continue;
        }
        const uint32_t length =
            static_cast<uint32_t>(std::min<size_t>(ASF_PACKET_SIZE - used, objectSize - offset));
        // closed_ counts the packets before the one being filled, so it is that packet's index
        // from 0; ClearFinished does not reset it.
        if (first) placement.firstPacket = closed_;
        placement.lastPacket = closed_;
        first = false;

        ByteAppender out(packet_);
        out.U8(static_cast<uint8_t>(stream | (keyFrame ? kKeyFrameBit : 0)));
        out.U8(objectNumber);
        out.U32(offset);
        out.U8(8);
        out.U32(objectSize);
        out.U32(presentationTime);
        out.U16(static_cast<uint16_t>(length));
        out.Bytes(data.subspan(offset, length));
        ++payloads_;
        offset += length;
        // Data left over means this payload took all the room, so the packet closes with no
        // padding.
        if (offset < objectSize) Close();
    } while (offset < objectSize);
    return placement;
}

}  // namespace asfex
