// Damaged and unusual .264 files read cleanly through the module: frames
// above the recorders' buffer, key lengths above 32, headers cut short,
// sections past the end, lying length fields, tiny frames, a fourth stream.
// These also run under the sanitizers.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "media_source/recorder_info_block.h"
#include "tests/plugins/multi/multi_test_support.h"
#include "tests/support/test_time.h"

namespace multitest {
namespace {

using multifixture::RecorderAsfBuilder;
using multifixture::RecorderHeaderSpec;
using testsupport::MakeSystemTime;
using testsupport::SystemTimeText;

// The bytes step by 7 modulo 256, so a value returns only after 256 bytes, and a shifted or cut
// frame does not compare equal. Frames of four bytes or more begin with the start code 00 00 00
// 01; shorter ones keep the bare pattern. With seed 9, byte 4 is 9 + 28 = 37.
std::vector<uint8_t> PlainFrame(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
    if (size >= 4) bytes[0] = bytes[1] = bytes[2] = 0, bytes[3] = 1;
    return bytes;
}

class AsfMendsTest : public ::testing::Test {
protected:
    void SetUp() override { folder_ = FreshFolder("asf_mends"); }

    // Each call writes to the same name in the test's folder, so a test that loops replaces its
    // file in every round. EXPECT is used because an ASSERT cannot stand in a function that
    // returns a value; after a failed write the test goes on.
    std::string Write(const RecorderAsfBuilder& builder) {
        const std::string path = folder_ + kName;
        std::string error;
        EXPECT_TRUE(builder.Write(path, &error)) << error;
        return path;
    }

    std::string folder_;
};

TEST_F(AsfMendsTest, AFrameAboveTheRecordersBufferComesOutWhole) {
    const std::vector<uint8_t> large = PlainFrame(600000, 3);
    const std::vector<uint8_t> small = PlainFrame(900, 5);
    RecorderAsfBuilder builder;
    // Large and small frames alternate, so the small one at 80 ms also shows that nothing of the
    // 600,000 bytes before it stays in the result or in its size.
    builder.Video(0, small, true).Video(40, large, false).Video(80, small, false).Video(120, large, true);
    OpenedFile file(Write(builder));
    ASSERT_EQ(file.Result(), 0);
    const std::vector<FrameCopy> frames = file.ReadAll();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0].bytes, small);
    EXPECT_EQ(frames[1].bytes, large);
    EXPECT_EQ(frames[2].bytes, small);
    EXPECT_EQ(frames[3].bytes, large);
}

TEST_F(AsfMendsTest, AKeyLengthAbove32IsHeldTo32) {
    RecorderHeaderSpec header;
    header.key = "abc";
    // The header claims 40 characters for a key of three. Reading as many as the field says would
    // go beyond the 32 that are allowed for.
    header.keyLength = 40;
    const std::vector<uint8_t> plain = PlainFrame(100, 9);
    RecorderAsfBuilder builder;
    builder.Header(header).Video(0, plain, true);
    const std::string path = Write(builder);

    OpenedFile matched(path, {"abc"}, 1);
    ASSERT_EQ(matched.Result(), 0);
    const std::vector<FrameCopy> frames = matched.ReadAll();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].bytes, plain);
    // A wrong key gives result 2, which sets it apart from the 1 given for a file that cannot be
    // opened at all. The key differs in its last letter only, so the comparison has to reach that
    // far.
    EXPECT_EQ(OpenedFile(path, {"abd"}, 1).Result(), 2);
}

TEST_F(AsfMendsTest, AHeaderOf108To115BytesGivesTextsAndTimeOnly) {
    for (const size_t length : {108u, 112u, 115u}) {
        SCOPED_TRACE(length);
        RecorderHeaderSpec header;
        header.start = MakeSystemTime(2016, 3, 5, 10, 15, 30);
        header.deviceTexts = {"ONE", "TWO", "THREE", "FOUR", "FIVEFIVE"};
        // Input names and a key are set but lie behind the cut. They are there to show that the
        // reader takes nothing from sections that the shortened block no longer holds.
        header.inputNames = std::vector<std::string>{"A", "B"};
        header.key = "secret";
        // The lengths are the two ends of the range and one between; at 116 bytes, the next length
        // up, the fixed part of the header is whole.
        header.cutAt = length;
        const std::vector<uint8_t> plain = PlainFrame(64, 1);
        RecorderAsfBuilder builder;
        builder.Header(header).Video(0, plain, true);
        // No key block is read, so no key is asked for.
        OpenedFile file(Write(builder), {}, 1);
        ASSERT_EQ(file.Result(), 0);
        EXPECT_EQ(SystemTimeText(file.Info().start), SystemTimeText(MakeSystemTime(2016, 3, 5, 10, 15, 30)));
        ZIDERO_TERMINAL_INFO terminal{};
        ASSERT_EQ(Module().ZIDERO_FEGetTerminalInfo(file.Handle(), &terminal), 0);
        EXPECT_STREQ(terminal.texts[3], "FOUR");
        // Layout A's fifth text starts at 104: a 108-byte block holds four of its characters.
        if (length == 108) {
            EXPECT_STREQ(terminal.text5, "FIVE");
        }
        ZIDERO_IO_NAME names{};
        EXPECT_EQ(Module().ZIDERO_FEGetIOName(file.Handle(), &names), 1);
        // Both outputs start with values that are neither null nor zero, so the checks below pass
        // only if the call really wrote them. The pointer made from 1 is never followed.
        const uint8_t* head = reinterpret_cast<const uint8_t*>(1);
        uint32_t headLength = 1;
        ASSERT_EQ(Module().ZIDERO_FEGetVideoHead(file.Handle(), &head, &headLength), 0);
        EXPECT_EQ(head, nullptr);
        EXPECT_EQ(headLength, 0u);
        const std::vector<FrameCopy> frames = file.ReadAll();
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_NE(frames[0].bytes, plain);  // still scrambled: no key block was read
    }
}

TEST_F(AsfMendsTest, ASectionPastTheEndEndsTheWalk) {
    struct Case {
        size_t cutAt;
        bool names;
        uint32_t videoHead;
    };
    // Input names fit in the first; the key block, flagged after them, does not.
    for (const Case& c : {Case{116 + 180 + 67, true, 116 + 180}, Case{116 + 179, false, 116},
                          Case{116, false, 116}}) {
        SCOPED_TRACE(c.cutAt);
        RecorderHeaderSpec header;
        header.inputNames = std::vector<std::string>{"IN1", "IN2", "IN3", "IN4", "IN5", "IN6", "IN7", "IN8"};
        header.key = "secret";
        header.cutAt = c.cutAt;
        RecorderAsfBuilder builder;
        builder.Header(header).Video(0, PlainFrame(64, 2), true);
        const std::string path = Write(builder);
        // No key is offered although the header was given one. The open still succeeds, because a
        // key block that does not fit is not read and so asks for nothing.
        OpenedFile file(path, {}, 1);
        ASSERT_EQ(file.Result(), 0);
        ZIDERO_IO_NAME names{};
        EXPECT_EQ(Module().ZIDERO_FEGetIOName(file.Handle(), &names), c.names ? 0 : 1);
        if (c.names) {
            // The eighth name is the last in the section, so finding it shows that the section was
            // read to its end.
            EXPECT_STREQ(names.names[7], "IN8");
        }
        const uint8_t* head = nullptr;
        uint32_t headLength = 0;
        ASSERT_EQ(Module().ZIDERO_FEGetVideoHead(file.Handle(), &head, &headLength), 0);
        ASSERT_EQ(headLength, c.videoHead);
        EXPECT_EQ(std::vector<uint8_t>(head, head + headLength),
                  std::vector<uint8_t>(builder.HeaderBlock().begin(), builder.HeaderBlock().begin() + c.videoHead));
    }
}

// The GPS block sits at 12 (alone) and needs 48 bytes; the driven distance
// 4 more, and a length field that reaches past 60.
TEST_F(AsfMendsTest, InformationFramesAreReadOnlyWithinTheirBytes) {
    struct Case {
        const char* what;
        size_t frameBytes;
        uint16_t lengthField;
        uint16_t flags;
        uint32_t size;
        uint32_t distance;
    };
    // With 59 bytes the GPS block is one short of 60, and only the 4 bytes of flags are left. At
    // 62 it fits, but half the distance is missing, so that stays 0; at 64 it is whole. In the
    // fourth case the bytes are there, but a length field of 60 does not cover them. The last
    // block is shorter than its own four-byte head.
    const Case cases[] = {
        {"GPS cut short", 59, 64, 0, 4, 0},
        {"length field above the frame, distance cut short", 62, 0xFFFF, 1, 48, 0},
        {"length field above the frame, distance whole", 64, 0xFFFF, 1, 48, 0x04030201},
        {"length field below the distance", 64, 60, 1, 48, 0},
        {"three bytes", 3, 0, 0, 4, 0},
    };
    RecorderAsfBuilder builder;
    builder.Video(0, PlainFrame(64, 3), true);
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::vector<uint8_t> block(cases[i].frameBytes, 0x41);
        // Flags and length are stored low byte first. The 8 marks a GPS block, and a length of 64
        // is written as 64, 0.
        const uint8_t head[4] = {8, 0, static_cast<uint8_t>(cases[i].lengthField),
                                 static_cast<uint8_t>(cases[i].lengthField >> 8)};
        // The copy is held to the block's size, since the three-byte case has no room for all
        // four.
        std::copy_n(head, std::min<size_t>(4, block.size()), block.begin());
        // Bytes 60 to 63 become 1, 2, 3 and 4, which read low byte first as 0x04030201. The second
        // bound leaves out those that a shorter block lacks.
        for (size_t j = 60; j < 64 && j < block.size(); ++j) block[j] = static_cast<uint8_t>(j - 59);
        builder.RawInfo(40 * (i + 1), block);
    }
    OpenedFile file(Write(builder));
    ASSERT_EQ(file.Result(), 0);
    const std::vector<FrameCopy> frames = file.ReadAll();
    ASSERT_EQ(frames.size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        // The video frame written first takes index 0, so case i is found at i + 1.
        const FrameCopy& frame = frames[i + 1];
        EXPECT_EQ(frame.type, 3u);
        ASSERT_EQ(frame.bytes.size(), cases[i].size);
        ExtInfoBlocks blocks;
        ASSERT_TRUE(FindExtInfoBlocks(frame.bytes.data(), frame.bytes.size(), blocks));
        EXPECT_EQ(blocks.flags, cases[i].flags);
        // Where only the flags came out there is no GPS block to look into.
        if (blocks.hasGps) {
            EXPECT_EQ(blocks.gps.valid, 1u);  // 'A'
            EXPECT_EQ(blocks.gps.drivenDistance, cases[i].distance);
        }
    }
}

TEST_F(AsfMendsTest, FramesShorterThanTheStartCodeOrTheKeyAreTouchedOnlyWhereTheyHaveBytes) {
    RecorderHeaderSpec header;
    header.key = "abc";
    const std::vector<uint8_t> tiny = {0xAB, 0xCD};
    const std::vector<uint8_t> shortKey = PlainFrame(10, 4);
    RecorderAsfBuilder builder;
    // The three frames try different limits: two bytes cannot hold a start code, ten are less than
    // the 32 a key may have, and one is the least a frame can carry.
    builder.Header(header).Video(0, tiny, false).Video(40, shortKey, true).Video(80, {0x77}, true);
    OpenedFile file(Write(builder), {"abc"}, 1);
    ASSERT_EQ(file.Result(), 0);
    const std::vector<FrameCopy> frames = file.ReadAll();
    ASSERT_EQ(frames.size(), 3u);
    // The start code is cut to the frame, so only its first two zeros are written. The one-byte
    // key frame below keeps its 0x77.
    EXPECT_EQ(frames[0].bytes, (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(frames[1].bytes, shortKey);
    EXPECT_EQ(frames[2].bytes, (std::vector<uint8_t>{0x77}));
}

TEST_F(AsfMendsTest, FramesOfAFourthStreamArePassedOver) {
    RecorderAsfBuilder builder;
    builder.FourthStream();
    const std::vector<uint8_t> first = PlainFrame(300, 6);
    const std::vector<uint8_t> second = PlainFrame(400, 7);
    // Frames of the extra stream stand before, between and behind the others, so a reader that
    // stops at the first one, or hands one out, does not arrive at exactly three frames.
    builder.FourthStreamFrame(0, {1, 2, 3}).Video(0, first, true).FourthStreamFrame(20, {4, 5, 6});
    builder.FourthStreamFrame(30, {7}).Audio(40, AudioFrames(1)[0]).Video(40, second, false);
    builder.FourthStreamFrame(60, {8});
    OpenedFile file(Write(builder));
    ASSERT_EQ(file.Result(), 0);
    const std::vector<FrameCopy> frames = file.ReadAll();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].bytes, first);
    EXPECT_EQ(frames[1].type, 2u);
    // The builder counts in milliseconds and the module in microseconds, so 40 becomes 40000.
    EXPECT_EQ(frames[1].pts, 40000u);
    EXPECT_EQ(frames[2].bytes, second);
    EXPECT_EQ(frames[2].type, 1u);
}

}  // namespace
}  // namespace multitest

namespace multitest {
namespace {

// An ASF muxed by another program and given a recorder's name has no
// recorder header block: it is refused instead of playing nothing.
TEST(ForeignAsfTest, AnAsfWithoutTheRecorderHeaderBlockIsRefused) {
    const std::string folder = FreshFolder("foreign_asf");
    std::string annexB;
    // The pictures are joined end to end into one raw H.264 stream. That needs no container,
    // because each picture brings its own start code.
    for (const auto& picture : Pictures(kGop)) annexB.append(picture.bytes.begin(), picture.bytes.end());
    WriteBytes(folder + "in.h264", std::vector<uint8_t>(annexB.begin(), annexB.end()));
    // The name follows the recorders' pattern, so the refusal can only come from what is inside
    // the file.
    const std::string path = folder + "H20160305-101500P1N110.264";
    int status = -1;
    // The command copies the pictures without encoding them again and adds a generated A-law tone
    // as sound. It needs ffmpeg on the path, and the test fails rather than skips without it.
    RunCommand("ffmpeg -v error -f h264 -framerate 25 -i '" + folder + "in.h264' -f lavfi -i "
               "sine=frequency=440:sample_rate=8000:duration=0.4 -c:v copy -c:a pcm_alaw -f asf '" + path + "'",
               &status);
    ASSERT_EQ(status, 0);
    // The outputs for device texts and input names are null here, as only the result counts.
    EXPECT_EQ(Module().ZIDERO_CheckFile(path.c_str(), nullptr, 0, 0, nullptr, nullptr), 1);
    EXPECT_EQ(OpenedFile(path).Result(), 1);
    // The project's own recordings still open.
    std::string error;
    // This is the counterpart to the refusal: the same kind of name in the same folder opens once
    // the header block is there. P2 in place of P1 keeps it from replacing the foreign file.
    ASSERT_TRUE(Recording(kGop).Write(folder + "H20160305-101500P2N110.264", &error)) << error;
    EXPECT_EQ(OpenedFile(folder + "H20160305-101500P2N110.264").Result(), 0);
}

}  // namespace
}  // namespace multitest
