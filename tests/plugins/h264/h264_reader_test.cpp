// Bare .h264 recordings through avsrc_h264's read exports.
#include <unistd.h>

#include <fstream>
#include <random>

#include <gtest/gtest.h>

#include "tests/fixtures/media_streams/h264_picture_decoder.h"
#include "tests/plugins/h264/h264_test_support.h"

namespace {

using namespace h264test;
using h264fixtures::DataEnd;
using h264fixtures::H264Plan;
using h264fixtures::kBaseUs;
using h264fixtures::kFrameUs;

// The file name is fixed, so calls with the same folder share one path. The tests keep each
// OpenedFile inside a loop body or block, which closes it before the next plan is written there.
// `record` is filled before the path returns, so OpenedFile file(Write(..., &record)) leaves both
// ready to compare.
std::string Write(const std::string& folder, const H264Plan& plan, h264fixtures::H264Record* record = nullptr) {
    const std::string path = folder + h264fixtures::H264Name('1', "101530");
    h264fixtures::H264Record written = h264fixtures::WriteH264Record(path, plan);
    if (record) *record = std::move(written);
    return path;
}

TEST(H264Reader, HeadsDecideWhetherAFileOpensAndWhatItTells) {
    const std::string folder = FreshFolder("heads");
    struct Case {
        const char* what;
        H264Plan plan;
        int result;
        size_t chunks;  // frames read; 0 when it does not open
    };
    // These plans each change one thing in the default plan, so a failing case points at that one
    // property of the head.
    H264Plan lower;
    lower.tag = "ktb_dvr_10xx";
    H264Plan byte92;
    byte92.byte92 = 'X';
    H264Plan wrong;
    wrong.tag = "KTB_DVR_10XY";
    H264Plan longTexts;
    // 26 letters, of which the reader must give back the first 19, "ABCDEFGHIJKLMNOPQRS".
    longTexts.texts[1] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    H264Plan set;
    set.dataEnd = DataEnd::Set;
    set.junkAfterEnd = 3000;
    H264Plan past;
    past.dataEnd = DataEnd::PastFile;
    H264Plan inside;
    inside.dataEnd = DataEnd::InsideHead;
    const Case cases[] = {
        {"upper case tag", {}, 0, 100},   {"lower case tag", lower, 0, 100}, {"a character at 92", byte92, 1, 0},
        {"wrong tag", wrong, 1, 0},       {"texts cut at 19", longTexts, 0, 100},
        {"data end set, junk behind it", set, 0, 100},
        {"data end past the file", past, 0, 100}, {"data end inside the head", inside, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h264fixtures::H264Record record;
        OpenedFile file(Write(folder, c.plan, &record));
        ASSERT_EQ(file.Result(), c.result);
        // A refused file has no handle, so the exports below can only be asked about files that
        // opened.
        if (c.result != 0) continue;
        const ZIDERO_FILE_INFO info = file.Info();
        EXPECT_EQ(info.start.wYear, 2024);
        EXPECT_EQ(info.start.wDay, 15);
        EXPECT_EQ(info.start.wSecond, 30);
        // The braces copy the field into a temporary. EXPECT_EQ takes its operands by reference,
        // and a reference cannot bind to a packed member.
        EXPECT_EQ(uint64_t{info.firstPts}, kBaseUs);
        EXPECT_EQ(uint64_t{info.lastPts}, kBaseUs + 49 * kFrameUs);
        // The last picture starts 49 frames in, at 1960 ms, and is counted with its own 40 ms:
        // 2000 ms.
        EXPECT_EQ(info.durationMs, 50u * 40u);  // behind the last picture
        ZIDERO_TERMINAL_INFO terminal{};
        EXPECT_EQ(Module().ZIDERO_FEGetTerminalInfo(file.Handle(), &terminal), 0);
        EXPECT_STREQ(terminal.texts[0], "TEXT-ONE");
        EXPECT_EQ(std::string(terminal.texts[1]), c.plan.texts[1].substr(0, 19));
        EXPECT_STREQ(terminal.texts[3], "TEXT-FOUR");
        ZIDERO_IO_NAME names{};
        EXPECT_EQ(Module().ZIDERO_FEGetIOName(file.Handle(), &names), 0);
        EXPECT_EQ(names.count, 4u);
        EXPECT_EQ(file.ReadAll(), Expected(record));
    }
    EXPECT_EQ(OpenedFile(folder + "missing.h264").Result(), 1);
    // One name of 300 characters is over the 255 bytes Linux allows, so no such file can exist.
    // The open must still come back with the ordinary result 1.
    EXPECT_EQ(OpenedFile("/" + std::string(300, 'x')).Result(), 1);
}

TEST(H264Reader, FramesComeWholeWithTheirInformation) {
    const std::string folder = FreshFolder("frames");
    // The sensor plan gives larger information blocks. Expected works out the size for either
    // kind, so one comparison covers both.
    for (const bool sensors : {false, true}) {
        SCOPED_TRACE(sensors ? "72-byte blocks" : "48-byte blocks");
        H264Plan plan;
        plan.sensors = sensors;
        // More than the 512,000 bytes the buffer first holds, so this frame cannot come out of a
        // single fill.
        plan.bigFrameBytes = 600000;
        plan.garbageAtPicture = 7;
        // Expected lists just the record's chunks, so the reader has to step over these 333 bytes
        // and lose no frame on either side.
        plan.garbageLength = 333;
        h264fixtures::H264Record record;
        OpenedFile file(Write(folder, plan, &record));
        ASSERT_EQ(file.Result(), 0);
        const auto frames = file.ReadAll();
        EXPECT_EQ(frames, Expected(record));
        // The return value is not looked at. The zeros in `wave` and `frameBytes` would fail the
        // checks below if the call filled nothing.
        ZIDERO_WAVE_FORMAT wave{};
        int frameBytes = 0, audioType = -1, audioExtra = 0;
        Module().ZIDERO_FEGetWaveFormat(file.Handle(), &wave, &frameBytes, &audioType, &audioExtra);
        EXPECT_EQ(audioType, ZIDERO_AUDIO_TYPE_PCM);
        EXPECT_EQ(wave.bitsPerSample, 16);
        // 1280 bytes are 640 samples of 16 bits.
        EXPECT_EQ(frameBytes, 1280);
    }
}

TEST(H264Reader, AChunkAcrossTheRefillEdgeIsFoundAfterGarbageOrNot) {
    // The buffer starts at 0x10000 and first holds 512,000 bytes: garbage of
    // about that length puts the first chunk at every offset across its edge.
    const std::string folder = FreshFolder("edge");
    H264Plan plan;
    plan.pictures = 12;
    // 33 files: the first chunk starts from 30 bytes before the edge (511,970) to 2 bytes behind
    // it (512,002). At 511,996, for example, just 4 of its bytes are in the first fill, and the
    // reader must keep them and join them to the next.
    for (size_t garbage = 512000 - 30; garbage <= 512000 + 2; ++garbage) {
        SCOPED_TRACE(garbage);
        plan.garbageBefore = garbage;
        h264fixtures::H264Record record;
        OpenedFile file(Write(folder, plan, &record));
        ASSERT_EQ(file.Result(), 0);
        EXPECT_EQ(file.ReadAll(), Expected(record));
    }
    // A cut tail keeps every whole chunk.
    for (const size_t cut : {1, 9, 700}) {
        SCOPED_TRACE(cut);
        // The plan is shared with the loop above, which leaves the garbage at 512,002 bytes.
        plan.garbageBefore = 0;
        plan.cutTail = cut;
        h264fixtures::H264Record record;
        OpenedFile file(Write(folder, plan, &record));
        ASSERT_EQ(file.Result(), 0);
        // Expected ends at the first chunk not marked whole, so a chunk the cut runs through must
        // not be handed out in part.
        EXPECT_EQ(file.ReadAll(), Expected(record));
    }
}

// The export names run against the direction of play: Backward moves on to later key frames,
// Forward to earlier ones. The calls on one file build on each other, since each starts from the
// position the last one left.
TEST(H264Reader, KeyFrameStepsFollowTheBackDistances) {
    const std::string folder = FreshFolder("steps");
    ZideroModule& m = Module();
    ZIDERO_FRAME frame{}, info{};
    {
        H264Plan single;
        single.pictures = 1;
        OpenedFile file(Write(folder, single));
        ASSERT_EQ(file.Result(), 0);
        EXPECT_EQ(uint64_t{file.Info().firstPts}, uint64_t{file.Info().lastPts});
        ASSERT_EQ(m.ZIDERO_FEBackwardIFrame(file.Handle(), &frame, &info), 0);
        EXPECT_EQ(frame.pts, kBaseUs);
        // The single picture is already handed out and no later key frame follows, so the step
        // reports 1. The seek below must still work after that.
        EXPECT_EQ(m.ZIDERO_FEBackwardIFrame(file.Handle(), &frame, &info), 1);
        EXPECT_EQ(m.ZIDERO_FESeekIFrameAndGetPts(file.Handle(), kBaseUs), kBaseUs);
    }
    H264Plan plan;
    plan.bigFrameBytes = 600000;
    OpenedFile file(Write(folder, plan));
    ASSERT_EQ(file.Result(), 0);
    // Next key frames by Backward, the 600,000-byte one whole.
    for (const int picture : {0, 10, 20}) {
        ASSERT_EQ(m.ZIDERO_FEBackwardIFrame(file.Handle(), &frame, &info), 0);
        EXPECT_EQ(frame.pts, kBaseUs + picture * kFrameUs);
        // The number is decoded from the picture itself, so a right time over the wrong frame's
        // bytes would fail here.
        EXPECT_EQ(mediastreams::DecodeFrameNumber(frame.data, frame.size), picture);
        // 4 + 44 bytes, the size Expected computes for a block without sensors.
        EXPECT_EQ(info.size, 48u);
    }
    // `frame` still holds the last step, picture 20, which is the enlarged one.
    EXPECT_EQ(frame.size, 600000u);
    // After a seek, Forward gives the key frame there, then steps back to 0.
    EXPECT_EQ(m.ZIDERO_FESeekIFrameAndGetPts(file.Handle(), kBaseUs + 35 * kFrameUs), kBaseUs + 30 * kFrameUs);
    // The first Forward after the seek must not skip picture 30, where the seek landed. The
    // Backward refused in each round must not move the position either, or the next Forward would
    // miss its picture.
    for (const int picture : {30, 20, 10, 0}) {
        ASSERT_EQ(m.ZIDERO_FEForwardIFrame(file.Handle(), &frame, &info), 0);
        EXPECT_EQ(frame.pts, kBaseUs + picture * kFrameUs);
        // Backward is refused while stepping backward.
        EXPECT_EQ(m.ZIDERO_FEBackwardIFrame(file.Handle(), &frame, &info), 1);
    }
    EXPECT_EQ(m.ZIDERO_FEForwardIFrame(file.Handle(), &frame, &info), 1);  // back distance 0
    // A read ends the stepping.
    ASSERT_EQ(m.ZIDERO_FEReadFrame(file.Handle(), &frame, &info), 0);
    // The refused Forward left the position at picture 0, so the read starts there.
    EXPECT_EQ(frame.pts, kBaseUs);
    EXPECT_EQ(m.ZIDERO_FEBackwardIFrame(file.Handle(), &frame, &info), 0);
    // Times outside the file move nothing.
    EXPECT_EQ(m.ZIDERO_FESeekIFrameAndGetPts(file.Handle(), kBaseUs - 1), kBaseUs - 1);
    // The pictures are 0 to 49, so 50 frames in is the first frame time behind the last one.
    EXPECT_EQ(m.ZIDERO_FESeekIFrame(file.Handle(), kBaseUs + 50 * kFrameUs), 1);
}

// A recorder preallocates its file: the recording is followed by zeros,
// written or left as a hole. The last time comes from the last picture,
// every chunk is read (a silent sound chunk of zeros at the end too), and a
// seek to the last time lands on the last key frame.
TEST(H264Reader, AZeroTailWrittenOrAHoleIsPassedAndEveryChunkRead) {
    const std::string folder = FreshFolder("tails");
    // The head is "03aa" and a little-endian length: 80 02 00 00 is 0x280 = 640. The explicit
    // count of 8 keeps the zero bytes, at which the literal would otherwise end.
    const std::string silentChunk = std::string("03aa\x80\x02\0\0", 8) + std::string(640, '\0');
    const struct {
        const char* what;
        bool silentSoundLast;
        size_t writtenZeros;
        std::string junkAfter;
        uint64_t holeTo;  // the file grown to this size with a hole; 0 none
    } cases[] = {
        {"zeros written", false, 3 << 20, "", 0},
        {"a hole", false, 0, "", uint64_t{1} << 30},
        {"silent sound, then zeros", true, 2 << 20, "", 0},
        {"silent sound, then a hole", true, 0, "", uint64_t{1} << 30},
        {"zeros, then a junk byte", false, 300000, "\x7f", 0},
    };
    H264Plan plan;
    plan.pictures = 120;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        h264fixtures::H264Record record;
        const std::string path = Write(folder, plan, &record);
        std::vector<FrameCopy> expected = Expected(record);
        uint64_t lastPicture = 0, lastKey = 0;
        for (const auto& chunk : record.chunks) {
            // Sound is left out because the last time and the seek target are taken from pictures
            // alone.
            if (chunk.type == ZIDERO_FRAME_AUDIO) continue;
            lastPicture = chunk.pts;
            if (chunk.type == ZIDERO_FRAME_KEY_VIDEO) lastKey = chunk.pts;
        }
        {
            // The block closes the stream, so its bytes are in the file before truncate and the
            // open below.
            std::ofstream out(path, std::ios::binary | std::ios::app);
            if (c.silentSoundLast) {
                out << silentChunk;
                // The sound chunk carries no time of its own, so it is expected with that of the
                // picture before it.
                expected.push_back({lastPicture, ZIDERO_FRAME_AUDIO, std::vector<uint8_t>(640, 0), 0});
            }
            out << std::string(c.writtenZeros, '\0') << c.junkAfter;
        }
        // Growing a file by truncate writes no data: the added range reads as zeros up to 1 GiB
        // and takes no room on file systems with sparse files.
        if (c.holeTo != 0) ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(c.holeTo)), 0);
        OpenedFile file(path);
        ASSERT_EQ(file.Result(), 0);
        const ZIDERO_FILE_INFO fileInfo = file.Info();
        EXPECT_EQ(uint64_t{fileInfo.lastPts}, lastPicture);  // copied: the record is packed
        EXPECT_EQ(uint64_t{fileInfo.durationMs}, (lastPicture - kBaseUs) / 1000 + 40);
        EXPECT_EQ(file.ReadAll(), expected);
        // ReadAll has run to the end, so this also shows that a seek brings the reader back from
        // there.
        EXPECT_EQ(Module().ZIDERO_FESeekIFrameAndGetPts(file.Handle(), lastPicture), lastKey);
        ZIDERO_FRAME frame{}, info{};
        ASSERT_EQ(Module().ZIDERO_FEReadFrame(file.Handle(), &frame, &info), 0);
        EXPECT_EQ(frame.pts, lastKey);
    }
}

TEST(H264Reader, RandomSeeksLandAtMostASecondBeforeTheTimeNeverAfter) {
    const std::string folder = FreshFolder("seeks");
    H264Plan plan;
    // 10 minutes at 25 pictures a second: 15,000 pictures. A group of 10 puts a key frame every
    // 400 ms, so the limit of one second below leaves room to land a key frame or so early.
    plan.pictures = 10 * 60 * 25;
    plan.gop = 10;
    plan.audio = false;
    OpenedFile file(Write(folder, plan));
    ASSERT_EQ(file.Result(), 0);
    // The fixed seed gives the same targets on every run, so a failure can be repeated.
    std::mt19937_64 random(33);
    // The modulus keeps each target before the last picture's time, so none falls outside the
    // file, where a seek moves nothing.
    const uint64_t length = static_cast<uint64_t>(plan.pictures - 1) * kFrameUs;
    for (const bool warm : {false, true}) {
        SCOPED_TRACE(warm ? "warm table" : "cold table");
        // The cold round has to come first: reading the whole file is what sets the warm round
        // apart, and both use the same open file.
        if (warm) file.ReadAll();
        for (int i = 0; i < 50; ++i) {
            const uint64_t target = kBaseUs + random() % length;
            const uint64_t landed = Module().ZIDERO_FESeekIFrameAndGetPts(file.Handle(), target);
            // This must hold before the subtraction below, which is unsigned and would wrap for a
            // landing behind the target.
            ASSERT_LE(landed, target);
            ASSERT_LE(target - landed, 1000000u);
            ZIDERO_FRAME frame{}, info{};
            ASSERT_EQ(Module().ZIDERO_FEReadFrame(file.Handle(), &frame, &info), 0);
            EXPECT_EQ(frame.pts, landed);
            EXPECT_EQ(frame.type, ZIDERO_FRAME_KEY_VIDEO);
        }
    }
}

}  // namespace
