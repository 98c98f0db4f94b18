// One channel of a .krv file through avsrc_krv's read exports.
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "outside/quorin/include/quorin.h"
#include "media_source/ext_info.h"
#include "tests/fixtures/media_streams/h264_picture_decoder.h"
#include "tests/plugins/krv/krv_test_support.h"
#include "tests/support/test_files.h"

namespace {

using namespace krvtest;
using krvfixtures::kBaseUs;
using krvfixtures::kFrameUs;

// Also used to find the enlarged key frame again by its size, so no other frame may have it.
constexpr size_t kBigFrame = 600000;

// The frames the module should hand out for `channel`: its own records and
// the information records of every channel, converted.
std::vector<FrameCopy> Expected(const std::vector<krvfixtures::WrittenRecord>& written, int channel) {
    // Information records get empty bytes here, because what is handed out is a converted form.
    // The test checks those through their GPS block instead of comparing payloads.
    std::vector<FrameCopy> frames;
    for (const auto& record : written) {
        if (record.type == KRV_TYPE_INFO) {
            frames.push_back({record.pts, ZIDERO_FRAME_INFO, {}});
        } else if (record.channel == channel) {
            frames.push_back({record.pts, static_cast<uint32_t>(record.type), record.payload});
        }
    }
    return frames;
}

// The tests of this suite share one recording. They open it by path and compare with `written_`,
// so none of them may change either.
class KrvReaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Mask 0F stands for channels 0 to 3, matching the four-channel plan below.
        path_ = FreshFolder("reader") + KrvName("101500", "0F");
        krvfixtures::RecordingPlan plan = krvfixtures::FourChannelPlan(60);
        plan.bigFrameBytes = kBigFrame;
        written_ = krvfixtures::BuildKrvRecording(path_, plan);
    }
    static std::string path_;
    static std::vector<krvfixtures::WrittenRecord> written_;
};
std::string KrvReaderTest::path_;
std::vector<krvfixtures::WrittenRecord> KrvReaderTest::written_;

TEST_F(KrvReaderTest, ChannelOneHandsOutItsFramesInOrderAndEveryInformationRecord) {
    OpenedFile file(path_, 1);
    ASSERT_EQ(file.Result(), 0);
    ZideroModule& m = Module();
    ZIDERO_FILE_INFO info{};
    ASSERT_EQ(m.ZIDERO_FEGetFileInfo(file.Handle(), &info), 0);
    EXPECT_EQ(uint64_t{info.firstPts}, kBaseUs);
    // The last time stays 0 for this format; the length is told by durationMs alone.
    EXPECT_EQ(uint64_t{info.lastPts}, 0u);
    EXPECT_EQ(info.durationMs, 60u * 40u);  // behind the last picture
    EXPECT_EQ(info.start.wHour, 10);
    EXPECT_EQ(info.start.wMinute, 15);
    EXPECT_EQ(info.recordType, 0u);
    ZIDERO_WAVE_FORMAT wave{};
    int frameBytes = 0, audioType = -1, audioExtra = 0;
    ASSERT_EQ(m.ZIDERO_FEGetWaveFormat(file.Handle(), &wave, &frameBytes, &audioType, &audioExtra), 0);
    EXPECT_EQ(audioType, ZIDERO_AUDIO_TYPE_NATIVE);
    EXPECT_EQ(wave.samplesPerSec, 8000u);
    ZIDERO_TERMINAL_INFO terminal{};
    EXPECT_EQ(m.ZIDERO_FEGetTerminalInfo(file.Handle(), &terminal), 0);
    EXPECT_STREQ(terminal.texts[1], "KRV-DEVICE-20");
    ZIDERO_IO_NAME names{};
    EXPECT_EQ(m.ZIDERO_FEGetIOName(file.Handle(), &names), 1);  // filled, yet not marked present
    EXPECT_EQ(names.count, 8u);
    EXPECT_EQ(m.ZIDERO_HasGPS(file.Handle()), 1);
    EXPECT_EQ(m.ZIDERO_HasWaterMark(file.Handle()), 0);

    std::vector<FrameCopy> frames = file.ReadAll();
    const std::vector<FrameCopy> expected = Expected(written_, 1);
    ASSERT_EQ(frames.size(), expected.size());
    // Counts information records, not frames: the n-th one must carry the position made for n,
    // whichever channel is open.
    int second = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i].pts, expected[i].pts);
        EXPECT_EQ(frames[i].type, expected[i].type);
        if (frames[i].type != ZIDERO_FRAME_INFO) {
            EXPECT_EQ(frames[i].bytes, expected[i].bytes);
            continue;
        }
        ExtInfoBlocks blocks;
        ASSERT_TRUE(FindExtInfoBlocks(frames[i].bytes.data(), frames[i].bytes.size(), blocks));
        ASSERT_TRUE(blocks.hasGps);
        EXPECT_EQ(blocks.gps.speed, krvfixtures::PositionAt(second++).speed);
    }
    // The 600,000-byte key frame came whole and still decodes as picture 20.
    const auto big = std::find_if(frames.begin(), frames.end(), [](const FrameCopy& f) { return f.bytes.size() == kBigFrame; });
    // Must stop the test here, since the next line dereferences the iterator.
    ASSERT_NE(big, frames.end());
    EXPECT_EQ(mediastreams::DecodeFrameNumber(big->bytes.data(), big->bytes.size()), 20);
}

TEST_F(KrvReaderTest, StepsAndSeeksMoveByTheChannelsKeyFrames) {
    OpenedFile file(path_, 2);
    ASSERT_EQ(file.Result(), 0);
    ZideroModule& m = Module();
    ZIDERO_FRAME frame{}, info{};
    // The steps run in order on one open file, so each row without a seek goes on from the key
    // frame of the row before.
    struct Step {
        const char* what;
        uint64_t seekTo;  // 0: no seek
        uint64_t keyFrame;
    };
    // Backward hands out the next key frame; Forward never moves.
    const Step steps[] = {
        {"first key frame", 0, kBaseUs},
        {"next key frame", 0, kBaseUs + 10 * kFrameUs},
        {"after a seek between key frames", kBaseUs + 35 * kFrameUs, kBaseUs + 30 * kFrameUs},
        {"after a seek before the file", 1, kBaseUs},
        {"after a seek past the end", kBaseUs + 3600000000ull, kBaseUs + 50 * kFrameUs},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.seekTo != 0) {
            EXPECT_EQ(m.ZIDERO_FESeekIFrameAndGetPts(file.Handle(), step.seekTo), step.keyFrame);
        }
        // The refused Forward must leave the position alone, or the Backward below would hand out
        // a later key frame.
        EXPECT_EQ(m.ZIDERO_FEForwardIFrame(file.Handle(), &frame, &info), 1);
        ASSERT_EQ(m.ZIDERO_FEBackwardIFrame(file.Handle(), &frame, &info), 0);
        EXPECT_EQ(frame.type, ZIDERO_FRAME_KEY_VIDEO);
        EXPECT_EQ(frame.pts, step.keyFrame);
    }
    // A seek positions at the key frame; the next read is that key frame.
    ASSERT_EQ(m.ZIDERO_FESeekIFrame(file.Handle(), kBaseUs + 22 * kFrameUs), 0);
    do {
        ASSERT_EQ(m.ZIDERO_FEReadFrame(file.Handle(), &frame, &info), 0);
    } while (frame.type == ZIDERO_FRAME_INFO);
    EXPECT_EQ(frame.pts, kBaseUs + 20 * kFrameUs);
    EXPECT_EQ(frame.size, kBigFrame);
    ASSERT_EQ(m.ZIDERO_FESeekBegin(file.Handle()), 0);
    ASSERT_EQ(m.ZIDERO_FEReadFrame(file.Handle(), &frame, &info), 0);
    EXPECT_EQ(frame.pts, kBaseUs);
}

TEST(KrvReader, AChannelOutsideTheFileDoesNotOpen) {
    const std::string path = FreshFolder("mask") + KrvName("100000", "03");
    krvfixtures::BuildKrvRecording(path, PlanForMask(0x03, 10));
    // Mask 03 holds channels 0 and 1. 2 is the first one outside it, 5 lies further out, and 16
    // and -1 cannot be in an 8-bit mask.
    for (const int channel : {5, 2, 16, -1}) {
        SCOPED_TRACE(channel);
        EXPECT_EQ(OpenedFile(path, channel).Result(), 1);
    }
    EXPECT_EQ(OpenedFile(path + ".missing", 0).Result(), 1);
    void* handle = nullptr;
    // The module does not write .krv files: there is no handle to get, and closing a null one
    // reports 1.
    EXPECT_EQ(Module().ZIDERO_InitWriteFile((path + ".out").c_str()), nullptr);
    EXPECT_EQ(Module().ZIDERO_WriteFileCloseFile(handle), 1);
}

TEST(KrvReader, EveryChannelOfAFileCountsFromItsEarliestPicture) {
    // Channel 1 starts 1.5 s after channel 0: both report channel 0's first
    // time, so the engine keeps channel 1's pictures 1.5 s in.
    krvfixtures::RecordingPlan plan;
    // Channel 0 has 100 pictures from the base time, channel 1 has 50 from 1.5 s later.
    plan.channels = {{0, 100, kBaseUs, true, false}, {1, 50, kBaseUs + 1500000, true, false}};
    const std::string path = FreshFolder("late") + KrvName("100000", "03");
    krvfixtures::BuildKrvRecording(path, plan);
    for (const int channel : {0, 1}) {
        SCOPED_TRACE(channel);
        OpenedFile file(path, channel);
        ASSERT_EQ(file.Result(), 0);
        ZIDERO_FILE_INFO info{};
        Module().ZIDERO_FEGetFileInfo(file.Handle(), &info);
        EXPECT_EQ(uint64_t{info.firstPts}, kBaseUs);
        // Channel 1 counts its late start too: 1500 + 50 * 40 = 3500 ms, against 4000 ms for
        // channel 0.
        EXPECT_EQ(info.durationMs, channel == 0 ? 100u * 40u : 1500u + 50u * 40u);
    }
}

// The reader library keeps no log: the module says why it refused a name.
TEST(KrvRefusalTest, AFifoUnderARecordingNameIsRefusedWithItsKind) {
    const std::string fifo = FreshFolder("krv_fifo") + KrvName("101500", "0F");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for reading normally waits for a writer, and there is none. A reader that
    // simply opened the path would hang here instead of returning a result.
    OpenedFile file(fifo, 0);
    EXPECT_NE(file.Result(), 0);
    // The logs are looked for below XDG_STATE_HOME, which has to be set when this test runs.
    const std::string logs = testsupport::ReadTree(getenv("XDG_STATE_HOME"));
    EXPECT_NE(logs.find("CFileKrv: " + fifo + " refused: not a regular file (a FIFO)"), std::string::npos) << logs;
}

}  // namespace
