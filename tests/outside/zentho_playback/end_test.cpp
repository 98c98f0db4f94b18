// Forward play to the group's end: the end callback once with reason 0, on an
// engine thread that may ask the handle about itself, and a position that
// stays at the duration.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/outside/zentho_playback/playback_fixture.h"

namespace playbacktest {
namespace {

// Plays the fixture's group to its end and watches how the end is told. RecordEnd receives an
// EndContext through AVPLAY_SetEndCallBack and notes the reason, the position and the thread it
// ran on. The handle must be stored in the context before the callback is registered, because
// RecordEnd asks the engine for the position through it. One test proves that the end is told
// once, the other that a seek back lets it be told again.
struct EndContext {
    int handle = 0;
    std::atomic<int> calls{0};
    std::atomic<int> lastReason{-1};
    std::atomic<int> positionSeen{-1};
    std::atomic<bool> onTestThread{false};
    std::thread::id testThread = std::this_thread::get_id();
};

void RecordEnd(int reason, void* context) {
    auto* end = static_cast<EndContext*>(context);
    end->lastReason = reason;
    end->positionSeen = AVPLAY_GetPlayTime(end->handle);  // no lock of a command is held here
    if (std::this_thread::get_id() == end->testThread) end->onTestThread = true;
    // Raised last, so a thread that sees the new count also sees the reason, position and thread
    // flag of that call.
    ++end->calls;
}

class EndTest : public PlaybackTest {};

TEST_F(EndTest, ForwardEndIsToldOnceAndThePositionStaysAtTheDuration) {
    const PlaybackGroup& group = Group();
    EndContext end;
    const int handle = Open();
    end.handle = handle;
    ASSERT_EQ(AVPLAY_SetEndCallBack(handle, &end, RecordEnd), 0);
    ASSERT_EQ(AVPLAY_Play(handle), 0);
    AdvanceInSteps(group.durationMs - 1000, 1000);
    EXPECT_EQ(end.calls.load(), 0);
    // The first advance stopped 1000 ms short of the end. This one crosses it and runs 1000 ms
    // beyond, in single frame steps so that the last picture gets its turn.
    AdvanceInSteps(2000, kFrameIntervalMs);
    EXPECT_EQ(end.calls.load(), 1);
    EXPECT_EQ(end.lastReason.load(), 0);
    EXPECT_GE(end.positionSeen.load(), group.durationMs - kFrameIntervalMs);
    EXPECT_FALSE(end.onTestThread.load());
    for (int position = 0; position < group.count; ++position)
        EXPECT_EQ(Sink(position).Numbers().back(), group.files[static_cast<size_t>(position)].frameCount - 1);

    Advance(10000);
    EXPECT_EQ(end.calls.load(), 1) << "once however long the clock runs on";
    EXPECT_EQ(AVPLAY_GetPlayTime(handle), group.durationMs);
    ASSERT_EQ(AVPLAY_Play(handle), 0);
    Advance(1000);
    EXPECT_EQ(end.calls.load(), 1) << "play at the end stays at the end";

    ASSERT_EQ(AVPLAY_Pause(handle, 1), 0);
    // A seek past the end is cut to the duration and still succeeds.
    ASSERT_EQ(AVPLAY_SetPlayTime(handle, group.durationMs + 1000), 0);
    EXPECT_EQ(AVPLAY_GetPlayTime(handle), group.durationMs);
    Advance(1000);
    EXPECT_EQ(end.calls.load(), 1) << "no end while paused";
}

TEST_F(EndTest, SeekingBackArmsTheEndAgain) {
    const PlaybackGroup& group = Group();
    EndContext end;
    const int handle = Open();
    end.handle = handle;
    ASSERT_EQ(AVPLAY_SetEndCallBack(handle, &end, RecordEnd), 0);
    ASSERT_EQ(AVPLAY_SetPlayTime(handle, group.durationMs - 400), 0);
    ASSERT_EQ(AVPLAY_Play(handle), 0);
    AdvanceInSteps(800, kFrameIntervalMs);
    ASSERT_EQ(end.calls.load(), 1);
    // Play is not called again: the handle must carry on from the seek by itself. Each run of 800
    // ms starts 400 ms before the end and so crosses it once.
    ASSERT_EQ(AVPLAY_SetPlayTime(handle, group.durationMs - 400), 0);
    AdvanceInSteps(800, kFrameIntervalMs);
    EXPECT_EQ(end.calls.load(), 2);
}

}  // namespace
}  // namespace playbacktest
