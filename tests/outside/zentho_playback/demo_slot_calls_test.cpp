// The seek-and-play, key-frame, stepping, first-picture and frame-picture
// calls on the first slot of the demo recordings, read by the real module:
// which pictures each channel's sink is shown, and where the clock stands.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/outside/zentho_playback/playback_fixture.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"

namespace playbacktest {
namespace {

// The demo recordings: 25 pictures a second, a key frame each second.
constexpr int kDemoFrameMs = 40;
constexpr int kDemoKeyInterval = 25;

class DemoSlotCallsTest : public PlaybackTest {
protected:
    const PlaybackGroup& Slot() { return DemoSlot(3); }
    void ResetSinks() {
        for (int position = 0; position < Slot().count; ++position) Sink(position).Reset();
    }
    // Every channel was shown exactly these pictures since the last reset.
    void ExpectShown(const std::vector<int>& numbers) {
        for (int position = 0; position < Slot().count; ++position)
            EXPECT_EQ(Sink(position).Numbers(), numbers) << "position " << position;
    }
};

TEST_F(DemoSlotCallsTest, EachCallShowsThePicturesItNames) {
    ASSERT_GT(Slot().count, 1);
    const std::string folder = testsupport::HomeRoot() + "/";
    const struct {
        const char* name;
        std::function<void(int handle)> run;
    } cases[] = {
        {"SeekPlay lands on the target and plays",
         [&](int handle) {
             ASSERT_EQ(AVPLAY_SeekPlay(handle, 1500), 0);
             EXPECT_EQ(AVPLAY_GetPlayTime(handle), 1500);
             Settle();
             ExpectShown({38});  // the first picture at or after 1500 ms
             AdvanceInSteps(400, kDemoFrameMs / 2);
             EXPECT_EQ(AVPLAY_GetPlayTime(handle), 1900);
             ExpectShown({38, 39, 40, 41, 42, 43, 44, 45, 46, 47});
         }},
        {"PlayIFore presents key frames only, forward",
         [&](int handle) {
             ASSERT_EQ(AVPLAY_PlayIFore(handle), 0);
             Settle();
             AdvanceInSteps(2500 / 8, 5);
             ExpectShown({0, kDemoKeyInterval, 2 * kDemoKeyInterval});
         }},
        {"PlayOneByOne advances exactly one picture and stays paused",
         [&](int handle) {
             // From a picture shown after `before`, one step shows `shown` alone.
             const auto stepFrom = [&](const std::function<void()>& before, int shown) {
                 before();
                 Settle();
                 ResetSinks();
                 ASSERT_EQ(AVPLAY_PlayOneByOne(handle), 0);
                 Settle();
                 ExpectShown({shown});
             };
             stepFrom([] {}, 0);  // nothing shown yet: the picture at 0
             stepFrom([] {}, 1);
             // A seek between two pictures shows the later; the step goes on from it.
             stepFrom([&] { ASSERT_EQ(AVPLAY_SetPlayTime(handle, 1013), 0); }, 27);
             // Paused while playing, between two pictures: the next one.
             stepFrom(
                 [&] {
                     ASSERT_EQ(AVPLAY_Play(handle), 0);
                     Advance(60);
                     ASSERT_EQ(AVPLAY_Pause(handle, 1), 0);
                 },
                 28);
             Advance(1000);
             ExpectShown({28});
         }},
        {"PlayFirstFrame shows the first picture and stays paused",
         [&](int handle) {
             ASSERT_EQ(AVPLAY_Play(handle), 0);
             Settle();
             AdvanceInSteps(1000, kDemoFrameMs);
             ResetSinks();
             ASSERT_EQ(AVPLAY_PlayFirstFrame(handle), 0);
             EXPECT_EQ(AVPLAY_GetPlayTime(handle), 0);
             Settle();
             ExpectShown({0});
             Advance(1000);
             ExpectShown({0});
             EXPECT_EQ(AVPLAY_GetPlayTime(handle), 0);
         }},
        {"GetFrameBmp writes what CaptureBMP writes of the same picture",
         [&](int handle) {
             const std::string frame = folder + "frame.bmp";
             const std::string capture = folder + "capture.bmp";
             EXPECT_EQ(AVPLAY_GetFrameBmp(handle, 1, frame.c_str()), 1) << "before any picture";
             ASSERT_EQ(AVPLAY_SetPlayTime(handle, 1234), 0);
             Settle();
             ASSERT_EQ(AVPLAY_GetFrameBmp(handle, 1, frame.c_str()), 0);
             ASSERT_EQ(AVPLAY_CaptureBMP(handle, 1, capture.c_str()), 0);
             const std::string bytes = testsupport::ReadFile(frame);
             EXPECT_EQ(bytes.substr(0, 2), "BM");
             EXPECT_EQ(bytes, testsupport::ReadFile(capture));
             EXPECT_EQ(AVPLAY_GetFrameBmp(handle, 16, frame.c_str()), 1);
             EXPECT_EQ(AVPLAY_GetFrameBmp(handle, 1, nullptr), 1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSinks();
        const int handle = Open(Slot());
        ASSERT_NE(handle, 0);
        c.run(handle);
        EXPECT_EQ(AVPLAY_CloseFile(handle), 0);
    }
}

}  // namespace
}  // namespace playbacktest
