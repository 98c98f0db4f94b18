// The init-draw message and the picture sizes: one message per channel once
// its size is known, each channel's own size, and a paused picture rendered
// again at a sink's new size.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/fixtures/playback_group/init_draw_receiver.h"
#include "tests/outside/zentho_playback/playback_fixture.h"

namespace playbacktest {
namespace {

// The tests open a group of channels, issue player commands, call Settle, and then read what
// arrived at the message receiver or at the sinks, one sink per position in the group. The manual
// clock moves only through Advance and AdvanceInSteps, so the pictures due at each check are known
// beforehand. The first test covers the init-draw messages and size queries; the other two cover
// AVPLAY_AdjustedWnd on a paused handle and on one never played.
constexpr UINT kInitDrawMessage = 5139;

class InitDrawTest : public PlaybackTest {};

TEST_F(InitDrawTest, OneMessagePerChannelAndEachChannelsOwnSize) {
    GroupOptions options;
    // Position 3 gets a size of its own. With equal sizes, a query answering for the wrong channel
    // would still pass.
    options.smallPosition = 3;
    const PlaybackGroup& group = CachedGroup(options);
    const int handle = Open(group);
    int width = -1;
    int height = -1;
    EXPECT_EQ(AVPLAY_GetVideoSize(handle, 9, &width, &height), 1) << "no such channel";

    InitDrawReceiver receiver;
    ASSERT_EQ(AVPLAY_SetMsgInitDraw(handle, &receiver, kInitDrawMessage), 0);
    Settle();
    // Playing on changes no size, so no message follows.
    ASSERT_EQ(AVPLAY_Play(handle), 0);
    AdvanceInSteps(3000, 200);

    std::vector<ReceivedMessage> received = receiver.Received();
    // Messages may arrive in any channel order, so they are sorted by wParam, which carries the
    // channel number. The expected list is built in position order, so the comparison relies on
    // group.channels ascending.
    std::sort(received.begin(), received.end(),
              [](const ReceivedMessage& a, const ReceivedMessage& b) { return a.wParam < b.wParam; });
    std::vector<ReceivedMessage> expected;
    for (int position = 0; position < group.count; ++position)
        expected.push_back({kInitDrawMessage, static_cast<WPARAM>(group.channels[position]), 0});
    // Comparing whole lists also fixes the count: a missing, repeated or foreign message fails
    // here.
    EXPECT_EQ(received, expected);

    for (int position = 0; position < group.count; ++position) {
        SCOPED_TRACE(position);
        // The query takes a channel number, not a position, hence the lookup in group.channels.
        ASSERT_EQ(AVPLAY_GetVideoSize(handle, group.channels[position], &width, &height), 0);
        EXPECT_EQ(width, group.files[position].width);
        EXPECT_EQ(height, group.files[position].height);
    }
    EXPECT_EQ(group.files[3].width, 176);
    // The receiver must outlive the handle.
    EXPECT_EQ(AVPLAY_CloseFile(handle), 0);
}

TEST_F(InitDrawTest, PausedPictureIsRenderedAgainAtTheSinksNewSize) {
    const int handle = Open();
    ASSERT_EQ(AVPLAY_Play(handle), 0);
    Settle();
    AdvanceInSteps(2400, 200);
    ASSERT_EQ(AVPLAY_Pause(handle, 1), 0);
    Settle();
    std::vector<int> shown;
    for (int position = 0; position < Group().count; ++position) {
        ASSERT_FALSE(Sink(position).Numbers().empty()) << position;
        shown.push_back(Sink(position).Numbers().back());
        // The number of the last picture is noted before the reset. The later check for exactly
        // one picture counts from here.
        Sink(position).Reset();
        Sink(position).SetTargetSize(QSize(200, 150));
    }

    ASSERT_EQ(AVPLAY_AdjustedWnd(handle), 0);
    Settle();
    Advance(5000);  // still paused: nothing more
    for (int position = 0; position < Group().count; ++position) {
        SCOPED_TRACE(position);
        const std::vector<PresentedPicture> presented = Sink(position).Presented();
        // One picture per sink means the adjustment drew once and the 5 seconds of clock time drew
        // nothing.
        ASSERT_EQ(presented.size(), 1u);
        EXPECT_EQ(presented[0].number, shown[position]);
        EXPECT_EQ(presented[0].size, QSize(200, 150));
    }
}

TEST_F(InitDrawTest, AdjustingAHandleNeverPlayedShowsItsFirstPictures) {
    const int handle = Open();
    Settle();
    for (int position = 0; position < Group().count; ++position) EXPECT_EQ(Sink(position).PresentCount(), 0);
    // Only sink 0 gets a new size, so the size check at the end belongs to it alone.
    Sink(0).SetTargetSize(QSize(176, 144));
    ASSERT_EQ(AVPLAY_AdjustedWnd(handle), 0);
    Settle();
    // Position 0: only the channels starting with the group have a picture.
    for (int position = 0; position < 2; ++position) {
        SCOPED_TRACE(position);
        ASSERT_EQ(Sink(position).PresentCount(), 1);
        EXPECT_EQ(Sink(position).Presented()[0].number, 0);
    }
    EXPECT_EQ(Sink(0).Presented()[0].size, QSize(176, 144));
    // Positions 2 and 3 start later than the group, so at time 0 they have nothing to draw.
    EXPECT_EQ(Sink(2).PresentCount(), 0);
    EXPECT_EQ(Sink(3).PresentCount(), 0);
}

}  // namespace
}  // namespace playbacktest
