// A recorder disk set through the engine and the real avsrc_disk module: a
// three-channel slot presents the picture of the position in every sink and
// plays in reverse down to 0; the demo recordings stay avsrc_multi's.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <string>

#include "outside/zentho/play/null_audio_output.h"
#include "outside/zentho/play/session_seams.h"
#include "plugins/disk/disk_names.h"
#include "tests/fixtures/media_streams/g726_audio.h"
#include "tests/fixtures/media_streams/tone_audio.h"
#include "tests/outside/zentho/engine_test_support.h"
#include "tests/outside/zentho_playback/playback_fixture.h"
#include "tests/plugins/disk/disk_test_support.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"

namespace playbacktest {
namespace {

// Plays slots from generated disk sets through the engine and checks what reaches the sinks, the
// end callback and the audio output. DiskSlot builds a fresh set under the given name and returns
// a group whose position, channel number and sink index are the same number. The playing tests
// open a handle, give commands, call Settle and then move the fixture's clock themselves. The last
// test plays nothing and only asks which module the folder check picks for the demo recordings.
class DiskSlotTest : public PlaybackTest {
protected:
    void SetUp() override {
        // Checked ahead of the base SetUp, which the return inside GTEST_SKIP then leaves out.
        if (!testsupport::Exists(enginetest::ModuleFolder() + "avsrc_disk.so"))
            GTEST_SKIP() << "avsrc_disk.so is not built";
        PlaybackTest::SetUp();
    }

    // A slot of channels 0..2, four seconds each, on three disks of a set.
    static PlaybackGroup DiskSlot(const std::string& name) {
        using disktest::kTen;
        const std::string root = disktest::BuildDiskSet(
            name, {{.channel = 0, .end = kTen + 4}, {.disk = 1, .channel = 1, .end = kTen + 4},
                   {.disk = 2, .channel = 2, .end = kTen + 4}});
        PlaybackGroup group;
        group.count = 3;
        std::strcpy(group.param.moduleName, "avsrc_disk.so");
        for (int channel = 0; channel < 3; ++channel) {
            std::strcpy(group.paths[channel], BuildDiskName(root, kTen, channel, false, kDiskRecordType)->c_str());
            group.channels[channel] = channel;
        }
        return group;
    }
};

// Atomic because the engine may call back on a thread other than the one that reads the counts.
struct DiskSlotEnds {
    std::atomic<int> forward{0};
    std::atomic<int> reverse{0};
};

void CountDiskSlotEnd(int reason, void* context) {
    auto* calls = static_cast<DiskSlotEnds*>(context);
    // Only reason 1 counts as reverse. Any other value lands in forward, so an unexpected reason
    // breaks the check that forward stays 0.
    ++(reason == 1 ? calls->reverse : calls->forward);
}

TEST_F(DiskSlotTest, ThreeChannelsPresentThePictureOfThePosition) {
    const int handle = Open(DiskSlot("disk_slot"));
    ASSERT_NE(handle, 0);
    ASSERT_EQ(AVPLAY_Pause(handle, 1), 0);
    Settle();
    for (int position = 0; position < 3; ++position) {
        EXPECT_EQ(Sink(position).Numbers(), std::vector<int>{0}) << position;
        // Forgets picture 0, so the next check sees only what the seek presents.
        Sink(position).Reset();
    }
    // At 40 ms a picture, 2000 ms is picture 50. The list must hold just that number: pictures
    // decoded on the way to it may not be presented.
    ASSERT_EQ(AVPLAY_SetPlayTime(handle, 2000), 0);
    Settle();
    for (int position = 0; position < 3; ++position)
        EXPECT_EQ(Sink(position).Numbers(), std::vector<int>{50}) << position;
}

TEST_F(DiskSlotTest, ReversePlayReachesZeroAndEndsOnce) {
    DiskSlotEnds ends;
    const int handle = Open(DiskSlot("disk_reverse"));
    ASSERT_NE(handle, 0);
    ASSERT_EQ(AVPLAY_SetEndCallBack(handle, &ends, CountDiskSlotEnd), 0);
    ASSERT_EQ(AVPLAY_SetPlayTime(handle, 3000), 0);
    Settle();
    ASSERT_EQ(AVPLAY_PlayBack(handle, 0), 0);
    Settle();
    // 125 steps of 40 ms make 5000 ms, well over the 3000 ms to cover, so the position has to stop
    // at 0 and not run below it.
    AdvanceInSteps(5000, 40);
    EXPECT_EQ(AVPLAY_GetPlayTime(handle), 0);
    EXPECT_EQ(ends.reverse.load(), 1);
    Advance(3000);
    EXPECT_EQ(ends.reverse.load(), 1) << "once however long the clock runs on";
    EXPECT_EQ(ends.forward.load(), 0);
}

TEST_F(DiskSlotTest, G726SoundOfTheRecordersBlocksReachesTheOutput) {
    // The deleter does nothing because the clock belongs to the fixture and must not be freed with
    // the output.
    auto output = std::make_shared<zentho::NullAudioOutput>(std::shared_ptr<zentho::TimeSource>(&Clock(), [](auto*) {}));
    // Set before Open, as it applies only to sessions created afterwards.
    zentho::SetAudioOutputForNewSessions(output);
    // 16 kbit/s G.726 in 84-byte blocks of 40 ms, format tag 69.
    const auto withTone = [](testsupport::DataFileBuilder& data) {
        data.audioFormatTag = 69;
        data.audioBitRate = 16000;
        size_t audio = 0;
        // The audio chunks are counted first so that a block can be made for each of them. The
        // second pass then hands the blocks out in chunk order.
        for (const auto& chunk : data.chunks) audio += chunk.fourcc == testsupport::kDataFourccAudio;
        const auto blocks = mediastreams::G726AudioBlocks(static_cast<int>(audio), 440, 16000);
        size_t next = 0;
        for (auto& chunk : data.chunks)
            if (chunk.fourcc == testsupport::kDataFourccAudio) chunk.payload = blocks[next++];
    };
    using disktest::kTen;
    const std::string root = disktest::BuildDiskSet("disk_sound", {{.channel = 0, .end = kTen + 4, .change = withTone}});
    PlaybackGroup group;
    group.count = 1;
    std::strcpy(group.param.moduleName, "avsrc_disk.so");
    std::strcpy(group.paths[0], BuildDiskName(root, kTen, 0, false, kDiskRecordType)->c_str());
    const int handle = Open(group);
    ASSERT_NE(handle, 0);
    ASSERT_EQ(AVPLAY_Play(handle), 0);
    ASSERT_EQ(AVPLAY_PlaySound(handle, 0), 0);
    Settle();
    AdvanceInSteps(2000, 40);
    const std::vector<int16_t> samples = output->Samples();
    // Taken back before the ASSERT below, which leaves the test on failure and would keep this
    // output for later sessions.
    zentho::SetAudioOutputForNewSessions(nullptr);
    ASSERT_GT(samples.size(), 400u);
    // Leaves out the first 400 samples, so the start of the sound does not colour the reading. The
    // size check above keeps the unsigned subtraction from wrapping.
    const mediastreams::ToneReading heard = mediastreams::ReadTone(samples.data() + 400, samples.size() - 400);
    // Two percent of 440 is 8.8, so 431.2 to 448.8 Hz passes.
    EXPECT_NEAR(heard.frequencyHz, 440, 440 * 0.02);
    EXPECT_NEAR(heard.rms, mediastreams::kToneRms, mediastreams::kToneRms * 0.1);
}

TEST_F(DiskSlotTest, TheDemoRecordingsStayWithAvsrcMulti) {
    const std::string folder = testsupport::HomeRoot() + "/disk_demo/";
    // The tool's output is thrown away, so its exit status is the only sign of failure. The quotes
    // keep the folder one shell word.
    const std::string command =
        std::string(CORVANE_BIN_DIR) + "/make_demo_recordings '" + folder + "' --slot-seconds 3 > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    PlayOpenParam param{};
    ZIDERO_TERMINAL_INFO terminal{};
    ZIDERO_IO_NAME ioNames{};
    ASSERT_EQ(AVPLAY_CheckFolder(folder.c_str(), nullptr, 0, 0, &param, &terminal, &ioNames), 0);
    EXPECT_STREQ(param.moduleName, "avsrc_multi.so");
}

}  // namespace
}  // namespace playbacktest
