// The states of a playback session, row by row: each row brings a session
// into its state, fires the event and tells the state it lands in by how the
// position moves, whether a picture is shown and which ends are told.
#include <gtest/gtest.h>

#include <iterator>
#include <mutex>
#include <vector>

#include "tests/outside/zentho_playback/playback_fixture.h"

namespace playbacktest {
namespace {

// The values index the name table in NameOf, so a state added or moved here needs the same change
// there.
enum class State { Idle, Forward, Reverse, Paused, Closed };
// How a row's session is brought into its state.
enum class From { Idle, Forward, Reverse, PausedForward, PausedReverse };
// All but RunOn stand for one call on the session; RunOn makes no call and only lets the clock
// run.
enum class Event { Play, PlayBackForward, PlayBackReverse, PauseOn, PauseOff, Seek, AdjustedWnd, Stop, Close, RunOn };

const char* NameOf(State state) {
    static const char* const names[] = {"Idle", "Forward", "Reverse", "Paused", "Closed"};
    return names[static_cast<int>(state)];
}

// Collects the end reasons in the order they are told. The mutex covers both the recording
// callback and the reader, and Told hands out a copy so that callers can compare it without
// holding the lock.
struct EndReasons {
    std::mutex mutex;
    std::vector<int> told;

    static void Record(int reason, void* context) {
        auto& ends = *static_cast<EndReasons*>(context);
        std::lock_guard<std::mutex> lock(ends.mutex);
        ends.told.push_back(reason);
    }
    std::vector<int> Told() {
        std::lock_guard<std::mutex> lock(mutex);
        return told;
    }
};

// Far enough from both ends that observing for 400 ms in either direction tells no end.
constexpr int kMiddleMs = 4000;
constexpr int kSeekMs = 8000;
constexpr int kObserveMs = 400;
// Shorter than the 1000 ms of RunOn, so a session brought this close to an end is sure to run into
// it.
constexpr int kNearStartMs = 200;

class SessionStatesTest : public PlaybackTest {
protected:
    // Puts a fresh session into the row's starting state: seek, play in the wanted direction, then
    // pause if asked. A failed ASSERT leaves only this helper, and the row goes on.
    void Bring(int handle, From setup, int fromMs) {
        // Idle means that no call has been made; even the seek below would leave that state, as
        // the row for Idle with Seek expects Paused.
        if (setup == From::Idle) return;
        ASSERT_EQ(AVPLAY_SetPlayTime(handle, fromMs), 0);
        const bool reverse = setup == From::Reverse || setup == From::PausedReverse;
        ASSERT_EQ(reverse ? AVPLAY_PlayBack(handle, 0) : AVPLAY_Play(handle), 0);
        // Settling before the pause lets playing take effect first, so that the pause meets a
        // running session and not one still starting.
        Settle();
        if (setup == From::PausedForward || setup == From::PausedReverse) ASSERT_EQ(AVPLAY_Pause(handle, 1), 0);
        Settle();
    }

    void Fire(int handle, Event event) {
        switch (event) {
            case Event::Play: ASSERT_EQ(AVPLAY_Play(handle), 0); break;
            case Event::PlayBackForward: ASSERT_EQ(AVPLAY_PlayBack(handle, 1), 0); break;
            case Event::PlayBackReverse: ASSERT_EQ(AVPLAY_PlayBack(handle, 0), 0); break;
            case Event::PauseOn: ASSERT_EQ(AVPLAY_Pause(handle, 1), 0); break;
            case Event::PauseOff: ASSERT_EQ(AVPLAY_Pause(handle, 0), 0); break;
            case Event::Seek: ASSERT_EQ(AVPLAY_SetPlayTime(handle, kSeekMs), 0); break;
            case Event::AdjustedWnd: ASSERT_EQ(AVPLAY_AdjustedWnd(handle), 0); break;
            case Event::Stop: ASSERT_EQ(AVPLAY_Stop(handle), 0); break;
            // Returns instead of breaking, since there is no open session left to settle.
            case Event::Close: ASSERT_EQ(AVPLAY_CloseFile(handle), 0); return;
            case Event::RunOn: AdvanceInSteps(1000, kFrameIntervalMs); break;
        }
        Settle();
    }

    // The state the session shows: a running clock moves the position (an
    // end it stands at is told by the end callback instead); a standing one
    // shows a picture when paused, none when idle. `shownBefore`: whether
    // the sink showed a picture before the event.
    State Observe(int handle, bool shownBefore, EndReasons& ends) {
        ZIDERO_FILE_INFO info{};
        // A handle that no longer answers for its file information is taken as closed, and nothing
        // more is asked of it.
        if (AVPLAY_GetFileInfo(handle, &info) != 0) return State::Closed;
        const int before = AVPLAY_GetPlayTime(handle);
        AdvanceInSteps(kObserveMs, kFrameIntervalMs);
        const int after = AVPLAY_GetPlayTime(handle);
        if (after > before) return State::Forward;
        if (after < before) return State::Reverse;
        const std::vector<int> told = ends.Told();
        // At an end the position cannot move, so the last reason told and the place together give
        // the direction. A reverse session from 200 ms run on for 1000 ms reads 0 before and
        // after, with 1 told last, and counts as Reverse.
        if (!told.empty() && told.back() == 0 && after == Group().durationMs) return State::Forward;
        if (!told.empty() && told.back() == 1 && after == 0) return State::Reverse;
        // The sink was reset just before the event. A picture shown since then counts, and so does
        // an older one that nothing has cleared: pausing a playing session may present nothing
        // new, while Stop clears the sink and so reads as Idle.
        const bool shown = Sink(0).PresentCount() > 0 || (Sink(0).ClearCount() == 0 && shownBefore);
        return shown ? State::Paused : State::Idle;
    }
};

TEST_F(SessionStatesTest, EveryRowOfTheTableLandsInItsNextState) {
    const int end = Group().durationMs;
    // fromMs is ignored for Idle rows. ends lists every reason told over the whole row, in order,
    // so an end told twice fails as well as one left out.
    struct Row {
        From from;
        int fromMs;
        Event event;
        State next;
        std::vector<int> ends;
    };
    const Row rows[] = {
        {From::Idle, 0, Event::Play, State::Forward, {}},
        {From::Idle, 0, Event::PlayBackForward, State::Forward, {}},
        {From::Idle, 0, Event::PauseOff, State::Forward, {}},
        {From::Idle, 0, Event::PlayBackReverse, State::Reverse, {1}},
        {From::Idle, 0, Event::PauseOn, State::Paused, {}},
        {From::Idle, 0, Event::Seek, State::Paused, {}},
        {From::Idle, 0, Event::AdjustedWnd, State::Paused, {}},
        {From::Forward, kMiddleMs, Event::PauseOn, State::Paused, {}},
        {From::Forward, kMiddleMs, Event::PlayBackReverse, State::Reverse, {}},
        {From::Forward, kMiddleMs, Event::Seek, State::Forward, {}},
        {From::Forward, end - kNearStartMs, Event::RunOn, State::Forward, {0}},
        {From::Reverse, kMiddleMs, Event::Play, State::Forward, {}},
        {From::Reverse, kMiddleMs, Event::PlayBackForward, State::Forward, {}},
        {From::Reverse, kMiddleMs, Event::PauseOn, State::Paused, {}},
        {From::Reverse, kMiddleMs, Event::Seek, State::Reverse, {}},
        {From::Reverse, kNearStartMs, Event::RunOn, State::Reverse, {1}},
        {From::PausedForward, kMiddleMs, Event::PauseOff, State::Forward, {}},
        {From::PausedReverse, kMiddleMs, Event::PauseOff, State::Reverse, {}},
        {From::PausedForward, kMiddleMs, Event::Play, State::Forward, {}},
        {From::PausedForward, kMiddleMs, Event::PlayBackReverse, State::Reverse, {}},
        {From::PausedForward, kMiddleMs, Event::Seek, State::Paused, {}},
        {From::Idle, 0, Event::Stop, State::Idle, {}},
        {From::Forward, kMiddleMs, Event::Stop, State::Idle, {}},
        {From::Reverse, kMiddleMs, Event::Stop, State::Idle, {}},
        {From::PausedForward, kMiddleMs, Event::Stop, State::Idle, {}},
        {From::Idle, 0, Event::Close, State::Closed, {}},
        {From::Forward, kMiddleMs, Event::Close, State::Closed, {}},
        {From::PausedReverse, kMiddleMs, Event::Close, State::Closed, {}},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(testing::Message() << "row " << i);
        // The session holds the address of this object as callback context, so each row closes its
        // handle before the object goes out of scope.
        EndReasons ends;
        const int handle = Open();
        ASSERT_NE(handle, 0);
        ASSERT_EQ(AVPLAY_SetEndCallBack(handle, &ends, &EndReasons::Record), 0);
        Settle();
        Bring(handle, row.from, row.fromMs);
        // Reset after the setup and before the event, so that the counts Observe reads belong to
        // the event alone.
        Sink(0).Reset();
        Fire(handle, row.event);
        // Comparing names rather than enum values makes a failure print the states in words. A
        // session brought out of Idle is taken to have shown a picture already.
        EXPECT_STREQ(NameOf(Observe(handle, row.from != From::Idle, ends)), NameOf(row.next));
        // Checked after Observe has run the clock for another 400 ms, so a standing session that
        // repeats its end is caught too.
        EXPECT_EQ(ends.Told(), row.ends);
        // A Close row has already closed its handle in Fire.
        if (row.event != Event::Close) {
            ASSERT_EQ(AVPLAY_CloseFile(handle), 0);
            EXPECT_EQ(ends.Told(), row.ends) << "nothing told after the close";
        }
    }
}

}  // namespace
}  // namespace playbacktest
