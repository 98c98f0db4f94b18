// No callback after AVPLAY_CloseFile returns, however the close meets the
// handle's threads, and no deadlock when a callback closes its own handle.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "outside/zentho/play/null_audio_output.h"
#include "outside/zentho/play/session_seams.h"
#include "tests/outside/zentho_playback/playback_fixture.h"
#include "tests/support/wait_until.h"

namespace playbacktest {
namespace {

// One round's callback context, freed right after the close as the callers do.
struct RoundContext {
    std::atomic<bool> closed{false};
    std::atomic<int> display{0};
    std::atomic<int> data{0};
    std::atomic<int> end{0};
};

std::atomic<int> g_callsAfterClose{0};

void Note(RoundContext* round, std::atomic<int>& counter) {
    if (round->closed.load()) ++g_callsAfterClose;
    ++counter;
}

void CountDisplay(int, QPainter*, int, int, int, int, int, int, int, void* context) {
    auto* round = static_cast<RoundContext*>(context);
    Note(round, round->display);
}
void CountData(int, const ZIDERO_EXT_INFO*, int, int, int, void* context) {
    auto* round = static_cast<RoundContext*>(context);
    Note(round, round->data);
}
void CountEnd(int, void* context) {
    auto* round = static_cast<RoundContext*>(context);
    Note(round, round->end);
}

class CloseStressTest : public PlaybackTest {
protected:
    // 100 rounds of open, play and close on `group`; `extras` switches more
    // on after each open. Rounds that close after the first pictures wait for
    // those pictures and for whatever `started` waits for.
    void RunCloseRounds(const PlaybackGroup& group, const std::function<void(int handle)>& extras,
                        const std::function<bool()>& started = [] { return true; });
};

TEST_F(CloseStressTest, NoCallbackRunsAfterCloseReturns) { RunCloseRounds(Group(), [](int) {}); }

// With sound and every picture adjustment on, the watermark check too.
TEST_F(CloseStressTest, NoCallbackRunsAfterCloseReturnsWithSoundAndAdjustments) {
    GroupOptions options;
    options.withSound = true;
    options.watermarked = true;
    const auto output =
        std::make_shared<zentho::NullAudioOutput>(std::shared_ptr<zentho::TimeSource>(&Clock(), [](auto*) {}));
    zentho::SetAudioOutputForNewSessions(output);
    AVPLAY_SetVideoParam(1);
    RunCloseRounds(CachedGroup(options), [](int handle) {
        const int flags[8] = {1, 1, 1, 1, 0, 0, 0, 0};
        const RECT rect{10, 10, 200, 150};
        EXPECT_EQ(AVPLAY_SetVideoSHParam(flags, handle, 30, 40, 50, 60), 0);
        EXPECT_EQ(AVPLAY_SetMirrorMode(handle, 1, 1), 0);
        EXPECT_EQ(AVPLAY_SetPlayRect(handle, 2, &rect), 0);
        EXPECT_EQ(AVPLAY_ShowOSDText(handle, -1, 0, "DOOR", 10, 40, 0, RGB(255, 255, 0)), 0);
        EXPECT_EQ(AVPLAY_PlaySound(handle, 0), 0);
    }, [&output] { return !output->Samples().empty(); });
    AVPLAY_SetVideoParam(0);
    zentho::SetAudioOutputForNewSessions(nullptr);
    EXPECT_FALSE(output->IsOpen());
    EXPECT_FALSE(output->Samples().empty());
}

void CloseStressTest::RunCloseRounds(const PlaybackGroup& group, const std::function<void(int handle)>& extras,
                                     const std::function<bool()>& started) {
    constexpr int kRounds = 100;
    int displays = 0, data = 0, ends = 0, roundsPlayedToTheEnd = 0;
    g_callsAfterClose = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        auto context = std::make_unique<RoundContext>();
        const int handle = Open(group);
        ASSERT_GT(handle, 0);
        extras(handle);
        ASSERT_EQ(AVPLAY_SetDisplayCallBack(handle, context.get(), CountDisplay), 0);
        ASSERT_EQ(AVPLAY_SetBFrameCallBack(handle, context.get(), CountData), 0);
        ASSERT_EQ(AVPLAY_SetEndCallBack(handle, context.get(), CountEnd), 0);
        ASSERT_EQ(AVPLAY_Play(handle), 0);

        // The clock runs past the group's end from a thread of its own while
        // the close comes at once, after the first pictures, or at the end.
        // Before a close after the first pictures it creeps at about real
        // speed, since sound more than a second behind the clock is dropped.
        const int kind = round % 3;
        if (kind == 1) {
            EXPECT_TRUE(testsupport::WaitUntil([&] {
                if (context->display.load() > 0 && started()) return true;
                Clock().Advance(5'000);
                return false;
            }));
        }
        std::thread advancer([this] {
            for (int step = 0; step < 24; ++step) {
                Clock().Advance(1'000'000);
                std::this_thread::yield();
            }
        });
        if (kind == 2) {
            advancer.join();
            Settle();
            ++roundsPlayedToTheEnd;
            EXPECT_EQ(context->end.load(), 1);
        }
        EXPECT_EQ(AVPLAY_CloseFile(handle), 0);
        context->closed = true;
        if (advancer.joinable()) advancer.join();
        Settle();
        displays += context->display;
        data += context->data;
        ends += context->end;
    }
    EXPECT_EQ(g_callsAfterClose.load(), 0);
    EXPECT_GT(displays, 0);
    EXPECT_GT(data, 0);
    EXPECT_GE(ends, roundsPlayedToTheEnd);
}

// A callback that closes its own handle: the close answers 1 at once.
struct SelfClosing {
    int handle = 0;
    std::atomic<int> result{-1};
    void Close() {
        int expected = -1;
        const int status = AVPLAY_CloseFile(handle);
        result.compare_exchange_strong(expected, status);
    }
};

TEST_F(CloseStressTest, CloseFromInsideACallbackReturnsOne) {
    struct Case {
        const char* what;
        void (*install)(int handle, SelfClosing* context);
    };
    const Case cases[] = {
        {"display", [](int h, SelfClosing* c) {
             AVPLAY_SetDisplayCallBack(h, c, [](int, QPainter*, int, int, int, int, int, int, int, void* context) {
                 static_cast<SelfClosing*>(context)->Close();
             });
         }},
        {"data", [](int h, SelfClosing* c) {
             AVPLAY_SetBFrameCallBack(h, c, [](int, const ZIDERO_EXT_INFO*, int, int, int, void* context) {
                 static_cast<SelfClosing*>(context)->Close();
             });
         }},
        {"end", [](int h, SelfClosing* c) {
             AVPLAY_SetEndCallBack(h, c, [](int, void* context) { static_cast<SelfClosing*>(context)->Close(); });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelfClosing context;
        context.handle = Open();
        ASSERT_GT(context.handle, 0);
        c.install(context.handle, &context);
        ASSERT_EQ(AVPLAY_Play(context.handle), 0);
        Settle();
        AdvanceInSteps(23000, 1000);
        EXPECT_EQ(context.result.load(), 1);
        EXPECT_EQ(AVPLAY_CloseFile(context.handle), 0) << "the handle stayed open";
    }
}

}  // namespace
}  // namespace playbacktest
