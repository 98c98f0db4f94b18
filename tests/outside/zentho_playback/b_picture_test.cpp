// Streams with B-pictures, made by the ffmpeg command and stored the way
// recorders store them, each picture at its decoding slot's time: every
// picture keeps its presentation time when channels are composed, when a
// channel's colour is adjusted, when a seek looks for the picture at a time
// and when the wall plays.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fixtures/playback_group/frame_number_reader.h"
#include "tests/outside/zentho_playback/convert_fixture.h"
#include "tests/support/tool_run.h"

namespace playbacktest {
namespace {

constexpr int kPictures = 150;
constexpr int kLastPictureMs = (kPictures - 1) * kFrameIntervalMs;

const PlaybackGroup& BPictureGroup() {
    GroupOptions options;
    options.count = 2;
    options.frameCount = kPictures;
    options.staggeredStarts = false;
    options.bPictures = true;
    return CachedGroup(options);
}

std::vector<int> EveryPictureInDisplayOrder() {
    std::vector<int> numbers(kPictures);
    std::iota(numbers.begin(), numbers.end(), 0);
    return numbers;
}

class BPictureTest : public ConvertTest {};

TEST_F(BPictureTest, EveryPictureIsEncodedOnceInDisplayOrder) {
    const struct {
        const char* what;
        PlaybackGroup group;
        bool colourAdjusted;
        const char* extension;
    } cases[] = {
        {"two channels composed into MP4", BPictureGroup(), false, ".mp4"},
        {"two channels composed into AVI", BPictureGroup(), false, ".avi"},
        {"one channel colour-adjusted into MP4", OnePosition(BPictureGroup(), 0), true, ".mp4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int handle = kUnset;
        ASSERT_EQ(OpenConvert(c.group, &handle), 0);
        const int flags[8] = {1, 1};
        if (c.colourAdjusted) {
            ASSERT_EQ(AVPLAY_SetConvertVideoParam(flags, handle, 0, 0, 10, 0), 0);
        }
        const std::string output = OutputFolder() + "b_pictures" + c.extension;
        const auto seen = ConvertAndWait(handle, 0, kLastPictureMs + kFrameIntervalMs, output);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), std::make_pair(1, 0));
        // One channel fills the picture; two sit side by side in the 2x2 grid.
        std::vector<std::vector<int>> cells(static_cast<size_t>(c.group.count));
        ForEachPicture(output, [&](const QImage& picture) {
            if (c.group.count == 1) {
                cells[0].push_back(ReadFrameNumber(picture));
                return;
            }
            for (int position = 0; position < c.group.count; ++position)
                cells[static_cast<size_t>(position)].push_back(
                    ReadFrameNumber(picture.copy(position * picture.width() / 2, 0, picture.width() / 2,
                                                 picture.height() / 2)));
        });
        for (const std::vector<int>& numbers : cells) EXPECT_EQ(numbers, EveryPictureInDisplayOrder());
    }
}

// The presentation time ffprobe gives each picture of the file's video, in
// ms, in the order the pictures come out of decoding.
std::vector<int> PresentationTimesMs(const std::string& path) {
    const testsupport::ToolOutput frames = testsupport::RunTool({"ffprobe", "-v", "error", "-select_streams", "v:0",
                                                                 "-show_entries", "frame=pts_time", "-of", "csv=p=0",
                                                                 path});
    std::vector<int> times;
    std::istringstream lines(frames.out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) times.push_back(static_cast<int>(std::lround(std::stod(line) * 1000)));
    return times;
}

// Copied packets stay in decoding order; an MP4 file stores each picture's
// presentation time beside its decoding time.
TEST_F(BPictureTest, ACopiedStreamPresentsEveryPictureAtItsTime) {
    int handle = kUnset;
    ASSERT_EQ(OpenConvert(OnePosition(BPictureGroup(), 0), &handle), 0);
    const std::string output = OutputFolder() + "b_copied.mp4";
    const auto seen = ConvertAndWait(handle, 0, kLastPictureMs + kFrameIntervalMs, output);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), std::make_pair(1, 0));
    EXPECT_EQ(testsupport::RunTool({"ffprobe", "-v", "error", output}).err, "");
    EXPECT_EQ(DecodedNumbers(output), EveryPictureInDisplayOrder());
    std::vector<int> expectedMs;
    for (const int number : EveryPictureInDisplayOrder()) expectedMs.push_back(number * kFrameIntervalMs);
    EXPECT_EQ(PresentationTimesMs(output), expectedMs);
}

TEST_F(BPictureTest, ASeekShowsTheFirstPictureAtOrAfterTheTarget) {
    const PlaybackGroup& group = BPictureGroup();
    // Key frames every 25 pictures (1000 ms); B-pictures at 40 and 80 ms
    // past each reference.
    const int targetsMs[] = {0,    1,    39,   40,   41,   80,   119,  999,  1000, 1001,
                             2050, 2519, 3680, 3690, 3720, 4444, 5000, 5001, 5959, kLastPictureMs};
    const int handle = Open(group);
    ASSERT_EQ(AVPLAY_Pause(handle, 1), 0);
    Settle();
    for (const int targetMs : targetsMs) {
        SCOPED_TRACE(testing::Message() << "target " << targetMs << " ms");
        for (int position = 0; position < group.count; ++position) Sink(position).Reset();
        ASSERT_EQ(AVPLAY_SetPlayTime(handle, targetMs), 0);
        Settle();
        const int firstAtOrAfter = (targetMs + kFrameIntervalMs - 1) / kFrameIntervalMs;
        for (int position = 0; position < group.count; ++position)
            EXPECT_EQ(Sink(position).Numbers(), std::vector<int>{firstAtOrAfter}) << "position " << position;
    }
}

TEST_F(BPictureTest, PlayingShowsEveryPictureInDisplayOrder) {
    const PlaybackGroup& group = BPictureGroup();
    const int handle = Open(group);
    ASSERT_EQ(AVPLAY_Play(handle), 0);
    Settle();
    AdvanceInSteps(kLastPictureMs, kFrameIntervalMs);
    for (int position = 0; position < group.count; ++position)
        EXPECT_EQ(Sink(position).Numbers(), EveryPictureInDisplayOrder()) << "position " << position;
}

}  // namespace
}  // namespace playbacktest
