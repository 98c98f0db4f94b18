// Conversions that encode pictures again: several channels composed into the
// wall's grid, or a colour-adjusted channel. Read back by ffprobe and by
// decoding each cell to its frame number.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <sstream>
#include <unistd.h>
#include <string>
#include <vector>

#include "outside/zentho/convert/video_encoder.h"
#include "tests/fixtures/media_streams/tone_audio.h"
#include "tests/fixtures/playback_group/frame_number_reader.h"
#include "tests/outside/zentho_playback/convert_fixture.h"
#include "tests/support/tool_run.h"

namespace playbacktest {
namespace {

// ffprobe's answer for the first video stream: "codec_name=..\nwidth=..\n..".
std::string ProbeVideo(const std::string& path) {
    // The nw=1 option drops ffprobe's section lines, so callers can compare the whole answer with
    // one string; a file without video gives an empty one.
    return testsupport::RunTool({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                 "stream=codec_name,width,height", "-of", "default=nw=1", path})
        .out;
}

// The key-frame flag of each picture, in order.
std::vector<int> KeyFrameFlags(const std::string& path) {
    // With p=0 each line is the bare flag, without the section name in front, so stoi can read it
    // directly.
    const testsupport::ToolOutput frames = testsupport::RunTool(
        {"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "frame=key_frame", "-of", "csv=p=0",
         path});
    std::vector<int> flags;
    std::istringstream lines(frames.out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) flags.push_back(std::stoi(line));  // side data gives empty lines
    return flags;
}

// The mean and the darkest of a picture region's grey values.
struct Greys {
    double mean = 0;
    int darkest = 255;
};
// Averages over every pixel, so the image must have at least one. Rows are fetched one at a time
// because QImage pads its scan lines, and the bytes of two rows need not touch.
Greys GreysOf(const QImage& image) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    Greys greys;
    double sum = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            sum += row[x];
            greys.darkest = std::min<int>(greys.darkest, row[x]);
        }
    }
    greys.mean = sum / (grey.width() * grey.height());
    return greys;
}

// Runs one group of four channels with staggered starts through the encoder and checks every cell
// of every picture against the group's own timetable. The limit of 10 replaces the fixture's
// default of 25, so key frames are expected at pictures 0, 10, 20, 30 and 40.
TEST_F(ConvertTest, StaggeredChannelsAreComposedIntoTheGridCellByCell) {
    constexpr int kMaxIFrame = 10;
    constexpr int kStartMs = 500;
    constexpr int kEndMs = 2500;
    int handle = kUnset;
    ASSERT_EQ(OpenConvert(Group(), &handle, {}, nullptr, nullptr, kMaxIFrame), 0);
    const std::string output = OutputFolder() + "grid.mp4";
    const auto seen = ConvertAndWait(handle, kStartMs, kEndMs, output);
    ASSERT_FALSE(seen.empty());
    // State 1 marks the end call and value 0 a success; a failed run ends with (1, 1).
    EXPECT_EQ(seen.back(), std::make_pair(1, 0));
    EXPECT_EQ(testsupport::RunTool({"ffprobe", "-v", "error", output}).err, "");
    // Two cells of 352 across and two of 288 down give 704x576.
    EXPECT_EQ(ProbeVideo(output), "codec_name=h264\nwidth=704\nheight=576\n");

    const std::vector<int> keys = KeyFrameFlags(output);
    // The end of the range is exclusive: 2000 ms at 40 ms a picture make 50 pictures, not 51.
    ASSERT_EQ(keys.size(), size_t{(kEndMs - kStartMs) / kFrameIntervalMs});
    for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i], i % kMaxIFrame == 0 ? 1 : 0) << "picture " << i;

    int index = 0;
    ForEachPicture(output, [&](const QImage& picture) {
        // Output times start at zero, so the range's start is added back to get the group's time:
        // picture 3 shows 500 + 3 * 40 = 620 ms.
        const int groupMs = kStartMs + index * kFrameIntervalMs;
        for (int position = 0; position < 4; ++position) {
            SCOPED_TRACE("picture " + std::to_string(index) + ", cell " + std::to_string(position));
            // Cells run left to right, then down: position 1 is cut at (352, 0), position 2 at (0,
            // 288) and position 3 at (352, 288).
            const QImage cell = picture.copy(position % 2 * 352, position / 2 * 288, 352, 288);
            // The picture due within half an interval after the output's time.
            const int expected = Group().FrameAt(position, groupMs + kFrameIntervalMs / 2);
            // A negative number means the channel has no picture yet at this time. The mean may
            // reach 20 instead of exact black, because the picture has been through a lossy
            // encoder.
            if (expected < 0) {
                EXPECT_LT(GreysOf(cell).mean, 20) << "black before the channel starts";
            } else {
                EXPECT_EQ(ReadFrameNumber(cell), expected);
            }
        }
        ++index;
    });
    // ForEachPicture visits nothing when the file cannot be opened or decoded, and then no cell
    // would have been checked; this count makes such a run fail.
    EXPECT_EQ(index, static_cast<int>(keys.size()));
}

TEST_F(ConvertTest, ComposedSizesAndTheEncoderWithoutLibx264) {
    GroupOptions sixteen;
    sixteen.count = 16;
    struct Case {
        const char* what;
        // Held by reference, so `two` must stay in scope for as long as the table is used.
        const PlaybackGroup& group;
        bool withoutLibx264;
        std::string probe;
    };
    const PlaybackGroup two = FirstPositions(Group(), 2);
    // Sixteen cells in a 4x4 grid would take 1408x1152. Scaling by 1080 / 1152 = 0.9375 to fit the
    // height gives 1320x1080. Two channels still get the full 2x2 grid, hence 704x576 with half
    // the cells unused.
    const Case cases[] = {
        {"16 channels fit 1920x1080", CachedGroup(sixteen), false, "codec_name=h264\nwidth=1320\nheight=1080\n"},
        {"MPEG-4 without libx264", two, true, "codec_name=mpeg4\nwidth=704\nheight=576\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The switch takes no handle, so it is set before the open and both outputs of the case
        // are made under it.
        zentho::SetLibx264MissingForTests(c.withoutLibx264);
        int handle = kUnset;
        ASSERT_EQ(OpenConvert(c.group, &handle), 0);
        // One handle serves both containers in turn; ConvertAndWait stops the first run before it
        // returns, so the second start is not refused as a start while running.
        for (const char* extension : {".mp4", ".avi"}) {
            const std::string output = OutputFolder() + "sized" + extension;
            EXPECT_EQ(ConvertAndWait(handle, 1000, 1400, output).back(), std::make_pair(1, 0));
            EXPECT_EQ(ProbeVideo(output), c.probe) << extension;
            // 400 ms at 40 ms a picture make 10. Just the count is checked, since a composed
            // picture holds the numbers of several channels.
            EXPECT_EQ(DecodedNumbers(output).size(), 10u);
        }
        zentho::SetLibx264MissingForTests(false);
    }
}

TEST_F(ConvertTest, AColourAdjustedChannelIsEncodedWithItsColour) {
    const PlaybackGroup one = FirstPositions(Group(), 1);
    std::array<Greys, 2> greys;
    // The plain run goes first and fills greys[0], the adjusted run fills greys[1]; both write the
    // same file name, which ConvertAndWait clears beforehand.
    for (const bool adjusted : {false, true}) {
        SCOPED_TRACE(adjusted);
        int handle = kUnset;
        ASSERT_EQ(OpenConvert(one, &handle), 0);
        // Element 0 belongs to the single channel here and the other seven are zero. Both runs
        // pass the same settings in the next call, so this flag alone makes the difference
        // measured below.
        const int flags[8] = {adjusted ? 1 : 0};
        ASSERT_EQ(AVPLAY_SetConvertVideoParam(flags, handle, 0, 0, 120, 0), 0);
        const std::string output = OutputFolder() + "colour.mp4";
        EXPECT_EQ(ConvertAndWait(handle, 2000, 2400, output).back(), std::make_pair(1, 0));
        EXPECT_EQ(ProbeVideo(output), "codec_name=h264\nwidth=352\nheight=288\n");
        // The range starts at picture 50, a key frame, so the run without adjustment has no
        // earlier pictures to bring along and gives 10 as well.
        EXPECT_EQ(DecodedNumbers(output).size(), 10u);
        bool first = true;
        ForEachPicture(output, [&](const QImage& picture) {
            // The first picture of each run stems from the same source picture, which makes the
            // two readings comparable.
            if (first) greys[adjusted ? 1 : 0] = GreysOf(picture);
            first = false;
        });
    }
    // The darkest value is tested beside the mean because a mean can also rise when just the
    // bright parts get brighter.
    EXPECT_GT(greys[1].darkest, greys[0].darkest + 40) << "blacks lifted";
    EXPECT_GT(greys[1].mean, greys[0].mean + 40);
}

// The sound of the chosen channel goes with the composed pictures, as in a
// copy: AAC in MP4, as coded in AVI.
TEST_F(ConvertTest, AComposedSlotCarriesTheSoundOfItsSoundChannel) {
    GroupOptions sound;
    sound.withSound = true;
    const PlaybackGroup two = FirstPositions(CachedGroup(sound), 2);
    // The tone of position 1 is expected, in line with the 1s handed to the open call below.
    const int expectedHz = kSoundOf[1].toneHz;
    for (const auto& [extension, codec] : {std::pair{".mp4", "aac"}, std::pair{".avi", "adpcm_g726"}}) {
        SCOPED_TRACE(extension);
        int handle = kUnset;
        int widths[16]{};
        int heights[16]{};
        // The fixture's OpenConvert passes 0 in the two places where 1 stands here, so the library
        // is called directly. Such a handle is not in the fixture's list and TearDown will not
        // close it; the test does so itself.
        ASSERT_EQ(AVPLAY_OpenConvert(&two.param, two.paths, two.channels, 2, 1, 1, nullptr, 0, widths, heights, 25,
                                     &handle),
                  0);
        const std::string output = OutputFolder() + "composed_sound" + extension;
        const auto seen = ConvertAndWait(handle, 2000, 6000, output);
        ASSERT_EQ(AVPLAY_CloseConvert(handle), 0);
        EXPECT_EQ(seen.back(), std::make_pair(1, 0));
        EXPECT_EQ(testsupport::RunTool({"ffprobe", "-v", "error", "-select_streams", "a", "-show_entries",
                                        "stream=codec_name", "-of", "default=nw=1", output})
                      .out,
                  "codec_name=" + std::string(codec) + "\n");
        // Both codecs are decoded to the same form, mono 16-bit samples at 8000 Hz on standard
        // output, so one check fits the two containers.
        const testsupport::ToolOutput pcm = testsupport::RunTool(
            {"ffmpeg", "-v", "error", "-i", output, "-map", "0:a", "-f", "s16le", "-ac", "1", "-ar", "8000", "-"});
        ASSERT_EQ(pcm.exitCode, 0) << pcm.err;
        std::vector<int16_t> samples(pcm.out.size() / 2);
        std::memcpy(samples.data(), pcm.out.data(), samples.size() * 2);
        EXPECT_NEAR(static_cast<double>(samples.size()) / 8000, 4.0, 0.3);
        // ReadTone below reads samples 8000 to 23999, so fewer than 24000 would run past the
        // buffer.
        ASSERT_GT(samples.size(), 24000u);
        EXPECT_NEAR(mediastreams::ReadTone(samples.data() + 8000, 16000).frequencyHz, expectedHz, expectedHz * 0.02);
    }
}

// Encoded pictures come at the frame rate: within a recording gap the last
// picture repeats, for no longer than the limit allows.
TEST_F(ConvertTest, AGapLimitShortensTheRepeatsOfAnEncodedSlot) {
    GroupOptions hole;
    hole.count = 1;
    hole.holeBeforeFrame = 100;
    // The first flag makes the channel go through the encoder; without it the single channel would
    // be copied and the gap would show as a jump in time, not as repeats.
    const int flags[8] = {1};
    for (const int limitUs : {300000, 0}) {
        SCOPED_TRACE(limitUs);
        int handle = kUnset;
        ASSERT_EQ(OpenConvert(CachedGroup(hole), &handle), 0);
        ASSERT_EQ(AVPLAY_SetConvertVideoParam(flags, handle, 0, 0, 10, 0), 0);
        const std::string output = OutputFolder() + "gap_encoded.mp4";
        unlink(output.c_str());
        Calls calls;
        ASSERT_EQ(AVPLAY_SetConvertCallBack(handle, &calls, &Calls::Callback), 0);
        // Started directly because ConvertAndWait always passes 0 for the gap limit.
        ASSERT_EQ(AVPLAY_StartConvert(handle, 3000, 10000, output.c_str(), limitUs, 0), 0);
        ASSERT_TRUE(calls.WaitFor());
        EXPECT_EQ(calls.Seen().back(), std::make_pair(1, 0));
        const std::vector<int> numbers = DecodedNumbers(output);
        // Picture 99 is the last before the hole, so its count is its own showing plus the
        // repeats.
        const auto repeats = std::count(numbers.begin(), numbers.end(), 99);
        // A limit of 300000 us is 300 ms, and 300 / 40 gives 7 in whole numbers; the tolerance of
        // 1 covers the lost half. A limit of 0 means no limit, so the whole hole is filled, plus
        // the picture's own interval.
        const int64_t gapMs = limitUs > 0 ? limitUs / 1000 : kHoleMs + kFrameIntervalMs;
        EXPECT_NEAR(repeats, gapMs / kFrameIntervalMs, 1);
        ASSERT_FALSE(numbers.empty());
        // The range is in recording time, where pictures after the hole come kHoleMs later than
        // their number says. Were the hole 2000 ms long, the last number would be 8000 / 40 - 1 =
        // 199, with or without a limit.
        EXPECT_EQ(numbers.back(), (10000 - kHoleMs) / kFrameIntervalMs - 1) << "the picture due before the end";
        const std::vector<int64_t> times = VideoPacketTimesMs(output);
        // Evenly spaced packets show that the gap was filled with pictures and not left as a
        // longer step.
        for (size_t i = 1; i < times.size(); ++i) ASSERT_EQ(times[i] - times[i - 1], kFrameIntervalMs);
    }
}

}  // namespace
}  // namespace playbacktest
