// A clock far ahead of the pictures: late pictures are decoded but not
// rendered, the channel seeks to the clock and goes on in step with it.
#include <gtest/gtest.h>

#include "outside/zentho/play/session_seams.h"
#include "tests/outside/zentho_playback/playback_fixture.h"

namespace playbacktest {
namespace {

// Both tests move the clock 3000 ms in a single step, which makes many pictures late at once. The
// first expects the default behaviour, where late pictures are skipped and the channel catches up;
// the second turns on rendering of every frame and expects no gaps.
class LoadTest : public PlaybackTest {};

TEST_F(LoadTest, AJumpOfTheClockPresentsAtMostTwoPicturesAndPlayGoesOnInStep) {
    const PlaybackGroup& group = Group();
    const int handle = Open();
    ASSERT_EQ(AVPLAY_Play(handle), 0);
    Settle();
    AdvanceInSteps(2200, kFrameIntervalMs);
    // Clears the pictures of the steady play so that the counts below cover the jump alone.
    for (int position = 0; position < group.count; ++position) Sink(position).Reset();

    Advance(3000);
    for (int position = 0; position < group.count; ++position) {
        SCOPED_TRACE(testing::Message() << "position " << position);
        EXPECT_LE(Sink(position).PresentCount(), 2);
        ASSERT_GE(Sink(position).PresentCount(), 1);
        // The jump ends at 2200 + 3000 = 5200 ms, and the last picture must be the one for that
        // time.
        EXPECT_EQ(Sink(position).Numbers().back(), group.FrameAt(position, 5200));
    }
    // Starts one 40 ms step after 5200, so ms equals the clock after each Advance.
    for (int64_t ms = 5240; ms <= 6000; ms += kFrameIntervalMs) {
        Advance(kFrameIntervalMs);
        for (int position = 0; position < group.count; ++position)
            ASSERT_EQ(Sink(position).Numbers().back(), group.FrameAt(position, ms)) << position << " at " << ms;
    }
    for (int position = 0; position < group.count; ++position) {
        zentho::PipelineCounters counters;
        ASSERT_EQ(zentho::GetPipelineCounters(handle, position, &counters), 0);
        // More decoded than rendered shows that late pictures were dropped after decoding; the
        // next check shows that no rendered picture was lost.
        EXPECT_GT(counters.decoded, counters.rendered) << "position " << position;
        EXPECT_EQ(counters.rendered, counters.presented) << "position " << position;
    }
}

TEST_F(LoadTest, RenderingEveryFramePresentsEachPictureHoweverLate) {
    const PlaybackGroup& group = Group();
    const int handle = Open();
    ASSERT_EQ(zentho::SetRenderEveryFrame(handle, true), 0);
    ASSERT_EQ(AVPLAY_Play(handle), 0);
    Settle();
    Advance(3000);
    std::vector<int> expected;
    // At 40 ms a picture, 3000 ms is picture 75, so the list runs from 0 to 75 without a gap.
    for (int frame = 0; frame <= group.FrameAt(0, 3000); ++frame) expected.push_back(frame);
    EXPECT_EQ(Sink(0).Numbers(), expected);
    // An unknown handle is answered with 1.
    EXPECT_EQ(zentho::SetRenderEveryFrame(handle + 1000, true), 1);
}

}  // namespace
}  // namespace playbacktest
