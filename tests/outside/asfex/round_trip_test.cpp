// A three-stream file with real H.264 written and read back by the library,
// and checked against the reference tools.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>

#include "tests/outside/asfex/asf_test_files.h"
#include "tests/outside/asfex/h264_test_stream.h"
#include "tests/outside/asfex/libav_packets.h"
#include "tests/support/tool_run.h"

namespace asftest {
namespace {

using Fields = std::map<std::string, std::string>;

// One map per line of ffprobe's "compact" output without section names.
std::vector<Fields> CompactLines(const std::string& text) {
    // A line such as "codec_name=h264|width=320" becomes a map of two entries.
    std::vector<Fields> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        Fields fields;
        std::istringstream parts(line);
        std::string part;
        while (std::getline(parts, part, '|')) {
            // Cut at the first equals sign, so a value may contain more of them. A part without
            // one is dropped.
            const size_t equals = part.find('=');
            if (equals != std::string::npos) fields[part.substr(0, equals)] = part.substr(equals + 1);
        }
        // Lines that gave no field are left out, so the number of maps can be compared with the
        // number of streams.
        if (!fields.empty()) lines.push_back(fields);
    }
    return lines;
}

// One file is written before the first test and shared by the whole suite. The tests only read the
// file and the data kept beside it, so their order does not matter.
class AsfRoundTripTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        path_ = new std::string(FreshFolder("round_trip") + "three_streams.asf");
        // Fifty pictures with a key frame every 10 give two seconds of video and five key frames.
        pictures_ = new std::vector<Picture>(H264Pictures(50));
        frames_ = new std::vector<Frame>(Interleave(*pictures_));
        setup_ = new StreamSetup;
        // Set before WriteFile, which takes the setup; the file information test expects these 300
        // bytes back.
        setup_->headerBlock = DistinctBytes(42, 300);
        streams_ = WriteFile(*path_, *setup_, *frames_);
    }
    // Runs once after the last test. The stream numbers are a plain value and need no release.
    static void TearDownTestSuite() {
        delete path_;
        delete pictures_;
        delete frames_;
        delete setup_;
    }

    static size_t CountOf(Kind kind) {
        return static_cast<size_t>(std::count_if(frames_->begin(), frames_->end(),
                                                 [&](const Frame& f) { return f.kind == kind; }));
    }
    // Takes the maximum instead of the last frame's time, because the frames of three streams are
    // interleaved and the last one written need not be the latest.
    static int64_t LastTime() {
        int64_t last = 0;
        for (const Frame& frame : *frames_) last = std::max(last, frame.timeMs);
        return last;
    }

    static std::string* path_;
    static std::vector<Picture>* pictures_;
    static std::vector<Frame>* frames_;
    static StreamSetup* setup_;
    static StreamNumbers streams_;
};

// These pointers are null until SetUpTestSuite fills them.
std::string* AsfRoundTripTest::path_;
std::vector<Picture>* AsfRoundTripTest::pictures_;
std::vector<Frame>* AsfRoundTripTest::frames_;
StreamSetup* AsfRoundTripTest::setup_;
StreamNumbers AsfRoundTripTest::streams_;

// Checks the material the other tests rely on: without a key frame larger than a packet, splitting
// and joining frames would go untested.
TEST_F(AsfRoundTripTest, TheVideoHasKeyFramesLargerThanAPacket) {
    ASSERT_EQ(pictures_->size(), 50u);
    EXPECT_TRUE(std::any_of(pictures_->begin(), pictures_->end(), [](const Picture& p) {
        return p.keyFrame && p.bytes.size() > ASF_PACKET_SIZE;
    }));
    // Key frames fall on pictures 0, 10, 20, 30 and 40.
    EXPECT_EQ(std::count_if(pictures_->begin(), pictures_->end(),
                            [](const Picture& p) { return p.keyFrame; }),
              5);
}

TEST_F(AsfRoundTripTest, EveryFrameReadsBackInWritingOrderThenEndOfFileRepeatedly) {
    AsfReader* reader = nullptr;
    ASSERT_EQ(ASF_CreateReader(&reader, path_->c_str()), 0);
    EXPECT_EQ(ReadRest(reader), Expected(*frames_, streams_));
    AsfFrame frame{};
    // The end must be a lasting state: each further read reports it again, and the frame stays
    // empty, so there is nothing to free.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ASF_ReadFrame(reader, &frame), ASF_E_EOF);
    EXPECT_EQ(frame.data, nullptr);
    ASF_DestroyReader(reader);
}

TEST_F(AsfRoundTripTest, FileInformationGivesStreamsBlocksHeaderAndDuration) {
    AsfReader* reader = nullptr;
    ASSERT_EQ(ASF_CreateReader(&reader, path_->c_str()), 0);
    AsfFileInfo info{};
    ASSERT_EQ(ASF_ReadFileInfo(reader, &info), 0);
    EXPECT_EQ(info.videoStream, 1);
    EXPECT_EQ(info.audioStream, 2);
    EXPECT_EQ(info.infoStream, 3);
    // Compared byte by byte, so the whole block has to come back, not just chosen fields.
    EXPECT_EQ(std::memcmp(&info.video, &setup_->video, sizeof info.video), 0);
    EXPECT_EQ(std::memcmp(&info.audio, &setup_->audio, sizeof info.audio), 0);
    // The lengths must agree before the next line, which reads as many bytes from headerBlock as
    // the setup has.
    ASSERT_EQ(info.headerLength, setup_->headerBlock.size());
    EXPECT_TRUE(std::equal(setup_->headerBlock.begin(), setup_->headerBlock.end(), info.headerBlock));

    // Play duration with the preroll in it: last time + preroll + one frame.
    const int64_t seconds = (LastTime() + ASF_PREROLL_MS + 1000 / setup_->video.frameRate) / 1000;
    // The total is split into clock parts: 3725 seconds would be 1 hour, 3725 / 60 % 60 = 2
    // minutes and 3725 % 60 = 5 seconds.
    EXPECT_EQ(info.durationHours, seconds / 3600);
    EXPECT_EQ(info.durationMinutes, seconds / 60 % 60);
    EXPECT_EQ(info.durationSeconds, seconds % 60);
    ASF_DestroyReader(reader);
}

TEST_F(AsfRoundTripTest, FfprobeOpensTheFileWithoutAComplaint) {
    // At this log level ffprobe prints errors only and no sections were asked for, so both outputs
    // must be empty.
    const testsupport::ToolOutput probe = testsupport::RunTool({"ffprobe", "-v", "error", *path_});
    EXPECT_EQ(probe.exitCode, 0);
    EXPECT_EQ(probe.out, "");
    EXPECT_EQ(probe.err, "");
}

TEST_F(AsfRoundTripTest, FfprobeSeesTheThreeStreams) {
    // The option p=0 drops the section name from each line, which leaves the bare name=value parts
    // CompactLines splits.
    const testsupport::ToolOutput probe = testsupport::RunTool({"ffprobe", "-v", "error", "-show_entries",
                                      "stream=codec_name,codec_type,width,height,sample_rate,channels",
                                      "-of", "compact=p=0", *path_});
    ASSERT_EQ(probe.exitCode, 0) << probe.err;
    const std::vector<Fields> streams = CompactLines(probe.out);
    ASSERT_EQ(streams.size(), 3u) << probe.out;
    // The streams are expected in the order video, audio, information. A field that ffprobe did
    // not print makes at() throw, which fails the test.
    EXPECT_EQ(streams[0].at("codec_name"), "h264");
    EXPECT_EQ(streams[0].at("width"), "320");
    EXPECT_EQ(streams[0].at("height"), "240");
    EXPECT_EQ(streams[1].at("codec_name"), "adpcm_g726");
    EXPECT_EQ(streams[1].at("sample_rate"), "8000");
    EXPECT_EQ(streams[1].at("channels"), "1");
    // The information stream is one ffprobe has no media type for, yet it must still be listed.
    EXPECT_EQ(streams[2].at("codec_type"), "unknown");
}

TEST_F(AsfRoundTripTest, FfprobeCountsThePacketsAndPicturesWritten) {
    // Counting packets only demuxes, so it shows that each written frame comes out as one packet
    // of its stream.
    const testsupport::ToolOutput packets = testsupport::RunTool({"ffprobe", "-v", "error", "-count_packets", "-show_entries",
                                        "stream=nb_read_packets", "-of", "compact=p=0", *path_});
    ASSERT_EQ(packets.exitCode, 0) << packets.err;
    const std::vector<Fields> counts = CompactLines(packets.out);
    ASSERT_EQ(counts.size(), 3u) << packets.out;
    EXPECT_EQ(counts[0].at("nb_read_packets"), std::to_string(CountOf(Kind::Video)));
    EXPECT_EQ(counts[1].at("nb_read_packets"), std::to_string(CountOf(Kind::Audio)));
    EXPECT_EQ(counts[2].at("nb_read_packets"), std::to_string(CountOf(Kind::Info)));

    // Counting frames decodes the video as well, so it also shows that the H.264 came through well
    // enough to give a picture for each one written.
    const testsupport::ToolOutput pictures =
        testsupport::RunTool({"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames",
                 "-show_entries", "stream=nb_read_frames", "-of", "compact=p=0", *path_});
    ASSERT_EQ(pictures.exitCode, 0) << pictures.err;
    const std::vector<Fields> decoded = CompactLines(pictures.out);
    ASSERT_EQ(decoded.size(), 1u) << pictures.out;
    EXPECT_EQ(decoded[0].at("nb_read_frames"), std::to_string(CountOf(Kind::Video)));
}

TEST_F(AsfRoundTripTest, FfprobeStartsAtZeroAndLastsTheWrittenSpan) {
    const testsupport::ToolOutput probe = testsupport::RunTool({"ffprobe", "-v", "error", "-show_entries",
                                      "format=start_time,duration", "-of", "compact=p=0", *path_});
    ASSERT_EQ(probe.exitCode, 0) << probe.err;
    const std::vector<Fields> format = CompactLines(probe.out);
    ASSERT_EQ(format.size(), 1u) << probe.out;
    // The stored times include the preroll; a start at zero shows that ffprobe takes it off again.
    EXPECT_EQ(std::stod(format[0].at("start_time")), 0.0);
    const double duration = std::stod(format[0].at("duration"));
    const double span = static_cast<double>(LastTime()) / 1000;
    EXPECT_GE(duration, span);
    // The upper limit allows one frame's length after the last time, with a tiny margin for
    // floating-point rounding. At 25 frames a second and a last time of 1960 ms, the duration must
    // lie between 1.96 and 2.00 seconds.
    EXPECT_LE(duration, span + 1.0 / setup_->video.frameRate + 1e-9);
}

TEST_F(AsfRoundTripTest, LibavformatReadsTheBytesKeyFlagsAndTimesWritten) {
    const LibavRead read = ReadWithLibav(*path_);
    ASSERT_TRUE(read.opened);
    // Each stream is compared on its own, so order is checked within a stream and not between
    // streams. The pointers stay valid because neither source vector changes meanwhile.
    for (const Kind kind : {Kind::Video, Kind::Audio, Kind::Info}) {
        std::vector<const Frame*> written;
        for (const Frame& frame : *frames_)
            if (frame.kind == kind) written.push_back(&frame);
        std::vector<const LibavPacket*> packets;
        for (const LibavPacket& packet : read.packets)
            if (packet.streamId == streams_.Of(kind)) packets.push_back(&packet);
        // Stops the test on a difference, because the loop below uses one index for both vectors.
        ASSERT_EQ(packets.size(), written.size()) << "stream " << streams_.Of(kind);
        for (size_t i = 0; i < written.size(); ++i) {
            EXPECT_EQ(packets[i]->bytes, written[i]->bytes) << i;
            // libavformat makes every packet of an intra-only audio codec a key frame.
            EXPECT_EQ(packets[i]->keyFrame, kind == Kind::Audio || written[i]->keyFrame) << i;
            EXPECT_EQ(packets[i]->timeMs, written[i]->timeMs) << i;
        }
    }
}

}  // namespace
}  // namespace asftest
