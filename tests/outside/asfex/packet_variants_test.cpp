// Packets in every layout the format allows read alike: with or without
// error correction bytes, one or several payloads, every width of every
// length field, longer replicated data and compressed payloads.
#include <gtest/gtest.h>

#include "tests/outside/asfex/asf_file_bytes.h"
#include "tests/outside/asfex/asf_test_files.h"

namespace asftest {
namespace {

// Small enough for every length field to be one byte wide.
constexpr uint32_t kPacketSize = 200;
constexpr int kInfo = 3;

// The payloads to pack, one inner vector per data packet, and the frames a reader must return for
// them, in the same order.
struct Content {
    std::vector<std::vector<RawPayload>> packets;
    std::vector<ReadFrame> frames;
};

// Holds only for a payload that carries its whole media object; fragments and compressed payloads
// get their expected frames built by hand.
ReadFrame Whole(const RawPayload& payload) {
    return ReadFrame{payload.stream, payload.time, payload.data, payload.keyFrame};
}

// A single payload without padding or packet length runs to the end of its
// packet, so its size is what the packet leaves; otherwise `length`.
size_t LengthFor(const PacketFormat& format, const RawPayload& payload, size_t length) {
    // Type 0 means the field is absent. Any one of these three conditions lets a reader find the
    // payload's end without it filling the packet.
    if (format.multiplePayloads || format.paddingLengthType != 0 || format.packetLengthType != 0)
        return length;
    return SinglePayloadRoom(format, payload, kPacketSize);
}

// A key frame in two fragments, one audio and one information frame, then
// three or four audio frames in one compressed payload.
Content TheContent(const PacketFormat& format) {
    RawPayload first{kVideo, true, 7, 0, 0, 10000, {}, {}, {}, 0};
    // Copied before anything differs, so both fragments share stream, object number 7 and time,
    // which mark them as parts of one object.
    RawPayload second = first;
    // Set before the second LengthFor call, so that the room is worked out for the payload as it
    // will be packed.
    second.extraReplicated = {1, 2, 3, 4};
    const size_t firstLength = LengthFor(format, first, 120);
    second.offset = static_cast<uint32_t>(firstLength);
    // The object's size follows from what the two packets can hold. With the lengths 120 and 130
    // it is 250 bytes, more than a 200-byte packet, and the second fragment starts at offset 120.
    const Bytes key = DistinctBytes(1, firstLength + LengthFor(format, second, 130));
    first.data.assign(key.begin(), key.begin() + static_cast<std::ptrdiff_t>(firstLength));
    second.data.assign(key.begin() + static_cast<std::ptrdiff_t>(firstLength), key.end());
    // Each fragment states the size of the whole object, not its own length.
    first.objectSize = second.objectSize = static_cast<uint32_t>(key.size());

    RawPayload audio{kAudio, false, 3, 0, 0, 10005, {}, {}, {}, 0};
    audio.data = DistinctBytes(2, LengthFor(format, audio, 40));
    audio.objectSize = static_cast<uint32_t>(audio.data.size());
    RawPayload info{kInfo, false, 0, 0, 0, 10010, {}, {}, {}, 0};
    info.data = DistinctBytes(3, LengthFor(format, info, 30));
    info.objectSize = static_cast<uint32_t>(info.data.size());

    // The offset field carries a compressed payload's time: a byte holds little.
    const uint32_t compressedTime = format.offsetType == 1 ? 200 : 10040;
    // The closing 20 is the time step between the frames inside the payload, which the expected
    // times below repeat.
    RawPayload compressed{kAudio, false, 4, 0, 0, compressedTime, {}, {}, {}, 20};
    compressed.subPayloads = {DistinctBytes(4, 20), DistinctBytes(5, 30), DistinctBytes(6, 25)};
    // Each frame inside is preceded by a one-byte length, so three take 3 + 75 = 78 bytes.
    const size_t used = 3 + 20 + 30 + 25;
    const size_t room = LengthFor(format, compressed, used);
    // Where the payload must fill its packet, a fourth frame takes the rest less its own length
    // byte: a room of 150 would leave 150 - 78 - 1 = 71. With an explicit length, room equals used
    // and there are three.
    if (room > used) compressed.subPayloads.push_back(DistinctBytes(7, room - used - 1));

    Content content;
    // Only a format with several payloads can put audio and information in one packet. The
    // fragments stay apart in both layouts.
    if (format.multiplePayloads) {
        content.packets = {{first}, {second}, {audio, info}, {compressed}};
    } else {
        content.packets = {{first}, {second}, {audio}, {info}, {compressed}};
    }
    // The two fragments must come back as one frame with the joined bytes.
    content.frames = {ReadFrame{kVideo, 10000, key, true}, Whole(audio), Whole(info)};
    // Each frame inside is expected separately: at 10040, 10060 and 10080, or at 200, 220 and 240
    // with a one-byte offset field. Only the first time is stored, so a fourth at 260 is no
    // trouble for that byte.
    for (size_t i = 0; i < compressed.subPayloads.size(); ++i)
        content.frames.push_back(
            ReadFrame{kAudio, compressedTime + 20 * i, compressed.subPayloads[i], false});
    return content;
}

// Builds the packets in one format, puts them behind the writer's own header with its packet size
// changed to 200, and compares what is read.
void ExpectReads(const PacketFormat& format) {
    const Content content = TheContent(format);
    std::vector<Bytes> packets;
    for (const std::vector<RawPayload>& payloads : content.packets)
        packets.push_back(BuildPacket(format, payloads, kPacketSize));
    const BytesRead read =
        ReadFileBytes(FileWithPackets(WithPacketSize(WriterHeaderObject(), kPacketSize), packets));
    // A failed assertion leaves only this helper, so the sweeps go on with the next format.
    ASSERT_EQ(read.openResult, 0);
    EXPECT_EQ(read.frames, content.frames);
}

// Runs 2 x 2 x 4 x 4 x 4 = 256 formats, the value 0 standing for a field left out. The payload
// fields keep the defaults of PacketFormat.
TEST(AsfPacketVariantsTest, EveryWidthOfThePacketsLengthFields) {
    for (const bool errorCorrection : {true, false}) {
        for (const bool multiple : {true, false}) {
            for (unsigned packetLength = 0; packetLength < 4; ++packetLength) {
                for (unsigned sequence = 0; sequence < 4; ++sequence) {
                    for (unsigned padding = 0; padding < 4; ++padding) {
                        PacketFormat format;
                        format.errorCorrection = errorCorrection;
                        format.multiplePayloads = multiple;
                        format.packetLengthType = packetLength;
                        format.sequenceType = sequence;
                        format.paddingLengthType = padding;
                        SCOPED_TRACE(testing::Message()
                                     << "correction " << errorCorrection << " multiple " << multiple
                                     << " packet length " << packetLength << " sequence "
                                     << sequence << " padding " << padding);
                        ExpectReads(format);
                    }
                }
            }
        }
    }
}

// Runs 2 x 3 x 3 x 4 x 3 = 216 formats. The replicated length and offset start at 1 because a
// compressed payload is marked by the one and carries its time in the other; several payloads in a
// packet need their lengths.
TEST(AsfPacketVariantsTest, EveryWidthOfThePayloadsFields) {
    for (const bool multiple : {true, false}) {
        for (unsigned replicated = 1; replicated < 4; ++replicated) {
            for (unsigned offset = 1; offset < 4; ++offset) {
                for (unsigned objectNumber = 0; objectNumber < 4; ++objectNumber) {
                    for (unsigned payloadLength = 1; payloadLength < 4; ++payloadLength) {
                        PacketFormat format;
                        format.multiplePayloads = multiple;
                        format.replicatedLengthType = replicated;
                        format.offsetType = offset;
                        format.objectNumberType = objectNumber;
                        format.payloadLengthType = payloadLength;
                        SCOPED_TRACE(testing::Message()
                                     << "multiple " << multiple << " replicated " << replicated
                                     << " offset " << offset << " object number " << objectNumber
                                     << " payload length " << payloadLength);
                        ExpectReads(format);
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace asftest
