// A recorder disk slot converted to ".avi" by the engine and read back
// through avsrc_multi: the same video bytes in pts order and the same
// positions, in a file standard tools read without a complaint.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "media_source/ext_info.h"
#include "media_source/recorder_info_block.h"
#include "plugins/disk/disk_names.h"
#include "tests/outside/zentho/engine_test_support.h"
#include "tests/outside/zentho_playback/convert_fixture.h"
#include "tests/media_source/zidero_module_api.h"
#include "tests/plugins/disk/disk_test_support.h"
#include "tests/support/test_files.h"
#include "tests/support/tool_run.h"

namespace playbacktest {
namespace {

// Converts one channel of a generated disk set to an AVI and compares what went in with what comes
// out. ReadEveryFrame runs the same loop over the slot through the disk module and over the output
// through avsrc_multi, so both sides end up as ReadBack lists in reading order. DiskFixAt feeds
// both ends of the position check: its fixes are encoded into the slot, and the test computes them
// again by index as the expected values. The recorded side is read before the conversion starts.
constexpr int kConvertedSeconds = 4;

// The position of second `second`: a valid fix to seven decimals, in miles
// per hour in odd seconds.
ExtInfoBlocks DiskFixAt(int second) {
    ExtInfoBlocks blocks;
    blocks.flags = ZIDERO_EXT_GPS;
    blocks.hasGps = true;
    blocks.gps.valid = 1;
    blocks.gps.speedUnit = static_cast<uint32_t>(second % 2);
    blocks.gps.speed = static_cast<uint16_t>(4200 + second);
    blocks.gps.heading = static_cast<uint16_t>(9000 + second);
    // A second moves the latitude by 0.0001234, over a hundred times the 1e-6 the test tolerates,
    // so a record paired with its neighbour fails. Second 3 gives 22.5432109 + 0.0003702 =
    // 22.5435811.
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
    // EXPECT with a return, because ASSERT works only in functions returning void. The caller gets
    // an empty list, which its own size checks then reject.
    if (opened != 0) return frames;
    ZIDERO_FRAME frame{};
    ZIDERO_FRAME carried{};
    auto keepInfo = [&](const ZIDERO_FRAME& info) {
        ReadBack record{info.pts, false, {}, {}};
        EXPECT_TRUE(FindExtInfoBlocks(info.data, info.size, record.info)) << "at " << info.pts;
        frames.push_back(record);
    };
    // The cap ends the loop if a module never reports an end. Any non-zero status stops the
    // reading, so an error midway shows up only as missing frames.
    while (frames.size() < 10000 && module.ZIDERO_FEReadFrame(handle, &frame, &carried) == 0) {
        if (frame.type == ZIDERO_FRAME_KEY_VIDEO || frame.type == ZIDERO_FRAME_VIDEO)
            frames.push_back({frame.pts, true, {frame.data, frame.data + frame.size}, {}});
        else if (frame.type == ZIDERO_FRAME_INFO)
            keepInfo(frame);
        // One read can hand out an information record beside its frame. It is kept after that
        // frame, so a single pass may add two entries.
        if (carried.data != nullptr && carried.size != 0) keepInfo(carried);
        // Cleared before the next read, or a read that leaves it untouched would add the same
        // record twice.
        carried = ZIDERO_FRAME{};
    }
    module.ZIDERO_FECloseFile(handle);
    return frames;
}

class DiskConvertTest : public ConvertTest {
protected:
    // GTEST_SKIP returns from this function, so the base SetUp runs only when both modules exist.
    void SetUp() override {
        for (const char* module : {"avsrc_disk.so", "avsrc_multi.so"})
            if (!testsupport::Exists(enginetest::ModuleFolder() + module)) GTEST_SKIP() << module << " is not built";
        ConvertTest::SetUp();
    }
};

TEST_F(DiskConvertTest, AnAviOfADiskChannelReadsBackThroughAvsrcMultiAsRecorded) {
    using disktest::kTen;
    // Channel 3 with a valid fix each second in place of the sensor records,
    // its units as the disks store them.
    auto withFixes = [](testsupport::DataFileBuilder& data) {
        // Counts information chunks, not clock time: the n-th such chunk gets the fix of second n.
        // This fits the later checks only while the builder lays down one chunk a second in time
        // order.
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
    int handle = kUnset;
    ASSERT_EQ(OpenConvert(slot, &handle, {}, widths, heights), 0);
    EXPECT_EQ(widths[0], 176);
    const std::string output = OutputFolder() + "H20150304-100000P1N110.avi";
    const std::vector<std::pair<int, int>> seen = ConvertAndWait(handle, 0, kConvertedSeconds * 1000, output);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), std::make_pair(1, 0));

    // With only errors logged and nothing asked to be shown, ffprobe prints nothing for a file it
    // reads cleanly. Both streams are compared, so a failure shows the complaint itself.
    const testsupport::ToolOutput probe = testsupport::RunTool({"ffprobe", "-v", "error", output});
    EXPECT_EQ(probe.exitCode, 0);
    EXPECT_EQ(probe.out + probe.err, "");

    std::unique_ptr<ZideroModule> multi = ZideroModule::Load("avsrc_multi");
    ASSERT_TRUE(multi);
    const std::vector<ReadBack> converted = ReadEveryFrame(*multi, output, 0);
    // These point into recorded and converted, which are const and outlive them, so the pointers
    // stay valid.
    std::vector<const ReadBack*> recordedVideo, convertedVideo, recordedInfo, convertedInfo;
    for (const ReadBack& frame : recorded) (frame.video ? recordedVideo : recordedInfo).push_back(&frame);
    for (const ReadBack& frame : converted) (frame.video ? convertedVideo : convertedInfo).push_back(&frame);

    // Has to stop the test on a mismatch, since the loop below uses one index for both lists.
    ASSERT_EQ(convertedVideo.size(), recordedVideo.size());
    ASSERT_FALSE(convertedVideo.empty());
    for (size_t i = 0; i < convertedVideo.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "picture " << i);
        EXPECT_EQ(convertedVideo[i]->bytes, recordedVideo[i]->bytes);
        if (i == 0) continue;
        EXPECT_GT(convertedVideo[i]->pts, convertedVideo[i - 1]->pts);
        // Steps are taken from the first picture of each file, as the two files need not share a
        // pts base. Measuring from the first and not from the previous picture also lets a slow
        // drift add up until it passes the tolerance of 1000, which is 1 ms.
        const int64_t recordedStep = static_cast<int64_t>(recordedVideo[i]->pts - recordedVideo[0]->pts);
        const int64_t convertedStep = static_cast<int64_t>(convertedVideo[i]->pts - convertedVideo[0]->pts);
        EXPECT_NEAR(convertedStep, recordedStep, 1000);
    }

    // Four seconds must give four records. This also proves that the counter in withFixes gave out
    // the seconds 0 to 3 that the loop expects.
    ASSERT_EQ(recordedInfo.size(), static_cast<size_t>(kConvertedSeconds));
    ASSERT_EQ(convertedInfo.size(), recordedInfo.size());
    for (size_t i = 0; i < convertedInfo.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "position " << i);
        const ZIDERO_GPS_INFO want = DiskFixAt(static_cast<int>(i)).gps;
        ASSERT_TRUE(recordedInfo[i]->info.hasGps);
        ASSERT_TRUE(convertedInfo[i]->info.hasGps);
        const ZIDERO_GPS_INFO& got = convertedInfo[i]->info.gps;
        EXPECT_EQ(got.valid, 1u);
        EXPECT_EQ(got.speedUnit, want.speedUnit);
        EXPECT_EQ(got.speed, want.speed);
        EXPECT_EQ(got.heading, want.heading);
        EXPECT_NEAR(got.latitude, want.latitude, 1e-6);
        EXPECT_NEAR(got.longitude, want.longitude, 1e-6);
        // avsrc_multi's AVI reader stamps a record with the time of the
        // picture before it.
        uint64_t pictureBefore = recordedVideo[0]->pts;
        // With pictures in rising pts order the last match is the nearest one before the record.
        // For pictures at 960 and 1000 ms and a record at 990 ms it picks 960. A record ahead of
        // all pictures keeps the first picture, an offset of 0.
        for (const ReadBack* picture : recordedVideo)
            if (picture->pts <= recordedInfo[i]->pts) pictureBefore = picture->pts;
        EXPECT_NEAR(static_cast<int64_t>(convertedInfo[i]->pts - convertedVideo[0]->pts),
                    static_cast<int64_t>(pictureBefore - recordedVideo[0]->pts), 1000);
    }
}

}  // namespace
}  // namespace playbacktest
