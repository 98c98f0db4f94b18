// A second handle on a surface another handle plays into, as the input-name
// reading of a folder does while the wall plays: opened, asked, stopped and
// closed, it never draws into or clears that surface.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "tests/outside/zentho_playback/playback_fixture.h"

namespace playbacktest {
namespace {

class SharedSurfaceTest : public PlaybackTest {};

TEST_F(SharedSurfaceTest, SecondHandleNeverDrawsIntoOrClearsTheSharedSink) {
    const int player = Open();
    ASSERT_EQ(AVPLAY_Play(player), 0);
    Settle();
    AdvanceInSteps(2000, 200);
    const size_t before = Sink(0).Numbers().size();
    ASSERT_GT(before, 0u);
    const int clearsBefore = Sink(0).ClearCount();

    PlaybackGroup firstChannel = Group();
    firstChannel.count = 1;
    std::array<AvView, 16> views{};
    views[0] = &Sink(0);
    int reader = 0;
    ASSERT_EQ(OpenStatus(firstChannel, views, 0, &reader), 0);
    ZIDERO_IO_NAME ioNames{};
    AVPLAY_GetIOName(reader, &ioNames);
    ZIDERO_FILE_INFO info{};
    EXPECT_EQ(AVPLAY_GetFileInfo(reader, &info), 0);
    AdvanceInSteps(1000, 200);
    EXPECT_EQ(AVPLAY_Stop(reader), 0);
    Settle();
    AdvanceInSteps(400, 200);
    EXPECT_EQ(AVPLAY_CloseFile(reader), 0);

    // The player's pictures went on meanwhile and go on after, one per frame.
    const size_t afterClose = Sink(0).Numbers().size();
    EXPECT_GT(afterClose, before);
    AdvanceInSteps(1000, 40);
    const int position = AVPLAY_GetPlayTime(player);
    EXPECT_EQ(position, 4400);
    EXPECT_EQ(Sink(0).Numbers().back(), Group().FrameAt(0, position));
    EXPECT_EQ(Sink(0).Numbers().size(), afterClose + 25);
    EXPECT_EQ(Sink(0).ClearCount(), clearsBefore);
    // A picture of the second handle (its frame 0) would break the player's order.
    const std::vector<int> numbers = Sink(0).Numbers();
    for (size_t i = before; i < numbers.size(); ++i) EXPECT_GT(numbers[i], numbers[i - 1]) << "at " << i;
}

TEST_F(SharedSurfaceTest, StopClearsOnlyTheSinksTheHandleDrewInto) {
    // Channel 3 starts 2 s late: after 1 s of play it has drawn nothing.
    const int handle = Open();
    ASSERT_EQ(AVPLAY_Play(handle), 0);
    Settle();
    AdvanceInSteps(1000, 200);
    ASSERT_EQ(Sink(3).PresentCount(), 0);
    const int clears3 = Sink(3).ClearCount();
    const int clears0 = Sink(0).ClearCount();
    ASSERT_EQ(AVPLAY_Stop(handle), 0);
    Settle();
    EXPECT_GT(Sink(0).ClearCount(), clears0);
    EXPECT_EQ(Sink(3).ClearCount(), clears3);
    EXPECT_EQ(AVPLAY_GetPlayTime(handle), 0);

    // Closing clears none.
    const int clearsAtClose = Sink(0).ClearCount();
    ASSERT_EQ(AVPLAY_CloseFile(handle), 0);
    EXPECT_EQ(Sink(0).ClearCount(), clearsAtClose);
}

}  // namespace
}  // namespace playbacktest
