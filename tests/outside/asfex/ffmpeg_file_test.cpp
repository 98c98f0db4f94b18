// A file muxed by the ffmpeg program reads like libavformat reads it.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/outside/asfex/asf_file_bytes.h"
#include "tests/outside/asfex/asf_test_files.h"
#include "tests/outside/asfex/libav_packets.h"
#include "tests/support/tool_run.h"

namespace asftest {
namespace {

// ffmpeg's own preroll and packet size.
constexpr uint64_t kFfmpegPrerollMs = 3100;
// Used only to show that a key frame is too large for one packet.
constexpr size_t kFfmpegPacketSize = 3200;

// Both tests read one file, which ffmpeg makes once for the suite. The path is therefore static,
// and it is deleted after the last test.
class AsfFfmpegFileTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Four seconds at 25 frames per second give 100 pictures, with a key frame at least every
        // ten. B-frames are turned off, so pictures are stored in the order they are shown.
        path_ = new std::string(FreshFolder("ffmpeg_file") + "muxed.asf");
        // High quality, so that key frames span several packets.
        const testsupport::ToolOutput made = testsupport::RunTool(
            {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
             "testsrc=size=320x240:rate=25:duration=4", "-f", "lavfi", "-i",
             "sine=frequency=440:sample_rate=8000:duration=4", "-c:v", "libx264", "-g", "10",
             "-bf", "0", "-crf", "12", "-pix_fmt", "yuv420p", "-c:a", "g726", "-ar", "8000",
             "-ac", "1", "-f", "asf", *path_});
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }
    static void TearDownTestSuite() { delete path_; }

    static std::string* path_;
};

std::string* AsfFfmpegFileTest::path_;

TEST_F(AsfFfmpegFileTest, EveryStreamGivesLibavformatsPacketsAtTheirTimePlusThePreroll) {
    const LibavRead reference = ReadWithLibav(*path_);
    ASSERT_TRUE(reference.opened);
    const std::vector<ReadFrame> frames = ReadWholeFile(*path_);

    AsfReader* reader = nullptr;
    ASSERT_EQ(ASF_CreateReader(&reader, path_->c_str()), 0);
    AsfFileInfo info{};
    ASSERT_EQ(ASF_ReadFileInfo(reader, &info), 0);
    ASF_DestroyReader(reader);
    // A stream number of 0 means that the file has no such stream; ffmpeg was given only video and
    // audio.
    ASSERT_NE(info.videoStream, 0);
    ASSERT_NE(info.audioStream, 0);
    EXPECT_EQ(info.infoStream, 0);

    // Streams are compared one by one, so the order in which the two readers interleave them does
    // not matter.
    for (const int stream : {info.videoStream, info.audioStream}) {
        SCOPED_TRACE(testing::Message() << "stream " << stream);
        std::vector<const ReadFrame*> ours;
        for (const ReadFrame& frame : frames)
            if (frame.stream == stream) ours.push_back(&frame);
        std::vector<const LibavPacket*> theirs;
        for (const LibavPacket& packet : reference.packets)
            if (packet.streamId == stream) theirs.push_back(&packet);
        // Equal counts are needed before indexing both lists, and the check for emptiness keeps
        // the loop from passing without comparing anything.
        ASSERT_EQ(ours.size(), theirs.size());
        ASSERT_FALSE(ours.empty());
        for (size_t i = 0; i < ours.size(); ++i) {
            EXPECT_EQ(ours[i]->bytes, theirs[i]->bytes) << i;
            // Libavformat's times leave the preroll out: its packet at 40 ms must be ours at 3140.
            EXPECT_EQ(ours[i]->timeMs, static_cast<uint64_t>(theirs[i]->timeMs) + kFfmpegPrerollMs) << i;
            // libavformat makes every packet of an intra-only audio codec a key frame.
            if (stream == info.videoStream) {
                EXPECT_EQ(ours[i]->keyFrame, theirs[i]->keyFrame) << i;
            }
        }
    }
    // Guards the test's own input: without a key frame above 3200 bytes, the comparison would not
    // show that large key frames are joined from several packets.
    EXPECT_TRUE(std::any_of(frames.begin(), frames.end(), [&](const ReadFrame& frame) {
        return frame.stream == info.videoStream && frame.keyFrame && frame.bytes.size() > kFfmpegPacketSize;
    })) << "no key frame spans packets";
}

TEST_F(AsfFfmpegFileTest, DescribesTheStreamsFromTheStandardDataAndTakesItsPlayDuration) {
    AsfReader* reader = nullptr;
    ASSERT_EQ(ASF_CreateReader(&reader, path_->c_str()), 0);
    AsfFileInfo info{};
    ASSERT_EQ(ASF_ReadFileInfo(reader, &info), 0);
    ASF_DestroyReader(reader);

    EXPECT_EQ(info.video.tag, 0u);
    EXPECT_EQ(info.video.width, 320u);
    EXPECT_EQ(info.video.height, 240u);
    // 0 although the clip has 25 frames per second: the reader reports no rate for this file.
    EXPECT_EQ(info.video.frameRate, 0u);
    EXPECT_EQ(info.audio.tag, 1u);
    EXPECT_EQ(info.audio.value0, 1u);  // channels
    EXPECT_EQ(info.audio.sampleRate, 8000u);
    EXPECT_EQ(info.headerBlock, nullptr);
    EXPECT_EQ(info.headerLength, 0u);

    // Ten million units of 100 ns make a second, and the fraction is cut off. The clip alone lasts
    // four seconds, so a larger value shows that the play duration counts the preroll too.
    const uint64_t seconds = PlayDuration(ReadBytes(*path_)) / 10'000'000;
    EXPECT_GT(seconds, 4u);
    EXPECT_EQ(info.durationHours, static_cast<int>(seconds / 3600));
    // The minutes left over after full hours: 3725 seconds would give 1 hour, 62 % 60 = 2 minutes
    // and 5 seconds.
    EXPECT_EQ(info.durationMinutes, static_cast<int>(seconds / 60 % 60));
    EXPECT_EQ(info.durationSeconds, static_cast<int>(seconds % 60));
}

}  // namespace
}  // namespace asftest
