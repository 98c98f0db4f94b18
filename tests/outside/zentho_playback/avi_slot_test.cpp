// Recorder AVI files through the engine and the real avsrc_multi module:
// the check names the module, and a two-channel slot presents the picture
// of the position in both sinks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/core/folders.h"
#include "tests/fixtures/avi_recordings/recorder_avi_builder.h"
#include "tests/outside/zentho/engine_test_support.h"
#include "tests/outside/zentho_playback/playback_fixture.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"

namespace playbacktest {
namespace {

class AviSlotTest : public PlaybackTest {
protected:
    // The skip comes before the base SetUp, so no playback setup is done when the module is
    // absent. The folder is removed and made again so that recordings from an earlier run cannot
    // be picked up.
    void SetUp() override {
        if (!testsupport::Exists(enginetest::ModuleFolder() + "avsrc_multi.so"))
            GTEST_SKIP() << "avsrc_multi.so is not built";
        PlaybackTest::SetUp();
        folder_ = testsupport::HomeRoot() + "/avi_slot/";
        testsupport::RemoveTree(folder_);
        core::MakeFolders(folder_, 0700);
    }

    // Writes 60 numbered pictures, 2.4 s at 25 a second. A failed write is recorded, but the path
    // is still returned and the test goes on.
    std::string Write(const std::string& name) {
        std::string error;
        EXPECT_TRUE(avifixture::StandardAviRecording(60).Write(folder_ + name, &error)) << error;
        return folder_ + name;
    }

    std::string folder_;
};

TEST_F(AviSlotTest, TheCheckNamesTheModule) {
    const std::string path = Write("H20160305-101500P1N110.avi");
    // These start zeroed, so the names compared below must have been filled in by the check.
    PlayOpenParam param{};
    ZIDERO_TERMINAL_INFO terminal{};
    ZIDERO_IO_NAME ioNames{};
    EXPECT_EQ(AVPLAY_CheckFile(path.c_str(), nullptr, 0, 1, &param, &terminal, &ioNames), 0);
    EXPECT_STREQ(param.moduleName, "avsrc_multi.so");
    EXPECT_STREQ(terminal.texts[0], "DEV-A");
}

TEST_F(AviSlotTest, TwoChannelsPresentThePictureOfThePosition) {
    PlaybackGroup group;
    group.count = 2;
    strcpy(group.param.moduleName, "avsrc_multi.so");
    for (int channel = 0; channel < 2; ++channel) {
        // Channel 0 gets the P1 file and channel 1 the P2 file. Both hold the same numbered
        // pictures, so the two sinks must show equal numbers.
        const std::string path = Write("H20160305-101500P" + std::to_string(channel + 1) + "N110.avi");
        strcpy(group.paths[channel], path.c_str());
        group.channels[channel] = channel;
    }
    const int handle = Open(group);
    ASSERT_NE(handle, 0);
    ASSERT_EQ(AVPLAY_Pause(handle, 1), 0);
    Settle();
    EXPECT_EQ(Sink(0).Numbers(), std::vector<int>{0});
    EXPECT_EQ(Sink(1).Numbers(), std::vector<int>{0});
    // Emptying both sinks before the move leaves just what the new position presents.
    Sink(0).Reset();
    Sink(1).Reset();
    ASSERT_EQ(AVPLAY_SetPlayTime(handle, 2000), 0);
    Settle();
    // At 40 ms a picture, 2000 ms is picture 50. The one-element list also rules out pictures
    // presented on the way there.
    EXPECT_EQ(Sink(0).Numbers(), std::vector<int>{50});
    EXPECT_EQ(Sink(1).Numbers(), std::vector<int>{50});
}

}  // namespace
}  // namespace playbacktest
