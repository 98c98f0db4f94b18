// Seeking: the position is the clamped target at once, and each channel's
// first picture after the seek is its first frame at or after the target.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/outside/zentho_playback/playback_fixture.h"

namespace playbacktest {
namespace {

class SeekTest : public PlaybackTest {};

// The first frame of `position` at or after group time `ms`; its last frame
// past its end; -1 when the channel starts later.
int FirstFrameFrom(const PlaybackGroup& group, int position, int64_t ms) {
    const GroupChannel& file = group.files.at(static_cast<size_t>(position));
    // A channel that has not started has no frame to show, and callers take -1 as "expect no
    // picture".
    if (ms < file.offsetMs) return -1;
    // Adding the interval less one rounds the division up: 5500 ms into a channel gives (5500 +
    // 39) / 40 = 138, the frame at 5520, because frame 137 at 5480 lies before the target.
    const int64_t frame = (ms - file.offsetMs + kFrameIntervalMs - 1) / kFrameIntervalMs;
    // Targets past the channel's end stay on its last frame; the minimum is taken in 64 bits
    // before narrowing.
    return static_cast<int>(std::min<int64_t>(frame, file.frameCount - 1));
}

TEST_F(SeekTest, FirstPictureIsTheFirstFrameAtOrAfterTheTarget) {
    const PlaybackGroup& group = Group();
    // The start of frame 499 in a channel that begins 2 s into the group: 2000 + 499 * 40 = 21960.
    const int lastFrameMs = 2000 + 499 * kFrameIntervalMs;
    const struct {
        const char* what;
        int targetMs;
    } cases[] = {
        {"start", 0},         {"1 ms", 1},           {"999 ms", 999},
        {"mid-GOP", 5500},    {"key frame", 7000},   {"backwards", 3020},
        {"last frame", lastFrameMs}, {"past the end", group.durationMs + 5000}, {"negative", -500},
    };
    const int handle = Open();
    // Pausing before the first seek keeps the clock from moving the position, so each case can
    // expect exactly one picture per started channel.
    ASSERT_EQ(AVPLAY_Pause(handle, 1), 0);
    Settle();
    // One handle serves all cases, so their order matters: "backwards" is a backward seek because
    // the case before it left the session at 7000.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int position = 0; position < group.count; ++position) Sink(position).Reset();
        ASSERT_EQ(AVPLAY_SetPlayTime(handle, c.targetMs), 0);
        // The group's range includes both ends: -500 becomes 0, and a target 5 s past the end
        // becomes durationMs.
        const int clamped = std::clamp(c.targetMs, 0, group.durationMs);
        // Read before Settle on purpose: the position has to follow the call itself, not the work
        // of the channels.
        EXPECT_EQ(AVPLAY_GetPlayTime(handle), clamped) << "before any channel has sought";
        Settle();
        for (int position = 0; position < group.count; ++position) {
            const int expected = FirstFrameFrom(group, position, clamped);
            if (expected < 0)
                EXPECT_TRUE(Sink(position).Numbers().empty()) << "position " << position;
            else
                EXPECT_EQ(Sink(position).Numbers(), std::vector<int>{expected}) << "position " << position;
        }
        // Paused: one picture per channel, however far the clock runs.
        Advance(3000);
        // At most one, not exactly one, because a channel that starts after the target has shown
        // nothing.
        for (int position = 0; position < group.count; ++position)
            EXPECT_LE(Sink(position).PresentCount(), 1) << "position " << position;
        EXPECT_EQ(AVPLAY_GetPlayTime(handle), clamped);
    }
}

TEST_F(SeekTest, PlayingOnFromATargetKeepsStepWithTheClock) {
    const PlaybackGroup& group = Group();
    const int handle = Open();
    ASSERT_EQ(AVPLAY_Play(handle), 0);
    Settle();
    AdvanceInSteps(400, kFrameIntervalMs);
    for (int position = 0; position < group.count; ++position) Sink(position).Reset();
    // A target between two frames: in a channel starting at 0, frame 308 begins at 12320 and frame
    // 309 at 12360.
    ASSERT_EQ(AVPLAY_SetPlayTime(handle, 12345), 0);
    EXPECT_EQ(AVPLAY_GetPlayTime(handle), 12345);
    Settle();
    for (int step = 1; step <= 10; ++step) {
        Advance(kFrameIntervalMs);
        const int64_t ms = 12345 + step * kFrameIntervalMs;
        ASSERT_EQ(AVPLAY_GetPlayTime(handle), ms);
        for (int position = 0; position < group.count; ++position)
            ASSERT_EQ(Sink(position).Numbers().back(), group.FrameAt(position, ms)) << position << " at " << ms;
    }
}

TEST_F(SeekTest, ChannelStartingAfterTheTargetShowsItsBackgroundUntilItsStart) {
    const PlaybackGroup& group = Group();
    const int handle = Open();
    ASSERT_EQ(AVPLAY_SetPlayTime(handle, 4000), 0);
    Settle();
    ASSERT_EQ(Sink(3).PresentCount(), 1);
    // The sink is not reset in this test, so the later checks compare with this count and with the
    // one picture already shown.
    const int clears = Sink(3).ClearCount();
    ASSERT_EQ(AVPLAY_SetPlayTime(handle, 1500), 0);
    Settle();
    EXPECT_EQ(Sink(3).ClearCount(), clears + 1);
    EXPECT_EQ(Sink(3).PresentCount(), 1);
    ASSERT_EQ(AVPLAY_Play(handle), 0);
    // 1500 + 480 = 1980, still 20 ms before channel 3 starts.
    AdvanceInSteps(480, kFrameIntervalMs);
    EXPECT_EQ(Sink(3).PresentCount(), 1) << "nothing before its start at 2 s";
    // Another 80 ms brings the position to 2060, 60 ms into channel 3.
    AdvanceInSteps(80, kFrameIntervalMs);
    EXPECT_EQ(Sink(3).Numbers().back(), group.FrameAt(3, 2060));
}

}  // namespace
}  // namespace playbacktest
