// A recorder disk set through the engine and the real avsrc_disk module: a
// three-channel slot presents the picture of the position in every sink.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plugins/disk/disk_names.h"
#include "tests/outside/zentho/engine_test_support.h"
#include "tests/outside/zentho_playback/playback_fixture.h"
#include "tests/plugins/disk/disk_test_support.h"
#include "tests/support/test_files.h"

namespace playbacktest {
namespace {

TEST_F(PlaybackTest, DiskSlotOfThreeChannelsPresentsThePictureOfThePosition) {
    if (!testsupport::Exists(enginetest::ModuleFolder() + "avsrc_disk.so")) GTEST_SKIP() << "avsrc_disk.so is not built";
    using disktest::kTen;
    const std::string root = disktest::BuildDiskSet(
        "disk_slot", {{.channel = 0, .end = kTen + 4}, {.disk = 1, .channel = 1, .end = kTen + 4},
                      {.disk = 2, .channel = 2, .end = kTen + 4}});
    PlaybackGroup group;
    group.count = 3;
    std::strcpy(group.param.moduleName, "avsrc_disk.so");
    for (int channel = 0; channel < 3; ++channel) {
        std::strcpy(group.paths[channel], BuildDiskName(root, kTen, channel, false, kDiskRecordType)->c_str());
        group.channels[channel] = channel;
    }
    const int handle = Open(group);
    ASSERT_NE(handle, 0);
    ASSERT_EQ(AVPLAY_Pause(handle, 1), 0);
    Settle();
    for (int position = 0; position < 3; ++position) {
        EXPECT_EQ(Sink(position).Numbers(), std::vector<int>{0}) << position;
        Sink(position).Reset();
    }
    ASSERT_EQ(AVPLAY_SetPlayTime(handle, 2000), 0);
    Settle();
    for (int position = 0; position < 3; ++position)
        EXPECT_EQ(Sink(position).Numbers(), std::vector<int>{50}) << position;
}

}  // namespace
}  // namespace playbacktest
