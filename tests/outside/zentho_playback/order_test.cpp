// Forward play under the manual clock: every channel presents each picture
// when the clock reaches it, in order, on an engine thread, at its sink's size.
#include <gtest/gtest.h>

#include <thread>

#include "outside/zentho/play/session_seams.h"
#include "tests/outside/zentho_playback/playback_fixture.h"
#include "tests/support/wait_until.h"

namespace playbacktest {
namespace {

// The first two tests run on the manual clock, so the picture due at any moment can be computed
// with FrameAt and compared exactly. The last test uses the real clock, where only the order can
// be checked. Sink sizes are set before the open, and Settle follows the first command before any
// sink is read.
class OrderTest : public PlaybackTest {};

TEST_F(OrderTest, EveryChannelPresentsTheClocksFrameAtEveryStep) {
    const PlaybackGroup& group = Group();
    // Two sinks get sizes of their own, so the size check at the end would notice one sink's size
    // being used for another.
    Sink(1).SetTargetSize(QSize(240, 180));
    Sink(3).SetTargetSize(QSize(704, 576));
    const int handle = Open();
    ASSERT_EQ(AVPLAY_Play(handle), 0);
    Settle();
    std::vector<size_t> counts(static_cast<size_t>(group.count), 0);
    for (int64_t ms = 0; ms <= 20000; ms += kFrameIntervalMs) {
        // The first pass checks time 0, whose pictures come from Play and Settle without moving
        // the clock.
        if (ms > 0) Advance(kFrameIntervalMs);
        ASSERT_EQ(AVPLAY_GetPlayTime(handle), ms);
        for (int position = 0; position < group.count; ++position) {
            SCOPED_TRACE(testing::Message() << "position " << position << " at " << ms << " ms");
            const std::vector<int> numbers = Sink(position).Numbers();
            const int expected = group.FrameAt(position, ms);
            // A negative number means that the channel has not started yet at this time.
            if (expected < 0) {
                ASSERT_TRUE(numbers.empty()) << "a picture before the channel's start";
                continue;
            }
            ASSERT_FALSE(numbers.empty());
            ASSERT_EQ(numbers.back(), expected);
            // One new picture per step while the channel has pictures, never a repeat.
            const bool newFrame = expected != group.FrameAt(position, ms - kFrameIntervalMs);
            // Once a channel has run out of pictures, FrameAt stays the same from step to step and
            // the count must stay too.
            ASSERT_EQ(numbers.size(), counts[position] + (newFrame ? 1 : 0));
            counts[position] = numbers.size();
        }
    }
    for (int position = 0; position < group.count; ++position) {
        for (const PresentedPicture& picture : Sink(position).Presented()) {
            EXPECT_NE(picture.thread, std::this_thread::get_id());
            EXPECT_EQ(picture.size, Sink(position).targetSize());
            EXPECT_EQ(picture.format, QImage::Format_RGB32);
        }
    }
}

TEST_F(OrderTest, OpeningPresentsNothingUntilTheFirstCommand) {
    const int handle = Open();
    Settle();
    Advance(1000);
    for (int position = 0; position < Group().count; ++position) EXPECT_EQ(Sink(position).PresentCount(), 0);
    // The clock moved 1000 ms, but play time stays at 0 until a command is given.
    EXPECT_EQ(AVPLAY_GetPlayTime(handle), 0);
    ASSERT_EQ(AVPLAY_Pause(handle, 1), 0);
    Settle();
    EXPECT_EQ(Sink(0).Numbers(), std::vector<int>{0});
    EXPECT_EQ(Sink(1).Numbers(), std::vector<int>{0});
    // Position 2 starts later than the group, so it has no picture at time 0.
    EXPECT_EQ(Sink(2).PresentCount(), 0);
}

// The production clock: pictures follow in order as real time passes.
TEST_F(OrderTest, SteadyClockPlaysInOrder) {
    // Must come before Open, since the time source applies to new sessions only.
    zentho::SetTimeSourceForNewSessions(nullptr);
    const int handle = Open();
    ASSERT_EQ(AVPLAY_Play(handle), 0);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Sink(0).PresentCount() >= 10; }));
    ASSERT_EQ(AVPLAY_CloseFile(handle), 0);
    const std::vector<int> numbers = Sink(0).Numbers();
    // Only rising numbers are required, not consecutive ones, because late pictures may be skipped
    // in real time.
    for (size_t i = 1; i < numbers.size(); ++i) EXPECT_GT(numbers[i], numbers[i - 1]);
}

}  // namespace
}  // namespace playbacktest
