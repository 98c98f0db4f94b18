// The .krv and bare .h264 recordings through the engine and the real
// modules: which module the checks name, a slot from the module's search
// shown in every sink and after a seek, the slot's length, positions on the
// data callback's time base, and each family's tone.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "outside/zentho/null_audio_output.h"
#include "outside/zentho/session_seams.h"
#include "tests/fixtures/h264_recordings/h264_record_builder.h"
#include "tests/fixtures/krv_recordings/krv_recording_builder.h"
#include "tests/fixtures/media_streams/tone_audio.h"
#include "tests/outside/zentho_playback/playback_fixture.h"
#include "tests/support/test_home.h"

namespace playbacktest {
namespace {

constexpr int kNativePictures = 100;  // 4 s at 25 fps

std::string NativeFolder(const std::string& name) {
    const std::string folder = testsupport::HomeRoot() + "/" + name + "/";
    testsupport::RemoveTree(folder);
    EXPECT_EQ(mkdir(folder.c_str(), 0700), 0) << folder;
    return folder;
}

std::string KrvFolder() {
    static const std::string folder = [] {
        const std::string f = NativeFolder("native_krv");
        krvfixtures::RecordingPlan plan = krvfixtures::FourChannelPlan(kNativePictures);
        plan.gop = 10;
        krvfixtures::BuildKrvRecording(f + "H20240115-101500N0000F.krv", plan);
        return f;
    }();
    return folder;
}

std::string H264Folder() {
    static const std::string folder = [] {
        const std::string f = NativeFolder("native_h264");
        h264fixtures::H264Plan plan;
        plan.pictures = kNativePictures;
        plan.distinctPictures = kNativePictures;
        for (const char channel : {'1', '2', '3', '4'})
            h264fixtures::WriteH264Record(f + h264fixtures::H264Name(channel, "101500"), plan);
        return f;
    }();
    return folder;
}

// The first slot the module's search reports for `folder`.
PlaybackGroup FirstSlot(const std::string& folder, const std::string& module) {
    PlaybackGroup slot;
    std::strncpy(slot.param.moduleName, module.c_str(), sizeof slot.param.moduleName - 1);
    EXPECT_EQ(AVPLAY_SearchFile(folder.c_str(), &slot.param, &slot,
                                [](const ZIDERO_FILE_GROUP* group, void* user) {
                                    auto* first = static_cast<PlaybackGroup*>(user);
                                    if (first->count != 0) return;
                                    first->count = static_cast<int>(group->count);
                                    std::memcpy(first->paths, group->paths, sizeof first->paths);
                                    std::memcpy(first->channels, group->channel, sizeof first->channels);
                                }),
              0);
    return slot;
}

struct Family {
    const char* module;
    std::string (*folder)();
    uint16_t firstFixSpeed;  // of the first valid position the recordings carry
};

class NativeFamiliesTest : public PlaybackTest, public ::testing::WithParamInterface<Family> {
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
    std::shared_ptr<zentho::NullAudioOutput> output_;
};

TEST_P(NativeFamiliesTest, TheChecksNameTheModuleAndASlotPlaysInEverySink) {
    const std::string module = GetParam().module;
    const std::string folder = GetParam().folder();
    PlayOpenParam param{};
    ZIDERO_TERMINAL_INFO terminal{};
    ZIDERO_IO_NAME ioNames{};
    ASSERT_EQ(AVPLAY_CheckFolder(folder.c_str(), nullptr, 0, 0, &param, &terminal, &ioNames), 0);
    EXPECT_STREQ(param.moduleName, module.c_str());

    PlaybackGroup slot = FirstSlot(folder, module);
    ASSERT_EQ(slot.count, 4);
    param = PlayOpenParam{};
    ASSERT_EQ(AVPLAY_CheckFile(slot.paths[0], nullptr, 0, 0, &param, &terminal, &ioNames), 0);
    EXPECT_STREQ(param.moduleName, module.c_str());

    const int handle = Open(slot);
    ASSERT_NE(handle, 0);
    ZIDERO_FILE_INFO info{};
    ASSERT_EQ(AVPLAY_GetFileInfo(handle, &info), 0);
    EXPECT_EQ(info.durationMs, static_cast<uint32_t>((kNativePictures - 1) * 40));
    ZIDERO_GPS_INFO fix{};
    ASSERT_EQ(AVPLAY_ReadFirstGPSInfo(handle, 0, 500, &fix), 0);
    EXPECT_EQ(fix.valid, 1u);
    EXPECT_EQ(fix.speed, GetParam().firstFixSpeed);
    ASSERT_EQ(AVPLAY_Play(handle), 0);
    ASSERT_EQ(AVPLAY_PlaySound(handle, 0), 0);
    Settle();
    for (int position = 0; position < 4; ++position) {
        SCOPED_TRACE(position);
        ASSERT_FALSE(Sink(position).Numbers().empty());
        EXPECT_EQ(Sink(position).Numbers().front(), 0);
    }
    AdvanceInSteps(1600, 40);
    const std::vector<int16_t> samples = output_->Samples();
    ASSERT_GT(samples.size(), 400u);
    EXPECT_NEAR(mediastreams::ReadTone(samples.data() + 400, samples.size() - 400).frequencyHz, 440, 440 * 0.02);

    ASSERT_EQ(AVPLAY_SetPlayTime(handle, 2000), 0);
    Settle();
    for (int position = 0; position < 4; ++position) {
        SCOPED_TRACE(position);
        EXPECT_EQ(Sink(position).Numbers().back(), 50);
    }
}

// Channel 1 of this .krv file starts 1.6 s (40 pictures) after channel 0: its
// first picture shows when the clock reaches 1.6 s, and pictures of equal
// time stamps show together.
TEST_F(PlaybackTest, ALateKrvChannelKeepsItsOffset) {
    const std::string folder = NativeFolder("native_krv_late");
    krvfixtures::RecordingPlan plan;
    plan.channels = {{0, kNativePictures, krvfixtures::kBaseUs, true, false},
                     {1, kNativePictures, krvfixtures::kBaseUs + 1600000, true, false}};
    krvfixtures::BuildKrvRecording(folder + "H20240115-101500N00003.krv", plan);
    const PlaybackGroup slot = FirstSlot(folder, "avsrc_krv.so");
    ASSERT_EQ(slot.count, 2);
    const int handle = Open(slot);
    ASSERT_NE(handle, 0);
    ASSERT_EQ(AVPLAY_Play(handle), 0);
    Settle();
    AdvanceInSteps(1560, 40);
    EXPECT_TRUE(Sink(1).Numbers().empty());
    Advance(40);
    ASSERT_FALSE(Sink(1).Numbers().empty());
    EXPECT_EQ(Sink(1).Numbers().front(), 0);
    for (int step = 0; step < 25; ++step) {
        Advance(40);
        EXPECT_EQ(Sink(0).Numbers().back() - Sink(1).Numbers().back(), 40) << step;
    }
}

INSTANTIATE_TEST_SUITE_P(Families, NativeFamiliesTest,
                         ::testing::Values(Family{"avsrc_krv.so", &KrvFolder, krvfixtures::PositionAt(0).speed},
                                           Family{"avsrc_h264.so", &H264Folder, 3000}),
                         [](const auto& info) {
                             const std::string name = info.param.module;
                             return name.substr(6, name.size() - 9);
                         });

}  // namespace
}  // namespace playbacktest
