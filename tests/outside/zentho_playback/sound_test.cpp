// The sound of a playing handle, read back from the samples reaching a null
// output under the manual clock: the chosen channel's tone only, its volume,
// refusals, and the sound kept in step with the clock through pause, seek
// and rate changes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "outside/zentho/play/null_audio_output.h"
#include "outside/zentho/play/sdl_audio_output.h"
#include "outside/zentho/play/session_seams.h"
#include "tests/fixtures/media_streams/tone_audio.h"
#include "tests/outside/zentho/engine_test_support.h"
#include "tests/outside/zentho_playback/playback_fixture.h"

namespace playbacktest {
namespace {

const PlaybackGroup& SoundGroup() {
    GroupOptions options;
    options.withSound = true;
    return CachedGroup(options);
}

class SoundTest : public PlaybackTest {
protected:
    void SetUp() override {
        PlaybackTest::SetUp();
        output_ = std::make_shared<zentho::NullAudioOutput>(std::shared_ptr<zentho::TimeSource>(&Clock(), [](auto*) {}));
        zentho::SetAudioOutputForNewSessions(output_);
    }
    void TearDown() override {
        PlaybackTest::TearDown();
        zentho::SetAudioOutputForNewSessions(nullptr);
    }
    zentho::NullAudioOutput& Output() { return *output_; }
    // The tone of what arrived since the last Forget, skipping the codec's first 50 ms.
    mediastreams::ToneReading Heard() {
        const std::vector<int16_t> samples = output_->Samples();
        if (samples.size() <= 400) return {};
        return mediastreams::ReadTone(samples.data() + 400, samples.size() - 400);
    }

private:
    std::shared_ptr<zentho::NullAudioOutput> output_;
};

TEST_F(SoundTest, PlaysTheChosenChannelsToneOnly) {
    const PlaybackGroup& group = SoundGroup();
    const int handle = Open(group);
    ASSERT_EQ(AVPLAY_Play(handle), 0);
    Settle();
    for (int position : {0, 1, 2}) {
        SCOPED_TRACE(position);
        ASSERT_EQ(AVPLAY_StopSound(handle), 0);
        EXPECT_FALSE(Output().IsOpen());
        Output().Forget();
        ASSERT_EQ(AVPLAY_PlaySound(handle, position), 0);
        EXPECT_TRUE(Output().IsOpen());
        AdvanceInSteps(2000, 40);
        const mediastreams::ToneReading tone = Heard();
        const int expected = kSoundOf[static_cast<size_t>(position)].toneHz;
        EXPECT_NEAR(tone.frequencyHz, expected, expected * 0.02);
        EXPECT_NEAR(tone.rms, mediastreams::kToneRms, mediastreams::kToneRms * 0.1);
        // Two seconds of sound for two seconds of clock.
        EXPECT_NEAR(static_cast<double>(Output().Samples().size()), 16000, 8 * 200);
    }
    // Position 3 has no sound (logged once); 7 is not open; -1 is no position.
    for (int position : {3, 3, 7, -1}) EXPECT_EQ(AVPLAY_PlaySound(handle, position), 1) << position;
    EXPECT_EQ(enginetest::CountLogLines("", "channel 3: sound of type"), 1);
    EXPECT_EQ(AVPLAY_PlaySound(999999, 0), 1);
}

TEST_F(SoundTest, VolumeScalesTheSamples) {
    const int handle = Open(SoundGroup());
    ASSERT_EQ(AVPLAY_Play(handle), 0);
    ASSERT_EQ(AVPLAY_PlaySound(handle, 0), 0);
    Settle();
    const struct {
        unsigned short volume;
        double share;
    } cases[] = {{0, 0.0}, {50, 0.5}, {100, 1.0}, {200, 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volume);
        ASSERT_EQ(AVPLAY_SetVolume(handle, c.volume), 0);
        Advance(40);
        Output().Forget();
        AdvanceInSteps(1000, 40);
        EXPECT_NEAR(Heard().rms, mediastreams::kToneRms * c.share, mediastreams::kToneRms * 0.1);
    }
}

TEST_F(SoundTest, StaysInStepWithTheClockThroughPauseSeekAndRates) {
    const int handle = Open(SoundGroup());
    ASSERT_EQ(AVPLAY_Play(handle), 0);
    ASSERT_EQ(AVPLAY_PlaySound(handle, 0), 0);
    Settle();
    int64_t progressMs = 0;  // of the clock while sound may play
    const auto delivered = [&] { return static_cast<int64_t>(Output().Samples().size()) / 8; };
    const auto run = [&](int steps, bool sounding) {
        for (int i = 0; i < steps; ++i) {
            const size_t before = Output().Samples().size();
            Advance(40);
            if (sounding) progressMs += 40;
            if (!sounding) {
                ASSERT_EQ(Output().Samples().size(), before) << "sound while it should be muted";
            }
            ASSERT_NEAR(delivered(), progressMs, 200) << "at step " << i;
        }
    };
    run(100, true);
    ASSERT_EQ(AVPLAY_Pause(handle, 1), 0);
    run(25, false);
    ASSERT_EQ(AVPLAY_Pause(handle, 0), 0);
    run(50, true);
    // A seek: nothing from before the target, the tone resumes.
    ASSERT_EQ(AVPLAY_SetPlayTime(handle, 12000), 0);
    Settle();
    run(50, true);
    ASSERT_EQ(AVPLAY_SetPlayRate(handle, 1), 0);
    run(25, false);
    ASSERT_EQ(AVPLAY_SetPlayRate(handle, 0), 0);
    run(25, true);
    ASSERT_EQ(AVPLAY_PlayBack(handle, 0), 0);
    run(25, false);
    ASSERT_EQ(AVPLAY_Play(handle), 0);
    Settle();
    Output().Forget();
    progressMs = 0;
    run(50, true);
    EXPECT_NEAR(Heard().frequencyHz, 440, 440 * 0.02);
}

// The first slot of the demo recordings, read by the real module: its .264
// files carry G.726 in the recorders' blocks while saying PCM.
TEST_F(SoundTest, TheDemoRecordingsPlayTheirTone) {
    const PlaybackGroup& slot = DemoSlot(3);
    ASSERT_GT(slot.count, 0);
    const int handle = Open(slot);
    ASSERT_EQ(AVPLAY_Play(handle), 0);
    ASSERT_EQ(AVPLAY_PlaySound(handle, 0), 0);
    Settle();
    AdvanceInSteps(2000, 40);
    EXPECT_NEAR(Heard().frequencyHz, 440, 440 * 0.02);
    EXPECT_NEAR(Heard().rms, mediastreams::kToneRms, mediastreams::kToneRms * 0.1);
}

// A real device through SDL's dummy driver, which plays in real time.
TEST_F(SoundTest, SdlDeviceOpensPerSessionAndIsReleased) {
    const auto device = std::make_shared<zentho::SdlAudioOutput>();
    zentho::SetAudioOutputForNewSessions(device);
    struct Case {
        const char* what;
        std::function<void(int handle)> release;
    };
    const Case cases[] = {
        {"StopSound", [](int handle) { EXPECT_EQ(AVPLAY_StopSound(handle), 0); }},
        {"CloseFile", [](int handle) { EXPECT_EQ(AVPLAY_CloseFile(handle), 0); }},
        {"the last UnInitialize",
         [](int) {
             EXPECT_EQ(AVPLAY_UnInitialize(), 0);
             EXPECT_EQ(AVPLAY_Initialize(), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int handle = Open(SoundGroup());
        ASSERT_EQ(AVPLAY_Play(handle), 0);
        ASSERT_EQ(AVPLAY_PlaySound(handle, 1), 0);
        EXPECT_TRUE(device->IsOpen());
        AdvanceInSteps(400, 40);
        EXPECT_GE(device->QueuedSamples(), 8 * 200);
        c.release(handle);
        EXPECT_FALSE(device->IsOpen());
        AVPLAY_CloseFile(handle);
    }
}

// SDL_AUDIODRIVER naming no driver: sound goes to a null output, video plays,
// and the engine says there is no device.
TEST_F(SoundTest, WithoutAnAudioDriverVideoPlaysOn) {
    zentho::SetAudioOutputForNewSessions(nullptr);
    ASSERT_EQ(AVPLAY_UnInitialize(), 0);
    const char* driver = getenv("SDL_AUDIODRIVER");
    const std::string saved = driver ? driver : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    ASSERT_EQ(AVPLAY_Initialize(), 0);
    const int handle = Open(SoundGroup());
    ASSERT_EQ(AVPLAY_Play(handle), 0);
    EXPECT_EQ(AVPLAY_PlaySound(handle, 0), 0);
    EXPECT_EQ(AVPLAY_HasSoundDevice(), 0);
    Settle();
    AdvanceInSteps(1000, 40);
    EXPECT_EQ(Sink(0).Numbers().back(), SoundGroup().FrameAt(0, 1000));
    ASSERT_EQ(AVPLAY_CloseFile(handle), 0);
    ASSERT_EQ(AVPLAY_UnInitialize(), 0);
    if (driver) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
    ASSERT_EQ(AVPLAY_Initialize(), 0);
    // With a driver again, the next sound finds a device.
    const int again = Open(SoundGroup());
    EXPECT_EQ(AVPLAY_PlaySound(again, 0), 0);
    EXPECT_EQ(AVPLAY_HasSoundDevice(), 1);
    ASSERT_EQ(AVPLAY_CloseFile(again), 0);
}

}  // namespace
}  // namespace playbacktest
