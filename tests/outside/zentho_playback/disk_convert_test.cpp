// A recorder disk slot converted to ".avi" by the engine and read back
// through avsrc_multi: the same video bytes in pts order, in a file standard
// tools read without a complaint.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "plugins/common/ext_info.h"
#include "plugins/common/recorder_info_block.h"
#include "plugins/disk/disk_names.h"
#include "tests/outside/zentho/engine_test_support.h"
#include "tests/outside/zentho_playback/playback_fixture.h"
#include "tests/plugins/common/zidero_module_api.h"
#include "tests/plugins/disk/disk_test_support.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"
#include "tests/support/tool_run.h"

namespace playbacktest {
namespace {

constexpr int kConvertedSeconds = 4;

// The position of second `second`.
ExtInfoBlocks DiskFixAt(int second) {
    ExtInfoBlocks blocks;
    blocks.flags = ZIDERO_EXT_GPS;
    blocks.hasGps = true;
    blocks.gps.valid = 1;
    blocks.gps.speed = static_cast<uint16_t>(4200 + second);
    blocks.gps.heading = static_cast<uint16_t>(9000 + second);
    blocks.gps.latitude = 22.5432109 + second * 0.0001234;
    blocks.gps.longitude = 114.0567891 + second * 0.0002345;
    return blocks;
}

// A frame as a reader handed it out.
struct ReadBack {
    uint64_t pts;
    bool video;
    std::vector<uint8_t> bytes;  // video
    ExtInfoBlocks info;          // information
};

// Every video and information frame of `path` through `module`.
std::vector<ReadBack> ReadEveryFrame(ZideroModule& module, const std::string& path, int channel) {
    std::vector<ReadBack> frames;
    void* handle = nullptr;
    const int opened = module.ZIDERO_FEOpenFile(path.c_str(), channel, nullptr, 0, 0, &handle);
    EXPECT_EQ(opened, 0) << path;
    if (opened != 0) return frames;
    ZIDERO_FRAME frame{};
    ZIDERO_FRAME carried{};
    auto keepInfo = [&](const ZIDERO_FRAME& info) {
        ReadBack record{info.pts, false, {}, {}};
        EXPECT_TRUE(FindExtInfoBlocks(info.data, info.size, record.info)) << "at " << info.pts;
        frames.push_back(record);
    };
    while (frames.size() < 10000 && module.ZIDERO_FEReadFrame(handle, &frame, &carried) == 0) {
        if (frame.type == ZIDERO_FRAME_KEY_VIDEO || frame.type == ZIDERO_FRAME_VIDEO)
            frames.push_back({frame.pts, true, {frame.data, frame.data + frame.size}, {}});
        else if (frame.type == ZIDERO_FRAME_INFO)
            keepInfo(frame);
        if (carried.data != nullptr && carried.size != 0) keepInfo(carried);
        carried = ZIDERO_FRAME{};
    }
    module.ZIDERO_FECloseFile(handle);
    return frames;
}

// The end call of a conversion.
struct ConvertEnd {
    std::mutex mutex;
    std::condition_variable changed;
    int value = -1;

    static void Callback(int state, int value, void* context) {
        if (state != 1) return;
        auto& end = *static_cast<ConvertEnd*>(context);
        std::lock_guard<std::mutex> lock(end.mutex);
        end.value = value;
        end.changed.notify_all();
    }
    // The end value; -1 when none came within 30 s.
    int Wait() {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(30), [&] { return value != -1; });
        return value;
    }
};

class DiskConvertTest : public PlaybackTest {
protected:
    void SetUp() override {
        for (const char* module : {"avsrc_disk.so", "avsrc_multi.so"})
            if (!testsupport::Exists(enginetest::ModuleFolder() + module)) GTEST_SKIP() << module << " is not built";
        PlaybackTest::SetUp();
    }
};

TEST_F(DiskConvertTest, AnAviOfADiskChannelReadsBackThroughAvsrcMultiAsRecorded) {
    using disktest::kTen;
    // Channel 3 with a valid fix each second in place of the sensor records.
    auto withFixes = [](testsupport::DataFileBuilder& data) {
        int second = 0;
        for (auto& chunk : data.chunks)
            if (chunk.fourcc == testsupport::kDataFourccInfo)
                chunk.payload = EncodeRecorderInfoBlock(DiskFixAt(second++), RecorderUnits::AsStored);
    };
    const std::string root = disktest::BuildDiskSet(
        "disk_convert", {{.channel = 3, .end = kTen + kConvertedSeconds, .change = withFixes}});
    const std::string source = *BuildDiskName(root, kTen, 3, false, kDiskRecordType);
    const std::vector<ReadBack> recorded = ReadEveryFrame(disktest::Module(), source, 3);

    PlaybackGroup slot;
    slot.count = 1;
    std::strcpy(slot.param.moduleName, "avsrc_disk.so");
    std::strcpy(slot.paths[0], source.c_str());
    slot.channels[0] = 3;
    int widths[16]{};
    int heights[16]{};
    int handle = 0;
    ASSERT_EQ(AVPLAY_OpenConvert(&slot.param, slot.paths, slot.channels, 1, 0, 0, nullptr, 0, widths, heights, 25,
                                 &handle),
              0);
    EXPECT_EQ(widths[0], 176);
    ConvertEnd end;
    ASSERT_EQ(AVPLAY_SetConvertCallBack(handle, &end, &ConvertEnd::Callback), 0);
    const std::string folder = testsupport::HomeRoot() + "/disk_converted/";
    testsupport::RemoveTree(folder);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string output = folder + "H20150304-100000P1N110.avi";
    ASSERT_EQ(AVPLAY_StartConvert(handle, 0, kConvertedSeconds * 1000, output.c_str(), 0, 0), 0);
    EXPECT_EQ(end.Wait(), 0);
    ASSERT_EQ(AVPLAY_CloseConvert(handle), 0);

    const testsupport::ToolOutput probe = testsupport::RunTool({"ffprobe", "-v", "error", output});
    EXPECT_EQ(probe.exitCode, 0);
    EXPECT_EQ(probe.out + probe.err, "");

    std::unique_ptr<ZideroModule> multi = ZideroModule::Load("avsrc_multi");
    ASSERT_TRUE(multi);
    const std::vector<ReadBack> converted = ReadEveryFrame(*multi, output, 0);
    std::vector<const ReadBack*> recordedVideo, convertedVideo, recordedInfo, convertedInfo;
    for (const ReadBack& frame : recorded) (frame.video ? recordedVideo : recordedInfo).push_back(&frame);
    for (const ReadBack& frame : converted) (frame.video ? convertedVideo : convertedInfo).push_back(&frame);

    ASSERT_EQ(convertedVideo.size(), recordedVideo.size());
    ASSERT_FALSE(convertedVideo.empty());
    for (size_t i = 0; i < convertedVideo.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "picture " << i);
        EXPECT_EQ(convertedVideo[i]->bytes, recordedVideo[i]->bytes);
        if (i == 0) continue;
        EXPECT_GT(convertedVideo[i]->pts, convertedVideo[i - 1]->pts);
        const int64_t recordedStep = static_cast<int64_t>(recordedVideo[i]->pts - recordedVideo[0]->pts);
        const int64_t convertedStep = static_cast<int64_t>(convertedVideo[i]->pts - convertedVideo[0]->pts);
        EXPECT_NEAR(convertedStep, recordedStep, 1000);
    }
}

}  // namespace
}  // namespace playbacktest
