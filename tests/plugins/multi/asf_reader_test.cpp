// A recorder .264 file read through the module's exports: file information,
// device texts in both layouts, input names, every frame, information
// records, audio, seeks and key-frame steps, and the video head.
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "media_source/recorder_info_block.h"
#include "tests/fixtures/media_streams/frame_number_pattern.h"
#include "tests/fixtures/media_streams/h264_picture_decoder.h"
#include "tests/plugins/multi/multi_test_support.h"
#include "tests/support/test_files.h"
#include "tests/support/test_time.h"

namespace multitest {
namespace {

using multifixture::RecorderHeaderSpec;
using testsupport::MakeSystemTime;
using testsupport::SystemTimeText;

// Pictures 40 ms apart make this two seconds. The tests count on what follows from it: five key
// frames, one every 400 ms, a hundred audio frames and two information records. Another number
// here changes the expected lists and the seek targets.
constexpr int kPictures = 50;

// Fills the header with input names and the spare section but sets no key. The video head test
// adds up the sizes of just these sections, so one more or one less here changes the length it
// expects.
RecorderHeaderSpec FullHeader(DeviceTextLayout layout) {
    RecorderHeaderSpec header;
    header.layout = layout;
    header.start = MakeSystemTime(2016, 3, 5, 10, 15, 0);
    header.inputNames = std::vector<std::string>{"DOOR", "BRAKE", "LEFT", "RIGHT", "REVERSE", "HORN", "LAMP", "IN8"};
    header.spareSection = true;
    return header;
}

class AsfReaderTest : public ::testing::Test {
protected:
    void SetUp() override { folder_ = FreshFolder("asf_reader"); }

    // The name is the caller's choice because the reader draws on it: its first letter decides the
    // layout of the device texts, and its digits can supply the start time.
    std::string Write(const std::string& name, const multifixture::RecorderAsfBuilder& builder) {
        const std::string path = folder_ + name;
        std::string error;
        EXPECT_TRUE(builder.Write(path, &error)) << error;
        return path;
    }

    std::string folder_;
};

TEST_F(AsfReaderTest, FileInformationDeviceTextsAndInputNames) {
    struct Case {
        const char* name;
        DeviceTextLayout layout;
        uint8_t deviceFlags;
    };
    // Layout A for names beginning with 'H', B with its flag byte otherwise.
    for (const Case& c : {Case{"H20160305-101500P1N110.264", DeviceTextLayout::A, 0},
                          Case{"M20160305-101500P1N110.264", DeviceTextLayout::B, 0x6C}}) {
        SCOPED_TRACE(c.name);
        RecorderHeaderSpec header = FullHeader(c.layout);
        header.deviceFlags = c.deviceFlags;
        header.deviceTexts = {"SN-0042", "GZ-A1234", "ZHANG SAN", "LINE 7",
                              c.layout == DeviceTextLayout::A ? "K9" : "UNIT-9"};
        OpenedFile file(Write(c.name, Recording(kPictures, header)));
        ASSERT_EQ(file.Result(), 0);

        const ZIDERO_FILE_INFO info = file.Info();
        EXPECT_EQ(SystemTimeText(info.start), SystemTimeText(MakeSystemTime(2016, 3, 5, 10, 15, 0)));
        // Asfex: last frame at 1,980 ms + one frame, plus the preroll: 12 s, of which the recorders count 3.
        EXPECT_EQ(info.durationMs, 3000u);
        EXPECT_EQ(uint64_t{info.firstPts}, 0u);
        // This stays 0 although the frames run for almost two seconds, so it cannot be used to
        // find the end of a recording.
        EXPECT_EQ(uint64_t{info.lastPts}, 0u);
        EXPECT_EQ(info.channel, 0u);
        EXPECT_EQ(info.recordType, 1u);

        ZIDERO_TERMINAL_INFO terminal{};
        ASSERT_EQ(Module().ZIDERO_FEGetTerminalInfo(file.Handle(), &terminal), 0);
        // The first four texts come back as an array and the fifth in a field of its own, hence
        // the separate check below.
        for (int i = 0; i < 4; ++i) EXPECT_STREQ(terminal.texts[i], header.deviceTexts[i].c_str());
        EXPECT_STREQ(terminal.text5, header.deviceTexts[4].c_str());
        EXPECT_EQ(terminal.deviceFlags, c.deviceFlags);

        ZIDERO_IO_NAME names{};
        ASSERT_EQ(Module().ZIDERO_FEGetIOName(file.Handle(), &names), 0);
        EXPECT_EQ(names.count, 8u);
        for (int i = 0; i < 8; ++i) EXPECT_STREQ(names.names[i], (*header.inputNames)[i].c_str());
        // There is room for more than eight names. The ninth must stay empty, which shows that the
        // copy ended with the section.
        EXPECT_EQ(names.names[8][0], '\0');

        int width = 0, height = 0;
        double rate = 0;
        char codec[ZIDERO_CODEC_TEXT_SIZE] = {};
        ASSERT_EQ(Module().ZIDERO_FEGetVideoParam(file.Handle(), &width, &height, &rate, codec), 0);
        EXPECT_EQ(width, 352);
        EXPECT_EQ(height, 288);
        EXPECT_EQ(rate, 25.0);
        EXPECT_STREQ(codec, "H264");
        int audio[5] = {};
        ASSERT_EQ(Module().ZIDERO_FEGetAudioParam(file.Handle(), &audio[0], &audio[1], &audio[2], &audio[3], &audio[4]),
                  0);
        // The five outputs are compared as one list, in the order in which the call takes them.
        EXPECT_EQ(std::vector<int>(audio, audio + 5), (std::vector<int>{1, 8000, 16, 69, 40000}));
        EXPECT_EQ(Module().ZIDERO_HasGPS(file.Handle()), 1);
        EXPECT_EQ(Module().ZIDERO_HasWaterMark(file.Handle()), 0);
    }
}

TEST_F(AsfReaderTest, StartTimeComesFromTheNameWhenTheHeaderHasNone) {
    RecorderHeaderSpec header;
    // Without a start in the header the digits of the name are used: 20170102-030405 becomes 2
    // January 2017, 03:04:05. No other test uses this time, so it cannot have come from a default
    // of theirs.
    header.start.reset();
    OpenedFile file(Write("H20170102-030405P1N110.264", Recording(3, header)));
    ASSERT_EQ(file.Result(), 0);
    EXPECT_EQ(SystemTimeText(file.Info().start), SystemTimeText(MakeSystemTime(2017, 1, 2, 3, 4, 5)));
    ZIDERO_IO_NAME names{};
    // This header was given no input names either. The call then returns 1 and the count stays 0.
    EXPECT_EQ(Module().ZIDERO_FEGetIOName(file.Handle(), &names), 1);
    EXPECT_EQ(names.count, 0u);
}

TEST_F(AsfReaderTest, EveryFrameComesOutWithItsTypePtsAndBytes) {
    OpenedFile file(Write("H20160305-101500P1N110.264", Recording(kPictures, FullHeader(DeviceTextLayout::A))));
    ASSERT_EQ(file.Result(), 0);
    const std::vector<FrameCopy> frames = file.ReadAll();

    const auto& pictures = Pictures(kPictures);
    const auto& audio = AudioFrames(2 * kPictures);
    std::vector<FrameCopy> expected;
    // Rebuilds the list in the order the frames are expected from the file: the picture, its two
    // audio frames and, for pictures 0 and 25, an information record. The times are not rising
    // throughout, as the record for picture 0 has pts 0 but follows audio at 20000. Sorting either
    // list by time would break the comparison.
    for (int i = 0; i < kPictures; ++i) {
        const uint64_t pts = uint64_t{40000} * i;
        // Type 0 is a key frame, 1 another picture, 2 audio and 3 an information record. The third
        // value is the audio detail, which is compared for audio alone.
        expected.push_back({pts, pictures[i].keyFrame ? 0u : 1u, 0, pictures[i].bytes});
        expected.push_back({pts, 2, 104, audio[2 * i]});
        expected.push_back({pts + 20000, 2, 104, audio[2 * i + 1]});
        if (i % 25 == 0) {
            ZIDERO_EXT_INFO info;
            const std::vector<uint8_t> block = EncodeRecorderInfoBlock(SampleInfo(i / 25), RecorderUnits::Inverted);
            // The expected bytes come from the same parser that the project uses. This shows that
            // the reader passes on what the parser yields, not that the parser is right. Only the
            // returned size is compared, since the structure is larger than what a record fills.
            const uint32_t size = ParseRecorderInfoBlock(block.data(), block.size(), RecorderUnits::Inverted, info);
            const auto* bytes = reinterpret_cast<const uint8_t*>(&info);
            expected.push_back({pts, 3, 0, std::vector<uint8_t>(bytes, bytes + size)});
        }
    }
    // For 50 pictures this is 50 + 100 + 2 = 152 frames. The loop below indexes both lists, so a
    // mismatch has to end the test here.
    ASSERT_EQ(frames.size(), expected.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i].pts, expected[i].pts);
        EXPECT_EQ(frames[i].type, expected[i].type);
        if (frames[i].type == 2) {
            EXPECT_EQ(frames[i].audioDetail, 104u);
        }
        EXPECT_EQ(frames[i].bytes, expected[i].bytes);
    }
    // The end stays the end.
    ZIDERO_FRAME frame{};
    // ReadAll has already met the end once. A further read must report it again and not start over
    // or fail in another way, and it accepts null for the information.
    EXPECT_EQ(Module().ZIDERO_FEReadFrame(file.Handle(), &frame, nullptr), 1);

    // The pictures are the numbered ones, in order.
    mediastreams::H264PictureDecoder decoder;
    int number = 0;
    for (const FrameCopy& copy : frames) {
        // Only pictures go to the decoder. Audio and information frames are skipped without moving
        // the number on.
        if (copy.type > 1) continue;
        mediastreams::DecodedPicture picture;
        ASSERT_TRUE(decoder.Decode(copy.bytes.data(), copy.bytes.size(), picture));
        EXPECT_EQ(mediastreams::ReadFrameNumber(picture.luma.data(), picture.width, picture.width, picture.height),
                  number++);
    }
}

TEST_F(AsfReaderTest, AStartCodeIsWrittenOverALengthPrefix) {
    multifixture::RecorderAsfBuilder builder;
    const auto& pictures = Pictures(3);
    // The last argument has the builder store a length in front of the picture in place of the
    // start code. Both take four bytes, so the frame keeps its size and must come out equal to the
    // original picture.
    for (int i = 0; i < 3; ++i) builder.Video(40 * i, pictures[i].bytes, pictures[i].keyFrame, true);
    OpenedFile file(Write("H20160305-101500P1N110.264", builder));
    ASSERT_EQ(file.Result(), 0);
    const std::vector<FrameCopy> frames = file.ReadAll();
    ASSERT_EQ(frames.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(frames[i].bytes, pictures[i].bytes) << i;
}

// Key frames at 0, 400, 800, 1200 and 1600 ms.
TEST_F(AsfReaderTest, SeeksLandOnTheKeyFrameAtOrBeforeTheTime) {
    OpenedFile file(Write("H20160305-101500P1N110.264", Recording(kPictures)));
    ASSERT_EQ(file.Result(), 0);
    void* handle = file.Handle();
    ZIDERO_FRAME frame{};
    const struct {
        uint64_t target;
        uint64_t keyFrame;
    } cases[] = {{0, 0}, {399999, 0}, {400000, 400000}, {500000, 400000}, {1250000, 1200000}, {90000000, 1600000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // Every target is sought twice, with a read in between that moves the position on. The
        // second seek therefore cannot pass merely because the first left the file in the right
        // place.
        EXPECT_EQ(Module().ZIDERO_FESeekIFrame(handle, c.target), 0);
        ASSERT_EQ(Module().ZIDERO_FEReadFrame(handle, &frame, nullptr), 0);
        EXPECT_EQ(frame.type, 0u);
        EXPECT_EQ(frame.pts, c.keyFrame);
        // The seek that reports the key frame leaves it to be read next.
        EXPECT_EQ(Module().ZIDERO_FESeekIFrameAndGetPts(handle, c.target), c.keyFrame);
        ASSERT_EQ(Module().ZIDERO_FEReadFrame(handle, &frame, nullptr), 0);
        EXPECT_EQ(frame.pts, c.keyFrame);
    }
    // The last case left the position at 1600000, so reading pts 0 next proves that this call
    // moved it.
    EXPECT_EQ(Module().ZIDERO_FESeekBegin(handle), 0);
    ASSERT_EQ(Module().ZIDERO_FEReadFrame(handle, &frame, nullptr), 0);
    EXPECT_EQ(frame.pts, 0u);
}

TEST_F(AsfReaderTest, ASeekBeforeTheFirstFrameGoesToTheStart) {
    multifixture::RecorderAsfBuilder builder;
    const auto& pictures = Pictures(30);
    // The first picture is at 1000 ms, so a target of 5000 microseconds, or 5 ms, has no key frame
    // at or before it. The seek still succeeds and the next read gives the first frame.
    for (int i = 0; i < 30; ++i) builder.Video(1000 + 40 * i, pictures[i].bytes, pictures[i].keyFrame);
    OpenedFile file(Write("H20160305-101500P1N110.264", builder));
    ASSERT_EQ(file.Result(), 0);
    EXPECT_EQ(uint64_t{file.Info().firstPts}, 1000000u);
    ZIDERO_FRAME frame{};
    EXPECT_EQ(Module().ZIDERO_FESeekIFrame(file.Handle(), 5000), 0);
    ASSERT_EQ(Module().ZIDERO_FEReadFrame(file.Handle(), &frame, nullptr), 0);
    EXPECT_EQ(frame.pts, 1000000u);
}

// Asfex's steps: forward to the next key frame, backward to the one before
// the key frame last handed out.
TEST_F(AsfReaderTest, KeyFrameStepsFollowTheContainer) {
    OpenedFile file(Write("H20160305-101500P1N110.264", Recording(kPictures)));
    ASSERT_EQ(file.Result(), 0);
    void* handle = file.Handle();
    ZIDERO_FRAME frame{};
    // The steps count from a key frame that was handed out, so the test first seeks to 800000 and
    // reads the frame there.
    ASSERT_EQ(Module().ZIDERO_FESeekIFrame(handle, 800000), 0);
    ASSERT_EQ(Module().ZIDERO_FEReadFrame(handle, &frame, nullptr), 0);
    ASSERT_EQ(frame.pts, 800000u);

    // Takes a step in either direction through a pointer to the module's member and gives the
    // frame's pts, or -1 if there was none. Both returns are int64_t because a lambda's return
    // type is deduced and has to be the same in each. The start code is checked too, as these
    // calls hand out frames by another way than the plain read.
    const auto step = [&](auto call) {
        ZIDERO_FRAME out{};
        if ((Module().*call)(handle, &out, nullptr) != 0) return int64_t{-1};
        EXPECT_EQ(out.type, 0u);
        EXPECT_EQ(memcmp(out.data, "\0\0\0\1", 4), 0);
        return static_cast<int64_t>(out.pts);
    };
    EXPECT_EQ(step(&ZideroModule::ZIDERO_FEForwardIFrame), 1200000);
    EXPECT_EQ(step(&ZideroModule::ZIDERO_FEForwardIFrame), 1600000);
    // Nothing follows 1600000, and the failed step changes nothing: the step back below gives
    // 1200000, the key frame before the last one handed out, and not 1600000 again.
    EXPECT_EQ(step(&ZideroModule::ZIDERO_FEForwardIFrame), -1);
    EXPECT_EQ(step(&ZideroModule::ZIDERO_FEBackwardIFrame), 1200000);
    EXPECT_EQ(step(&ZideroModule::ZIDERO_FEBackwardIFrame), 800000);
    EXPECT_EQ(step(&ZideroModule::ZIDERO_FEBackwardIFrame), 400000);
    EXPECT_EQ(step(&ZideroModule::ZIDERO_FEBackwardIFrame), 0);
    // The failed step back at the start keeps the place as well, which the read below relies on.
    EXPECT_EQ(step(&ZideroModule::ZIDERO_FEBackwardIFrame), -1);
    // Reading goes on behind the last key frame handed out: its audio.
    ASSERT_EQ(Module().ZIDERO_FEReadFrame(handle, &frame, nullptr), 0);
    EXPECT_EQ(frame.type, 2u);
    EXPECT_EQ(frame.pts, 0u);
}

TEST_F(AsfReaderTest, InformationFramesGiveTheBlocksTheirFlagsAnnounce) {
    struct Case {
        uint16_t sourceFlags;
        uint16_t flags;
        uint32_t size;
    };
    // Source bit 8 becomes flag 1, source bit 1 becomes 2, 4 stays 4, and 2 gives nothing. The
    // flags word takes 4 bytes and the blocks add 44, 24 and 28, so all three make 4 + 44 + 24 +
    // 28 = 100, and 8 with 4 makes 4 + 44 + 28 = 76.
    const Case cases[] = {{0, 0, 4},       {8, 1, 48},      {1, 2, 28},          {4, 4, 32},
                          {1 | 4, 6, 56},  {2, 0, 4},       {8 | 1 | 2 | 4, 7, 100}, {8 | 4, 5, 76}};
    multifixture::RecorderAsfBuilder builder;
    const auto& pictures = Pictures(1);
    builder.Video(0, pictures[0].bytes, true);
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The block has 88 bytes whatever its flags, enough for the case that announces
        // everything, so here the flags alone decide what comes out.
        std::vector<uint8_t> block(12 + 8 + 4 + 12 + 52, 0x33);
        block[0] = static_cast<uint8_t>(cases[i].sourceFlags);
        block[1] = 0;
        // The length is stored low byte first, and 88 fits in one byte. A block above 255 bytes
        // would need the next byte too.
        block[2] = static_cast<uint8_t>(block.size());
        block[3] = 0;
        builder.RawInfo(40 * (i + 1), block);
    }
    OpenedFile file(Write("H20160305-101500P1N110.264", builder));
    ASSERT_EQ(file.Result(), 0);
    std::vector<FrameCopy> frames = file.ReadAll();
    ASSERT_EQ(frames.size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].sourceFlags);
        const FrameCopy& frame = frames[i + 1];
        EXPECT_EQ(frame.type, 3u);
        EXPECT_EQ(frame.pts, 40000u * (i + 1));
        ASSERT_EQ(frame.bytes.size(), cases[i].size);
        ExtInfoBlocks blocks;
        ASSERT_TRUE(FindExtInfoBlocks(frame.bytes.data(), frame.bytes.size(), blocks));
        EXPECT_EQ(blocks.flags, cases[i].flags);
    }
}

TEST_F(AsfReaderTest, TheVideoHeadEndsAfterTheLastSection) {
    const multifixture::RecorderAsfBuilder builder = Recording(2, FullHeader(DeviceTextLayout::A));
    OpenedFile file(Write("H20160305-101500P1N110.264", builder));
    ASSERT_EQ(file.Result(), 0);
    const uint8_t* head = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(Module().ZIDERO_FEGetVideoHead(file.Handle(), &head, &length), 0);
    // The fixed part has 116 bytes, the input names 180 and the spare section 32, together 328.
    // That is the whole header block, so it can be compared without cutting it.
    ASSERT_EQ(length, 116u + 180u + 32u);
    EXPECT_EQ(std::vector<uint8_t>(head, head + length), builder.HeaderBlock());
}

TEST_F(AsfReaderTest, AFileWithoutFramesOrNoContainerDoesNotOpen) {
    const std::string empty = Write("H20160305-101500P1N110.264", multifixture::RecorderAsfBuilder());
    // A made-up value that is never followed. If a failed open wrote to the handle, even a null,
    // the comparison below would show it.
    void* handle = reinterpret_cast<void*>(0x1234);
    EXPECT_EQ(Module().ZIDERO_FEOpenFile(empty.c_str(), 0, nullptr, 0, 0, &handle), 1);
    EXPECT_EQ(handle, reinterpret_cast<void*>(0x1234));
    const std::string text = folder_ + "H20160305-101500P2N110.264";
    // A recorder's name on 2000 bytes of plain text: the name alone must not be enough to open a
    // file.
    WriteBytes(text, std::vector<uint8_t>(2000, 'x'));
    EXPECT_EQ(Module().ZIDERO_FEOpenFile(text.c_str(), 0, nullptr, 0, 0, &handle), 1);
    EXPECT_EQ(Module().ZIDERO_FEOpenFile((folder_ + "missing.264").c_str(), 0, nullptr, 0, 0, &handle), 1);
}

// The ASF library keeps no log: the module says why it refused a name.
TEST(AsfRefusalTest, AFifoUnderARecordingNameIsRefusedWithItsKind) {
    const std::string fifo = FreshFolder("asf_fifo") + "H20160305-101500P1N110.264";
    // Opening a FIFO for reading waits until someone opens it for writing, and here nobody does.
    // The module has to look at the kind of file before it opens it, or this test hangs instead of
    // failing.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    void* handle = nullptr;
    EXPECT_EQ(Module().ZIDERO_FEOpenFile(fifo.c_str(), 0, nullptr, 0, 0, &handle), 1);
    // The log is looked for below XDG_STATE_HOME, so the test environment has to set that
    // variable. The searched line holds the FIFO's full path, which ties it to this refusal and
    // not to another one in the same logs.
    const std::string logs = testsupport::ReadTree(getenv("XDG_STATE_HOME"));
    EXPECT_NE(logs.find("CFileAsf: " + fifo + " refused: not a regular file (a FIFO)"), std::string::npos) << logs;
}

}  // namespace
}  // namespace multitest
