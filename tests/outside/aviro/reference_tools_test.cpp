// Our files against the reference tools: ffprobe reads them without a word
// and counts the chunks written; libavformat returns the bytes and key flags
// written. And the other way round: an AVI muxed by ffmpeg reads through
// Aviro_Normal.so with libavformat's packets, and Aviro.so refuses it.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/fixtures/media_streams/numbered_h264.h"
#include "tests/outside/asfex/libav_packets.h"
#include "tests/support/tool_run.h"
#include "tests/outside/aviro/aviro_test_support.h"
#include "tests/support/test_files.h"

namespace avitest {
namespace {

using avifixture::AviFrameSpec;

std::vector<uint8_t> ProbeHead() { return avifixture::BuildAviHead({}); }

struct ProbeCase {
    const char* library;
    const char* audioName;
    AudioFormat audio;
    // Without "idx1" libavformat takes every chunk for a key frame.
    bool keyFlagsKnown;
};

// A-law frames of 20 ms: any bytes are valid samples.
std::vector<AviFrameSpec> WithALawAudio(std::vector<AviFrameSpec> frames) {
    for (AviFrameSpec& frame : frames)
        if (frame.kind == kAviFrameAudio) frame.bytes.assign(160, static_cast<uint8_t>(0xD5 + frame.bytes[4]));
    return frames;
}

TEST(ReferenceToolsTest, FfprobeReadsOurFilesSilentlyWithEveryChunk) {
    const ProbeCase cases[] = {
        {"Aviro", "pcm_alaw", {6, 64, 8}, false},
        {"Aviro_Normal", "pcm_alaw", {6, 64, 8}, true},
        {"Aviro", "adpcm_g726", {69, 40, 16}, false},
        {"Aviro_Normal", "adpcm_g726", {69, 40, 16}, true},
    };
    for (const ProbeCase& c : cases) {
        SCOPED_TRACE(std::string(c.library) + " " + c.audioName);
        const bool alaw = c.audio.formatTag == 6;
        const std::vector<AviFrameSpec> frames =
            alaw ? WithALawAudio(avifixture::StandardAviFrames(60)) : avifixture::StandardAviFrames(60);
        size_t video = 0, audio = 0;
        for (const AviFrameSpec& frame : frames) {
            video += frame.kind == kAviFrameVideo;
            audio += frame.kind == kAviFrameAudio;
        }
        const std::string path = FreshPath("H20160305-101500P1N110.avi");
        ASSERT_EQ(WriteThroughLibrary(Library(c.library), path, ProbeHead(), frames, c.audio), 0);

        // The recorders' 104-byte G.726 frames end in two spare bits, which
        // FFmpeg's decoder reports when it probes them: checked with A-law.
        if (alaw) {
            const testsupport::ToolOutput quiet = testsupport::RunTool({"ffprobe", "-v", "error", path});
            EXPECT_EQ(quiet.exitCode, 0);
            EXPECT_EQ(quiet.out + quiet.err, "");
        }
        const testsupport::ToolOutput counts =
            testsupport::RunTool({"ffprobe", "-v", "quiet", "-count_packets", "-show_entries",
                              "stream=codec_name,nb_read_packets", "-of", "csv=p=0", path});
        EXPECT_EQ(counts.out,
                  "h264," + std::to_string(video) + "\n" + c.audioName + "," + std::to_string(audio) + "\n");

        const asftest::LibavRead read = asftest::ReadWithLibav(path);
        ASSERT_TRUE(read.opened);
        std::vector<const AviFrameSpec*> written[2];
        for (const AviFrameSpec& frame : frames)
            if (frame.kind <= kAviFrameAudio) written[frame.kind].push_back(&frame);
        size_t seen[2] = {0, 0};
        for (const asftest::LibavPacket& packet : read.packets) {
            ASSERT_LT(packet.streamId, 2);
            ASSERT_LT(seen[packet.streamId], written[packet.streamId].size());
            const AviFrameSpec& frame = *written[packet.streamId][seen[packet.streamId]++];
            EXPECT_EQ(packet.bytes, frame.bytes);
            if (packet.streamId == 0 && c.keyFlagsKnown) {
                EXPECT_EQ(packet.keyFrame, frame.key);
            }
        }
        EXPECT_EQ(seen[0], video);
        EXPECT_EQ(seen[1], audio);
    }
}

TEST(ReferenceToolsTest, AnFfmpegAviReadsThroughTheNormalLibraryOnly) {
    const std::string folder = FreshPath("");
    const std::string stream = folder + "in.h264";
    const std::string path = folder + "I20160305-101500P1N110.avi";
    mediastreams::H264Options options;
    options.gop = 10;
    std::string annexB;
    for (const auto& picture : mediastreams::NumberedH264Pictures(50, options))
        annexB.append(picture.bytes.begin(), picture.bytes.end());
    testsupport::WriteFile(stream, annexB);
    const testsupport::ToolOutput made = testsupport::RunTool(
        {"ffmpeg", "-v", "error", "-f", "h264", "-framerate", "25", "-i", stream, "-f", "lavfi", "-i",
         "sine=frequency=440:sample_rate=8000:duration=2", "-c:v", "copy", "-c:a", "pcm_alaw", "-shortest", path});
    ASSERT_EQ(made.exitCode, 0) << made.err;

    EXPECT_EQ(Library("Aviro").openFile(path.c_str()), nullptr);
    AviroApi& api = Library("Aviro_Normal");
    AviroReader* reader = api.openFile(path.c_str());
    ASSERT_NE(reader, nullptr);
    const std::vector<ReadFrame> frames = ReadAll(api, reader);
    AviHeaderInfo info{};
    ASSERT_EQ(api.readHeader(reader, &info, nullptr, 0), 0);
    EXPECT_EQ(info.audioFormatTag, 6u);
    ASSERT_GT(info.frameRate, 0);
    api.closeFile(reader);

    const asftest::LibavRead reference = asftest::ReadWithLibav(path);
    ASSERT_TRUE(reference.opened);
    ASSERT_EQ(frames.size(), reference.packets.size());
    uint64_t videoCount = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        const asftest::LibavPacket& packet = reference.packets[i];
        EXPECT_EQ(frames[i].type, packet.streamId == 0 ? kAviFrameVideo : kAviFrameAudio);
        EXPECT_EQ(frames[i].bytes, packet.bytes);
        if (packet.streamId == 0) {
            EXPECT_EQ(frames[i].key != 0, packet.keyFrame);
            // ffmpeg keeps the time slots of the stream's own rate (50 a
            // second here) with an empty chunk between pictures; the picture
            // in slot n (libavformat counts from 0) comes at n + 1 intervals.
            ++videoCount;
            EXPECT_EQ(frames[i].time, static_cast<uint64_t>(packet.timeMs * 1000 + std::llround(1e6 / info.frameRate)));
        }
    }
    EXPECT_EQ(videoCount, 50u);
}

}  // namespace
}  // namespace avitest
