// The .krv and bare .h264 recordings through the engine and the real
// modules: which module the checks name (and that a recorder's .264 of the
// same name shape stays with avsrc_multi), a slot from the module's search
// shown in every sink and after a seek, the slot's length, positions on the
// data callback's time base, and each family's tone.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "outside/zentho/play/null_audio_output.h"
#include "outside/zentho/play/session_seams.h"
#include "media_source/ext_info.h"
#include "tests/fixtures/h264_recordings/h264_record_builder.h"
#include "tests/fixtures/krv_recordings/krv_recording_builder.h"
#include "tests/fixtures/media_streams/numbered_h264.h"
#include "tests/fixtures/media_streams/tone_audio.h"
#include "tests/fixtures/multi_recordings/recorder_asf_builder.h"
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
    EXPECT_EQ(info.durationMs, static_cast<uint32_t>(kNativePictures * 40));  // behind the last picture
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

// A recorder's .264 recording whose 26-character name has a .krv name's
// shape ('H', date, '-' at 9, time): neither avsrc_krv nor the bare .h264
// module takes it from avsrc_multi, by name, by file or by folder, and it
// plays through avsrc_multi.
TEST_F(PlaybackTest, ARecorderRecordingOfAKrvNameShapeStaysWithAvsrcMulti) {
    const std::string folder = NativeFolder("native_recorder_264");
    constexpr char kName[] = "H20240115-101500P1N110.264";
    static_assert(sizeof kName - 1 == 26);
    const std::string path = folder + kName;
    mediastreams::H264Options options;
    options.gop = 10;
    const auto& pictures = mediastreams::NumberedH264Pictures(kNativePictures, options);
    multifixture::RecorderAsfBuilder recorder;
    for (int i = 0; i < kNativePictures; ++i)
        recorder.Video(i * 40, pictures[static_cast<size_t>(i)].bytes, pictures[static_cast<size_t>(i)].keyFrame);
    std::string error;
    ASSERT_TRUE(recorder.Write(path, &error)) << error;

    PlaybackGroup slot;
    ASSERT_EQ(AVPLAY_CheckFileName(path.c_str(), &slot.param), 0);
    EXPECT_STREQ(slot.param.moduleName, "avsrc_multi.so");
    ZIDERO_TERMINAL_INFO terminal{};
    ZIDERO_IO_NAME ioNames{};
    PlayOpenParam param{};
    ASSERT_EQ(AVPLAY_CheckFile(path.c_str(), nullptr, 0, 1, &param, &terminal, &ioNames), 0);
    EXPECT_STREQ(param.moduleName, "avsrc_multi.so");
    param = PlayOpenParam{};
    ASSERT_EQ(AVPLAY_CheckFolder(folder.c_str(), nullptr, 0, 0, &param, &terminal, &ioNames), 0);
    EXPECT_STREQ(param.moduleName, "avsrc_multi.so");

    slot.count = 1;
    std::strcpy(slot.paths[0], path.c_str());
    const int handle = Open(slot);
    ASSERT_NE(handle, 0);
    ASSERT_EQ(AVPLAY_Pause(handle, 1), 0);
    Settle();
    EXPECT_EQ(Sink(0).Numbers(), std::vector<int>{0});
    ASSERT_EQ(AVPLAY_SetPlayTime(handle, 2000), 0);
    Settle();
    EXPECT_EQ(Sink(0).Numbers().back(), 50);
}

// The records the data callback delivered: their pts and blocks.
struct NativeRecords {
    std::mutex lock;
    std::vector<std::pair<uint64_t, ExtInfoBlocks>> delivered;
};

void CollectNativeRecord(int, const ZIDERO_EXT_INFO* info, int size, int ptsLow, int ptsHigh, void* context) {
    auto* records = static_cast<NativeRecords*>(context);
    ExtInfoBlocks blocks;
    if (!FindExtInfoBlocks(reinterpret_cast<const uint8_t*>(info), static_cast<size_t>(size), blocks)) return;
    const uint64_t pts = (uint64_t{static_cast<uint32_t>(ptsHigh)} << 32) | static_cast<uint32_t>(ptsLow);
    std::lock_guard guard(records->lock);
    records->delivered.emplace_back(pts, blocks);
}

// A position record a slot carries, by its time from the slot's start.
struct ExpectedFix {
    int64_t slotMs;
    bool valid;
    uint16_t speed;
};

// A slot whose channel carrying the positions (the engine's master, at
// position 0) starts later than the slot.
struct LateMaster {
    const char* module;
    void (*write)(const std::string& folder);
    WORD startSecond;  // of the slot's start, 10:15:ss
    std::vector<ExpectedFix> fixes;
};

constexpr int64_t kKrvLateMs = 1600;
constexpr int64_t kH264LateMs = 2000;

// One .krv file: channel 0 with the positions starts 1.6 s after channel 1.
void WriteLateKrvMaster(const std::string& folder) {
    krvfixtures::RecordingPlan plan;
    plan.channels = {{0, kNativePictures, krvfixtures::kBaseUs + kKrvLateMs * 1000, true, true},
                     {1, kNativePictures, krvfixtures::kBaseUs, true, false}};
    krvfixtures::BuildKrvRecording(folder + "H20240115-101500N00003.krv", plan);
}

// Four .h264 files; the first channel's head starts 2 s after the others'.
void WriteLateH264Master(const std::string& folder) {
    h264fixtures::H264Plan plan;
    plan.pictures = kNativePictures;
    plan.distinctPictures = kNativePictures;
    for (const char channel : {'1', '2', '3', '4'}) {
        plan.startFields[5] = channel == '1' ? 30 + kH264LateMs / 1000 : 30;
        h264fixtures::WriteH264Record(folder + h264fixtures::H264Name(channel, "101500"), plan);
    }
}

std::vector<ExpectedFix> KrvLateFixes() {
    std::vector<ExpectedFix> fixes;
    for (int second = 0; second < kNativePictures / krvfixtures::kFramesPerSecond; ++second)
        fixes.push_back({kKrvLateMs + second * 1000, true, krvfixtures::PositionAt(second).speed});
    return fixes;
}

// A block on every key frame (GOP 10); the fix is valid in even seconds.
std::vector<ExpectedFix> H264LateFixes() {
    std::vector<ExpectedFix> fixes;
    for (int picture = 0; picture < kNativePictures; picture += 10) {
        const int second = picture / 25;
        const bool valid = second % 2 == 0;
        fixes.push_back({kH264LateMs + picture * 40, valid, static_cast<uint16_t>(valid ? 3000 + second : 0)});
    }
    return fixes;
}

class LateMasterTest : public PlaybackTest, public ::testing::WithParamInterface<LateMaster> {};

// start + (pts - firstPts) of each delivered record is its true time, also
// when the master starts after the slot.
TEST_P(LateMasterTest, PositionRecordsReachTheDataCallbackOnTheFirstPtsBase) {
    const std::string module = GetParam().module;
    const std::string folder = NativeFolder("native_late_" + module.substr(6, module.size() - 9));
    GetParam().write(folder);
    const PlaybackGroup slot = FirstSlot(folder, module);
    ASSERT_GE(slot.count, 2);
    ASSERT_EQ(slot.channels[0], 0);
    const int handle = Open(slot);
    ASSERT_NE(handle, 0);
    NativeRecords records;
    ASSERT_EQ(AVPLAY_SetBFrameCallBack(handle, &records, CollectNativeRecord), 0);
    ASSERT_EQ(AVPLAY_Play(handle), 0);
    Settle();
    AdvanceInSteps(GetParam().fixes.back().slotMs + 1000, 200);

    ZIDERO_FILE_INFO info{};
    ASSERT_EQ(AVPLAY_GetFileInfo(handle, &info), 0);
    EXPECT_EQ(info.start.wMinute, 15);
    EXPECT_EQ(info.start.wSecond, GetParam().startSecond);
    std::lock_guard guard(records.lock);
    const std::vector<ExpectedFix>& fixes = GetParam().fixes;
    ASSERT_EQ(records.delivered.size(), fixes.size());
    for (size_t i = 0; i < fixes.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& [pts, blocks] = records.delivered[i];
        EXPECT_EQ(static_cast<int64_t>(pts - info.firstPts) / 1000, fixes[i].slotMs);
        ASSERT_TRUE(blocks.hasGps);
        EXPECT_EQ(blocks.gps.valid, fixes[i].valid ? 1u : 0u);
        EXPECT_EQ(blocks.gps.speed, fixes[i].speed);
    }
}

INSTANTIATE_TEST_SUITE_P(Families, LateMasterTest,
                         ::testing::Values(LateMaster{"avsrc_krv.so", &WriteLateKrvMaster, 0, KrvLateFixes()},
                                           LateMaster{"avsrc_h264.so", &WriteLateH264Master, 30, H264LateFixes()}),
                         [](const auto& info) {
                             const std::string name = info.param.module;
                             return name.substr(6, name.size() - 9);
                         });

INSTANTIATE_TEST_SUITE_P(Families, NativeFamiliesTest,
                         ::testing::Values(Family{"avsrc_krv.so", &KrvFolder, krvfixtures::PositionAt(0).speed},
                                           Family{"avsrc_h264.so", &H264Folder, 3000}),
                         [](const auto& info) {
                             const std::string name = info.param.module;
                             return name.substr(6, name.size() - 9);
                         });

}  // namespace
}  // namespace playbacktest
