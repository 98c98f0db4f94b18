// Play rates 2^r: the clock's speed, the pictures presented over the span,
// key frames only from a factor of 8 on, and the clamp to -8..8.
#include <gtest/gtest.h>

#include "outside/zentho/play/session_seams.h"
#include "tests/outside/zentho_playback/playback_fixture.h"

namespace playbacktest {
namespace {

// Both tests open the group anew for each rate and move only the manual clock, so the expected
// positions are plain arithmetic on the clock's steps.
class RateTest : public PlaybackTest {};

TEST_F(RateTest, PositionAndPicturesFollowTheFactor) {
    const PlaybackGroup& group = Group();
    constexpr int64_t kClockMs = 2000;
    for (int rate = -2; rate <= 3; ++rate) {
        SCOPED_TRACE(testing::Message() << "rate " << rate);
        // The sinks outlive each handle; pictures left from the previous rate would break the
        // check for 0 in front and the rising order.
        for (int position = 0; position < group.count; ++position) Sink(position).Reset();
        const int handle = Open();
        ASSERT_EQ(AVPLAY_SetPlayRate(handle, rate), 0);
        Settle();
        // The first picture was decoded at the open, before the rate was known.
        zentho::PipelineCounters before;
        ASSERT_EQ(zentho::GetPipelineCounters(handle, 0, &before), 0);
        ASSERT_EQ(AVPLAY_Play(handle), 0);
        Settle();
        AdvanceInSteps(kClockMs, kFrameIntervalMs);
        // Shifting by a negative count is undefined, hence the two branches: rate -2 gives 2000 >>
        // 2 = 500 ms, rate 3 gives 2000 << 3 = 16000 ms.
        const int64_t expectedMs = rate >= 0 ? kClockMs << rate : kClockMs >> -rate;
        EXPECT_NEAR(AVPLAY_GetPlayTime(handle), expectedMs, kFrameIntervalMs);

        const std::vector<int> numbers = Sink(0).Numbers();
        ASSERT_FALSE(numbers.empty());
        EXPECT_EQ(numbers.front(), 0);
        // With key frames only, the last picture shown can trail the position by up to one key
        // frame distance.
        EXPECT_NEAR(numbers.back(), group.FrameAt(0, expectedMs), rate >= 3 ? group.files[0].gop : 1);
        for (size_t i = 1; i < numbers.size(); ++i) ASSERT_GT(numbers[i], numbers[i - 1]);
        zentho::PipelineCounters counters;
        ASSERT_EQ(zentho::GetPipelineCounters(handle, 0, &counters), 0);
        if (rate >= 3) {
            for (int number : numbers) EXPECT_EQ(number % group.files[0].gop, 0) << number;
            EXPECT_EQ(counters.packetsDecoded - before.packetsDecoded,
                      counters.keyPacketsDecoded - before.keyPacketsDecoded)
                << "only key packets are decoded";
            EXPECT_GE(numbers.size(), static_cast<size_t>(expectedMs / 1000));
        } else {
            EXPECT_GT(counters.packetsDecoded, counters.keyPacketsDecoded);
        }
        if (rate <= 1) {
            // The numbers start at 0 and rise strictly, so their count equals the last number plus
            // one only when none was skipped.
            EXPECT_EQ(numbers.size(), static_cast<size_t>(numbers.back() + 1)) << "every frame shown";
        }
        ASSERT_EQ(AVPLAY_CloseFile(handle), 0);
    }
}

TEST_F(RateTest, RatesBeyondEightActAsEight) {
    // At 2^8 one 40 ms step makes 10240 ms; at 2^-8 it makes 40 / 256, which rounds down to 0.
    const struct {
        int rate;
        int expectedMs;  // after one 40 ms step
    } cases[] = {{9, 40 * 256}, {8, 40 * 256}, {100, 40 * 256}, {-9, 0}, {-8, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        const int handle = Open();
        ASSERT_EQ(AVPLAY_SetPlayRate(handle, c.rate), 0);
        ASSERT_EQ(AVPLAY_Play(handle), 0);
        Advance(kFrameIntervalMs);
        EXPECT_EQ(AVPLAY_GetPlayTime(handle), c.expectedMs);
        // A further 10240 ms of clock: the slowest rate has then seen 10280 / 256 = 40 ms, while
        // the fastest runs past the end and stays at the duration.
        Advance(kFrameIntervalMs * 256);
        EXPECT_EQ(AVPLAY_GetPlayTime(handle), c.expectedMs == 0 ? 40 : Group().durationMs);
        ASSERT_EQ(AVPLAY_CloseFile(handle), 0);
    }
}

}  // namespace
}  // namespace playbacktest
