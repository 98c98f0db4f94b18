// Recorder .wav files through the module's exports: duration, 208-byte
// frames, seeks to whole seconds, short and empty files.
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/fixtures/multi_recordings/wav_builder.h"
#include "tests/plugins/multi/multi_test_support.h"
#include "tests/support/test_time.h"

namespace multitest {
namespace {

using multifixture::WavBytes;
using multifixture::WavSpec;

// Without the i / 256 term the bytes would repeat every 256, since 13 * 256 is a multiple of 256.
// With it, byte 0 is 0 and byte 256 is 1, so a frame read from the wrong offset does not match.
std::vector<uint8_t> Counting(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 13 + i / 256);
    return bytes;
}

class WavReaderTest : public ::testing::Test {
protected:
    void SetUp() override { folder_ = FreshFolder("wav"); }

    // Every call uses the same name in the test's folder, so a loop over cases reuses one path.
    std::string Write(const std::vector<uint8_t>& bytes) {
        const std::string path = folder_ + kWavName;
        WriteBytes(path, bytes);
        return path;
    }

    std::string folder_;
};

// The duration is (RIFF length - 36) / 5200 seconds, given in whole milliseconds: 5236 leaves 5200
// bytes, or 1000 ms. Lengths below 36 must give 0 and not wrap around. The largest leaves
// 4294967259 bytes, or 825955242 ms, so the multiplication by 1000 does not fit in 32 bits. The
// file holds the same 100 data bytes each time, which shows that its real size plays no part.
TEST_F(WavReaderTest, DurationFromTheRiffLength) {
    const struct {
        uint32_t riffLength;
        uint32_t durationMs;
    } cases[] = {{5236, 1000}, {36 + 2600, 500}, {37, 0}, {36, 0}, {35, 0}, {0, 0}, {0xFFFFFFFF, 825955242}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.riffLength);
        WavSpec spec;
        spec.riffLength = c.riffLength;
        OpenedFile file(Write(WavBytes(spec, Counting(100))));
        ASSERT_EQ(file.Result(), 0);
        EXPECT_EQ(file.Info().durationMs, c.durationMs);
    }
}

// The spec's channels and sample rate come back in the format, but the byte rate and block size
// are not worked out from them: two channels of 16 bits would make a block of 4, and the test
// expects 2.
TEST_F(WavReaderTest, FormatStartAndFrames) {
    WavSpec spec;
    spec.channels = 2;
    spec.sampleRate = 11025;
    const std::vector<uint8_t> data = Counting(500);
    OpenedFile file(Write(WavBytes(spec, data)));
    ASSERT_EQ(file.Result(), 0);
    EXPECT_EQ(testsupport::SystemTimeText(file.Info().start),
              testsupport::SystemTimeText(testsupport::MakeSystemTime(2016, 3, 5, 10, 15, 0)));

    ZIDERO_WAVE_FORMAT format{};
    // audioExtra starts at -1 so that the 0 expected below must have been written by the call.
    int frameBytes = 0, audioType = 0, audioExtra = -1;
    ASSERT_EQ(Module().ZIDERO_FEGetWaveFormat(file.Handle(), &format, &frameBytes, &audioType, &audioExtra), 0);
    EXPECT_EQ(format.formatTag, 1);
    EXPECT_EQ(format.channels, 2);
    EXPECT_EQ(format.samplesPerSec, 11025u);
    EXPECT_EQ(format.avgBytesPerSec, 16000u);
    EXPECT_EQ(format.blockAlign, 2);
    EXPECT_EQ(format.bitsPerSample, 16);
    EXPECT_EQ(audioType, ZIDERO_AUDIO_TYPE_G726);
    EXPECT_EQ(audioExtra, 0);
    // The reported frame size is not the size of a read: the frames below hold at most 208 bytes.
    EXPECT_EQ(frameBytes, 1280);

    const std::vector<FrameCopy> frames = file.ReadAll();
    ASSERT_EQ(frames.size(), 3u);
    // Runs through the data beside the frames, so each one must start where the one before it
    // ended: 500 bytes come as 208, 208 and 84.
    size_t at = 0;
    for (const FrameCopy& frame : frames) {
        EXPECT_EQ(frame.pts, 0u);
        EXPECT_EQ(frame.type, 2u);
        EXPECT_EQ(frame.audioDetail, frame.bytes.size());
        EXPECT_EQ(frame.bytes, std::vector<uint8_t>(data.begin() + at, data.begin() + at + frame.bytes.size()));
        at += frame.bytes.size();
    }
    EXPECT_EQ(frames[0].bytes.size(), 208u);
    EXPECT_EQ(frames[1].bytes.size(), 208u);
    EXPECT_EQ(frames[2].bytes.size(), 84u);

    // ReadAll has left the file at its end, so the three frames can only come again if the seek
    // really rewinds.
    EXPECT_EQ(Module().ZIDERO_FESeekBegin(file.Handle()), 0);
    EXPECT_EQ(file.ReadAll().size(), 3u);
}

// A time is cut to whole seconds and multiplied by 5200: 2500000 us becomes second 2 and offset
// 10400, while 999999 us stays at 0. The rows jump back as well as forward, so a seek must not
// depend on the position before it.
TEST_F(WavReaderTest, SeeksGoToWholeSecondsAndReportSuccess) {
    const std::vector<uint8_t> data = Counting(3 * 5200 + 300);
    OpenedFile file(Write(WavBytes({}, data)));
    ASSERT_EQ(file.Result(), 0);
    const struct {
        uint64_t us;
        size_t dataOffset;
    } cases[] = {{2500000, 10400}, {999999, 0}, {1000000, 5200}, {3000000, 15600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.us);
        EXPECT_EQ(Module().ZIDERO_FESeekIFrame(file.Handle(), c.us), 0);
        ZIDERO_FRAME frame{};
        ASSERT_EQ(Module().ZIDERO_FEReadFrame(file.Handle(), &frame, nullptr), 0);
        // The last row starts at 15600 with 300 bytes left, so it still gets a full frame of 208.
        const size_t size = std::min<size_t>(208, data.size() - c.dataOffset);
        EXPECT_EQ(Copy(frame).bytes,
                  std::vector<uint8_t>(data.begin() + c.dataOffset, data.begin() + c.dataOffset + size));
    }
    // The result is a time stamp, not a status, and it is 0 even for second 2, just as the frames
    // themselves carry 0.
    EXPECT_EQ(Module().ZIDERO_FESeekIFrameAndGetPts(file.Handle(), 2000000), 0u);
    ZIDERO_FRAME frame{};
    EXPECT_EQ(Module().ZIDERO_FEBackwardIFrame(file.Handle(), &frame, nullptr), 1);
    EXPECT_EQ(Module().ZIDERO_FEForwardIFrame(file.Handle(), &frame, nullptr), 1);
    EXPECT_EQ(Module().ZIDERO_HasGPS(file.Handle()), 1);
}

TEST_F(WavReaderTest, APipeUnderARecordingNameIsRefused) {
    // It would read, but never be positioned; a FIFO without a writer would
    // not even open.
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const std::vector<uint8_t> bytes = WavBytes({}, Counting(300));
    // The pipe holds a complete recording, so the refusal cannot come from missing data. The few
    // hundred bytes fit in the pipe's buffer, so the write does not wait for a reader.
    ASSERT_EQ(write(pipeEnds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    const std::string path = folder_ + kWavName;
    // The link gives the open pipe a name that passes as a recording. It works only while this
    // process keeps the read end open, hence the closes at the very end.
    ASSERT_EQ(symlink(("/proc/self/fd/" + std::to_string(pipeEnds[0])).c_str(), path.c_str()), 0);
    {
        OpenedFile file(path);
        EXPECT_EQ(file.Result(), 1);
    }
    close(pipeEnds[0]);
    close(pipeEnds[1]);
}

// Twenty bytes still include the RIFF length at offset 4, but not the channels at 22 or the sample
// rate at 24. Missing header fields read as 0, and the first frame read reports 1 because there is
// no data.
TEST_F(WavReaderTest, AShortHeaderIsAcceptedAnEmptyFileIsNot) {
    std::vector<uint8_t> twenty = WavBytes({}, {});
    twenty.resize(20);
    {
        OpenedFile file(Write(twenty));
        ASSERT_EQ(file.Result(), 0);
        EXPECT_EQ(file.Info().durationMs, 0u);  // RIFF length 36
        ZIDERO_WAVE_FORMAT format{};
        int frameBytes = 0, audioType = 0, audioExtra = 0;
        Module().ZIDERO_FEGetWaveFormat(file.Handle(), &format, &frameBytes, &audioType, &audioExtra);
        EXPECT_EQ(format.channels, 0);  // beyond the 20 bytes
        EXPECT_EQ(format.samplesPerSec, 0u);
        ZIDERO_FRAME frame{};
        EXPECT_EQ(Module().ZIDERO_FEReadFrame(file.Handle(), &frame, nullptr), 1);
    }
    EXPECT_EQ(OpenedFile(Write({})).Result(), 1);
    EXPECT_EQ(OpenedFile(folder_ + "H20160305-101500P1N210.wav").Result(), 1);
}

}  // namespace
}  // namespace multitest
