// Reverse play by seeking: key frames in decreasing order down to frame 0,
// then the end callback once with reason 1.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "outside/zentho/play/session_seams.h"
#include "tests/outside/zentho_playback/playback_fixture.h"

namespace playbacktest {
namespace {

// Counts end callbacks by direction. The counters are atomic so that a callback on another thread
// can count while the test reads.
struct EndCalls {
    std::atomic<int> forward{0};
    std::atomic<int> reverse{0};
};

void CountReverseEnd(int reason, void* context) {
    auto* calls = static_cast<EndCalls*>(context);
    // A reason other than 1 counts as forward, so an unexpected one fails the check that forward
    // stays 0.
    ++(reason == 1 ? calls->reverse : calls->forward);
}

class ReverseTest : public PlaybackTest {};

TEST_F(ReverseTest, KeyFramesDownToZeroThenTheEndOnce) {
    const PlaybackGroup& group = Group();
    EndCalls ends;
    const int handle = Open();
    ASSERT_EQ(AVPLAY_SetEndCallBack(handle, &ends, CountReverseEnd), 0);
    ASSERT_EQ(AVPLAY_SetPlayTime(handle, 10000), 0);
    Settle();
    // Baselines taken once the seek to 10000 has settled, so the packets decoded for that seek
    // stay out of the differences below.
    std::vector<zentho::PipelineCounters> before(static_cast<size_t>(group.count));
    for (int position = 0; position < group.count; ++position) {
        Sink(position).Reset();
        ASSERT_EQ(zentho::GetPipelineCounters(handle, position, &before[static_cast<size_t>(position)]), 0);
    }

    ASSERT_EQ(AVPLAY_PlayBack(handle, 0), 0);
    Settle();
    // 12 s of clock for 10 s of position: the surplus carries the session past frame 0 and into
    // its end.
    AdvanceInSteps(12000, kFrameIntervalMs);
    EXPECT_EQ(AVPLAY_GetPlayTime(handle), 0);
    EXPECT_EQ(ends.reverse.load(), 1);
    EXPECT_EQ(ends.forward.load(), 0);
    Advance(5000);
    EXPECT_EQ(ends.reverse.load(), 1) << "once however long the clock runs on";

    for (int position = 0; position < group.count; ++position) {
        SCOPED_TRACE(testing::Message() << "position " << position);
        const int gop = group.files[static_cast<size_t>(position)].gop;
        std::vector<int> expected;
        // Integer division rounds down to the key frame: with a gop of 25, frame 260 gives 260 /
        // 25 * 25 = 250, then 225 and so on to 0.
        for (int frame = group.FrameAt(position, 10000) / gop * gop; frame >= 0; frame -= gop)
            expected.push_back(frame);
        EXPECT_EQ(Sink(position).Numbers(), expected);
        zentho::PipelineCounters counters;
        ASSERT_EQ(zentho::GetPipelineCounters(handle, position, &counters), 0);
        const zentho::PipelineCounters& start = before[static_cast<size_t>(position)];
        // Equal growth of both counters means that each packet decoded since the baseline was a
        // key packet.
        EXPECT_EQ(counters.packetsDecoded - start.packetsDecoded, counters.keyPacketsDecoded - start.keyPacketsDecoded)
            << "no packet but key packets";
        // A lower bound only: a key packet may be decoded without adding a picture to the list.
        EXPECT_GE(counters.keyPacketsDecoded - start.keyPacketsDecoded, static_cast<int64_t>(expected.size()));
    }
}

TEST_F(ReverseTest, PlayTurnsForwardAgainAndTheEndIsToldAgain) {
    const PlaybackGroup& group = Group();
    EndCalls ends;
    const int handle = Open();
    ASSERT_EQ(AVPLAY_SetEndCallBack(handle, &ends, CountReverseEnd), 0);
    ASSERT_EQ(AVPLAY_SetPlayTime(handle, 1000), 0);
    ASSERT_EQ(AVPLAY_PlayBack(handle, 0), 0);
    // 1200 ms back from 1000 reaches 0 with 200 ms to spare, which tells the first end.
    AdvanceInSteps(1200, kFrameIntervalMs);
    ASSERT_EQ(ends.reverse.load(), 1);
    for (int position = 0; position < group.count; ++position) Sink(position).Reset();
    ASSERT_EQ(AVPLAY_PlayBack(handle, 1), 0);
    Settle();
    AdvanceInSteps(400, kFrameIntervalMs);
    EXPECT_EQ(AVPLAY_GetPlayTime(handle), 400);
    // Channel 0 at 400 ms, with 40 ms a frame, shows frame 400 / 40 = 10.
    EXPECT_EQ(Sink(0).Numbers().back(), 10);
    ASSERT_EQ(AVPLAY_PlayBack(handle, 0), 0);
    // 800 ms back from 400 reaches 0 again, so the count goes from 1 to 2.
    AdvanceInSteps(800, kFrameIntervalMs);
    EXPECT_EQ(ends.reverse.load(), 2) << "a change of direction arms the end again";
}

}  // namespace
}  // namespace playbacktest
