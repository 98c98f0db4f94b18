// Pause freezes the clock and the pictures; Pause(0) lets play run on, also
// on a handle that was never played.
#include <gtest/gtest.h>

#include "tests/outside/zentho_playback/playback_fixture.h"

namespace playbacktest {
namespace {

class PauseTest : public PlaybackTest {};

TEST_F(PauseTest, PausedClockPresentsNothingAndResumesAtTheNextFrame) {
    const PlaybackGroup& group = Group();
    const int handle = Open();
    ASSERT_EQ(AVPLAY_Play(handle), 0);
    Settle();
    // Stepping one frame interval at a time lets the pipelines settle between steps, so the clock
    // stands at exactly 2000 ms when the pause comes.
    AdvanceInSteps(2000, kFrameIntervalMs);
    ASSERT_EQ(AVPLAY_Pause(handle, 1), 0);
    Settle();
    // Cleared after the pause has settled, so that whatever a sink counts from here on was
    // presented while paused.
    for (int position = 0; position < group.count; ++position) Sink(position).Reset();
    Advance(10000);
    EXPECT_EQ(AVPLAY_GetPlayTime(handle), 2000);
    for (int position = 0; position < group.count; ++position) EXPECT_EQ(Sink(position).PresentCount(), 0);

    ASSERT_EQ(AVPLAY_Pause(handle, 0), 0);
    Settle();
    Advance(kFrameIntervalMs);
    EXPECT_EQ(AVPLAY_GetPlayTime(handle), 2040);
    // The sinks were emptied before the pause, so the whole list is the one picture due at 2000 +
    // 40 ms.
    EXPECT_EQ(Sink(0).Numbers(), std::vector<int>{group.FrameAt(0, 2040)});
    EXPECT_EQ(Sink(2).Numbers(), std::vector<int>{group.FrameAt(2, 2040)});
    EXPECT_EQ(Sink(3).Numbers(), std::vector<int>{group.FrameAt(3, 2040)});
}

TEST_F(PauseTest, PauseOffOnAHandleNeverPlayedPlaysForwardFromTheStart) {
    const int handle = Open();
    Settle();
    ASSERT_EQ(AVPLAY_Pause(handle, 1), 0);
    ASSERT_EQ(AVPLAY_Pause(handle, 0), 0);
    Settle();
    AdvanceInSteps(400, kFrameIntervalMs);
    EXPECT_EQ(AVPLAY_GetPlayTime(handle), 400);
    std::vector<int> expected;
    // Frame 0 is shown at time 0 and ten steps of 40 ms add frames 1 to 10, eleven pictures in
    // all.
    for (int frame = 0; frame <= 10; ++frame) expected.push_back(frame);
    EXPECT_EQ(Sink(0).Numbers(), expected);
    EXPECT_EQ(Sink(1).Numbers(), expected);
}

}  // namespace
}  // namespace playbacktest
