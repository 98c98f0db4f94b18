// The calls whose parts come later answer their failure value on an open
// handle and change no presented pixel.
#include <gtest/gtest.h>

#include <QImage>

#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

#include "tests/outside/zentho_playback/playback_fixture.h"
#include "tests/support/test_home.h"

namespace playbacktest {
namespace {

// The test plays to 1400 ms, pauses, and keeps the picture rendered again by AVPLAY_AdjustedWnd as
// a reference. Each table row then makes one call, checks its failure value, and renders the
// paused picture again to compare it with the reference. At the end it checks that the convert
// call left no file and that playback resumes from where it was paused.
class LaterCallsTest : public PlaybackTest {};

TEST_F(LaterCallsTest, FailCleanlyAndChangeNoPresentedPixel) {
    const PlaybackGroup& group = Group();
    const int handle = Open();
    ASSERT_EQ(AVPLAY_Play(handle), 0);
    Settle();
    AdvanceInSteps(1400, 200);
    ASSERT_EQ(AVPLAY_Pause(handle, 1), 0);
    // The paused picture rendered again is the reference each call is held to.
    ASSERT_EQ(AVPLAY_AdjustedWnd(handle), 0);
    Settle();
    const QImage reference = Sink(0).LastImage();
    ASSERT_FALSE(reference.isNull());

    const std::string never = testsupport::HomeRoot() + "/never";
    // Sixteen zeroed path slots, of which only the first is filled; the others stay empty strings.
    char outputs[16][260]{};
    strcpy(outputs[0], (never + ".avi").c_str());
    int widths[16]{};
    int heights[16]{};
    struct Case {
        const char* call;
        // The call is wrapped so that it runs inside the loop, between two renderings, and not
        // while the table is being built.
        std::function<int()> run;
        // The failure value differs by call: the two New calls answer 0, the others 1.
        int failure;
    };
    const Case cases[] = {
        {"StartConvert", [&] { return AVPLAY_StartConvert(handle, 0, 1000, (never + ".mp4").c_str(), 0, 0); }, 1},
        {"NewMultiCombine", [] { return AVPLAY_NewMultiCombine(); }, 0},
        {"OpenMultiCombine",
         [&] {
             return AVPLAY_OpenMultiCombine(handle, &group.param, group.paths, group.channels, group.count, nullptr, 0);
         },
         1},
        {"StartMultiCombine", [&] { return AVPLAY_StartMultiCombine(handle, outputs); }, 1},
        {"NewMultiConvert", [] { return AVPLAY_NewMultiConvert(); }, 0},
        {"OpenMultiConvert",
         [&] {
             return AVPLAY_OpenMultiConvert(handle, &group.param, group.paths, group.channels, group.count, 0, 0,
                                            nullptr, 0, widths, heights, 25, 1);
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(c.run(), c.failure);
        // Without a fresh rendering, LastImage would still be the earlier picture and the
        // comparison would prove nothing.
        ASSERT_EQ(AVPLAY_AdjustedWnd(handle), 0);
        Settle();
        EXPECT_TRUE(Sink(0).LastImage() == reference) << "a presented pixel changed";
    }
    EXPECT_EQ(access((never + ".mp4").c_str(), F_OK), -1);

    // Playback goes on as before.
    ASSERT_EQ(AVPLAY_Pause(handle, 0), 0);
    Advance(40);
    // The clock stood at 1400 ms during all the calls, so one step of 40 ms must show the picture
    // for 1440 ms.
    EXPECT_EQ(Sink(0).Numbers().back(), group.FrameAt(0, 1440));
}

}  // namespace
}  // namespace playbacktest
