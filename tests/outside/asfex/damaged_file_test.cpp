// Damaged files give a clean error at open, or lose only the damaged frames.
#include <gtest/gtest.h>

#include <functional>

#include "tests/outside/asfex/asf_file_bytes.h"
#include "tests/outside/asfex/asf_test_files.h"

namespace asftest {
namespace {

const Bytes kContentEncryptionId = {0xFB, 0xB3, 0x11, 0x22, 0x23, 0xBD, 0xD2, 0x11,
                                    0xB4, 0xB7, 0x00, 0xA0, 0xC9, 0x55, 0xFC, 0x6E};

// A payload that is a complete object by itself: offset 0 and an object size equal to its data.
// The seed combines stream and number, so video 2 gets 1002 and audio 0 gets 2000; contents stay
// distinct for numbers below 1000. Video objects are marked as key frames.
RawPayload WholeObject(int stream, uint32_t number, uint32_t time, size_t length) {
    const Bytes data = DistinctBytes(stream * 1000 + number, length);
    return RawPayload{stream, stream == kVideo, number, 0, static_cast<uint32_t>(length), time,
                      data, {}, {}, 0};
}

// Object number, object size and time stay those of the whole, which is what ties the pieces
// together. The range must lie inside the whole's data: offset 200 and length 100 take the last
// third of a 300-byte object.
RawPayload Fragment(const RawPayload& whole, uint32_t offset, size_t length) {
    RawPayload fragment = whole;
    fragment.offset = offset;
    fragment.data.assign(whole.data.begin() + offset, whole.data.begin() + offset + length);
    return fragment;
}

// No preroll is added, unlike in Expected: a hand-made payload already carries the time that the
// reader returns.
ReadFrame Read(const RawPayload& whole) {
    return ReadFrame{whole.stream, whole.time, whole.data, whole.keyFrame};
}

// A good packet before and after the one under test.
const RawPayload kBefore = WholeObject(kVideo, 1, 10000, 500);
// Number 2 and time 10040 are left free between the two good frames for the packet under test.
const RawPayload kAfter = WholeObject(kVideo, 3, 10080, 500);

// The writer's header declares streams 1 to 3, which fits kVideo and kAudio. Its packet size also
// holds here, so `packet` must be ASF_PACKET_SIZE long, or the good packet behind it would not
// start where the reader looks for it.
Bytes Surrounded(const Bytes& packet) {
    const PacketFormat format;
    return FileWithPackets(WriterHeaderObject(), {BuildPacket(format, {kBefore}, ASF_PACKET_SIZE), packet,
                                                  BuildPacket(format, {kAfter}, ASF_PACKET_SIZE)});
}

TEST(AsfDamagedFileTest, DamageInTheHeaderFailsTheOpen) {
    const Bytes good = Surrounded(BuildPacket(PacketFormat{}, {WholeObject(kAudio, 0, 10040, 104)},
                                              ASF_PACKET_SIZE));
    // The undamaged file must open, so that each failure below comes from its own damage.
    ASSERT_EQ(ReadFileBytes(good).openResult, 0);
    const size_t header = HeaderObjectSize(good);

    struct Case {
        const char* name;
        std::function<Bytes()> make;
        int result;
    };
    // Each case changes its own copy of the good file. An object's size field lies at offset 16,
    // behind its identifier, and the header's first inner object starts at 30, so its size is at
    // 46. The data object starts at `header`; cutting at `header` + 20 leaves its identifier and
    // half of its size field.
    const Case cases[] = {
        {"empty", [] { return Bytes{}; }, ASF_E_FORMAT},
        {"wrong header identifier", [&] { Bytes b = good; b[3] ^= 0xFF; return b; }, ASF_E_FORMAT},
        {"header larger than the file",
         [&] { Bytes b = good; StoreU64(b, 16, b.size() + 1); return b; }, ASF_E_FORMAT},
        {"header above the limit",
         [&] {
             Bytes b = good;
             // The file is made longer than the size it declares, so that only the limit can
             // reject it and not the check against the file's length.
             b.resize(ASF_MAX_HEADER_OBJECT + 4096);
             StoreU64(b, 16, ASF_MAX_HEADER_OBJECT + 1);
             return b;
         },
         ASF_E_FORMAT},
        {"cut inside the header", [&] { return Bytes(good.begin(), good.begin() + header / 2); },
         ASF_E_FORMAT},
        {"an object inside the header larger than the header",
         [&] { Bytes b = good; StoreU64(b, 30 + 16, header); return b; }, ASF_E_FORMAT},
        {"no data object", [&] { Bytes b = good; b[header] ^= 0xFF; return b; }, ASF_E_FORMAT},
        {"cut before the data object ends its own header",
         [&] { return Bytes(good.begin(), good.begin() + header + 20); }, ASF_E_FORMAT},
        {"content encryption object",
         [&] {
             // Nothing else is wrong with this file, and the open must report encryption as an
             // error of its own, not as a bad format.
             return FileWithPackets(
                 WithHeaderChild(WriterHeaderObject(), kContentEncryptionId, Bytes(16, 0)), {});
         },
         ASF_E_ENCRYPTED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadFileBytes(c.make()).openResult, c.result);
    }
}

TEST(AsfDamagedFileTest, DamageInAPacketLosesOnlyItsFrames) {
    const RawPayload audio = WholeObject(kAudio, 0, 10040, 104);
    const RawPayload video = WholeObject(kVideo, 2, 10040, 300);
    PacketFormat withLength;
    // The packet length field is absent by default, so it needs a width before a false value can
    // be written. The padding and payload length fields are words by default and need no such
    // step.
    withLength.packetLengthType = 2;
    withLength.packetLength = ASF_PACKET_SIZE + 1;
    PacketFormat withPadding;
    withPadding.padding = ASF_PACKET_SIZE + 1;
    PacketFormat payloadPast;
    // Only the last payload gets the false length, so an audio payload ahead of it must still be
    // read.
    payloadPast.payloadLength = ASF_PACKET_SIZE;
    RawPayload huge = video;
    // Only the declared size grows; the data stays at 300 bytes. This size is above the limit,
    // while the 1 MiB below is under it and too large only for this small file.
    huge.objectSize = 20 * 1024 * 1024;
    RawPayload largerThanTheFile = video;
    largerThanTheFile.objectSize = 1024 * 1024;
    RawPayload undeclared = audio;
    undeclared.stream = 9;
    // Same stream and time as the video object but another number, so it interrupts that object
    // when placed between its fragments.
    RawPayload otherObject = WholeObject(kVideo, 5, 10040, 300);

    struct Case {
        const char* name;
        Bytes packet;
        std::vector<ReadFrame> kept;  // between the good frames before and after
    };
    const PacketFormat plain;
    // A broken object is dropped whole, while complete objects in the same packet are kept. In the
    // gap case bytes 100 to 199 are missing; in the overlap case the second fragment starts at 150
    // where 200 is due, and the object is lost although all its bytes are present. In the
    // interrupted case the late second fragment does not revive the object.
    const Case cases[] = {
        {"intact", BuildPacket(plain, {audio, video}, ASF_PACKET_SIZE), {Read(audio), Read(video)}},
        {"packet length beyond the packet size", BuildPacket(withLength, {audio}, ASF_PACKET_SIZE), {}},
        {"padding larger than the packet", BuildPacket(withPadding, {audio}, ASF_PACKET_SIZE), {}},
        {"payload past the packet", BuildPacket(payloadPast, {audio, video}, ASF_PACKET_SIZE),
         {Read(audio)}},
        {"object above 16 MiB", BuildPacket(plain, {audio, Fragment(huge, 0, 300)}, ASF_PACKET_SIZE),
         {Read(audio)}},
        {"object larger than the rest of the file",
         BuildPacket(plain, {Fragment(largerThanTheFile, 0, 300)}, ASF_PACKET_SIZE), {}},
        {"fragment gap",
         BuildPacket(plain, {Fragment(video, 0, 100), Fragment(video, 200, 100), audio}, ASF_PACKET_SIZE),
         {Read(audio)}},
        {"fragment overlap",
         BuildPacket(plain, {Fragment(video, 0, 200), Fragment(video, 150, 150)}, ASF_PACKET_SIZE), {}},
        {"fragment past the object's size",
         [&] {
             // Starts at 200 and is stretched to 150 bytes, so it ends at 350 in an object of 300.
             RawPayload last = Fragment(video, 200, 100);
             last.data.resize(150);
             return BuildPacket(plain, {Fragment(video, 0, 200), last}, ASF_PACKET_SIZE);
         }(),
         {}},
        {"fragments of another object between",
         BuildPacket(plain, {Fragment(video, 0, 100), otherObject, Fragment(video, 100, 200)},
                     ASF_PACKET_SIZE),
         {Read(otherObject)}},
        {"undeclared stream", BuildPacket(plain, {undeclared, video}, ASF_PACKET_SIZE), {Read(video)}},
        {"replicated data too short to hold size and time",
         [&] {
             RawPayload shortData = audio;
             // With the default format the packet header takes 14 bytes. The first payload has 17
             // bytes of fields (stream 1, number 1, offset 4, replicated length 1, replicated data
             // 8, payload length 2) and 300 of data. Six more bytes lead to the length byte at
             // 337. Other field widths in PacketFormat would move it.
             Bytes packet = BuildPacket(plain, {video, shortData}, ASF_PACKET_SIZE);
             // The second payload's replicated data length: after the packet
             // header, the first payload and the second's stream, object number
             // and offset bytes.
             packet[14 + 17 + video.data.size() + 6] = 4;
             return packet;
         }(),
         {Read(video)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BytesRead read = ReadFileBytes(Surrounded(c.packet));
        ASSERT_EQ(read.openResult, 0);
        // Both good frames are expected in every case, so damage must not spill over into the next
        // packet.
        std::vector<ReadFrame> expected{Read(kBefore)};
        expected.insert(expected.end(), c.kept.begin(), c.kept.end());
        expected.push_back(Read(kAfter));
        EXPECT_EQ(read.frames, expected);
    }
}

TEST(AsfDamagedFileTest, AnIndexEntryPastTheDataIsIgnored) {
    const std::string folder = FreshFolder("bad_index");
    const std::vector<Frame> frames = SyntheticRecording(150, 10, 9000, 1500);
    const StreamNumbers streams = WriteFile(folder + "intact.asf", StreamSetup{}, frames);
    Bytes file = ReadBytes(folder + "intact.asf");
    const size_t index = DataObjectEnd(file);
    // The index object follows the data object: 56 bytes of its own header, then entries of 6
    // bytes. The check makes sure that six entries exist; the sixth starts at 56 + 30 = 86, and
    // its first four bytes are the packet number.
    ASSERT_LT(index + 56 + 6 * 6, file.size());
    // The sixth entry names a packet far behind the data.
    StoreU32(file, index + 56 + 5 * 6, 0x00FFFFFF);
    WriteBytes(folder + "damaged.asf", file);

    AsfReader* intact = nullptr;
    AsfReader* damaged = nullptr;
    ASSERT_EQ(ASF_CreateReader(&intact, (folder + "intact.asf").c_str()), 0);
    ASSERT_EQ(ASF_CreateReader(&damaged, (folder + "damaged.asf").c_str()), 0);
    // A failed call is compared by its result with an empty frame. TakeFrame would fail the test
    // on it, though both readers may rightly report the same error.
    const auto answer = [](AsfReader* reader, int (*call)(AsfReader*, AsfFrame*)) {
        AsfFrame frame{};
        const int result = call(reader, &frame);
        return std::make_pair(result, result == 0 ? TakeFrame(result, frame) : ReadFrame{});
    };
    for (const uint64_t time : {uint64_t{0}, uint64_t{11000}, uint64_t{13333}, uint64_t{16000}}) {
        SCOPED_TRACE(time);
        // The intact file supplies the right answers. Steps depend on the reader's position, so
        // both readers must make the same calls in the same order.
        ASSERT_EQ(ASF_SeekFrame(intact, 0, time, 0), 0);
        ASSERT_EQ(ASF_SeekFrame(damaged, 0, time, 0), 0);
        EXPECT_EQ(answer(damaged, ASF_ReadFrame), answer(intact, ASF_ReadFrame));
        EXPECT_EQ(answer(damaged, ASF_BackwardIFrame), answer(intact, ASF_BackwardIFrame));
        EXPECT_EQ(answer(damaged, ASF_ForwardIFrame), answer(intact, ASF_ForwardIFrame));
    }
    ASF_DestroyReader(intact);
    ASF_DestroyReader(damaged);
    // Plain reading from start to end must still give every frame despite the bad entry.
    EXPECT_EQ(ReadWholeFile(folder + "damaged.asf"), Expected(frames, streams));
}

}  // namespace
}  // namespace asftest
