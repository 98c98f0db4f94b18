// The engine over the real avsrc_rec module, linked into the test folder:
// it claims the record files (and leaves the recorders' own names to
// avsrc_multi), finds their four-channel group, opens and plays it with the
// first channel's information frames on the data callback.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "media_source/ext_info.h"
#include "tests/fixtures/multi_recordings/recorder_asf_builder.h"
#include "tests/fixtures/rec_recordings/record_file_builder.h"
#include "tests/outside/zentho/engine_test_support.h"
#include "tests/outside/zentho_playback/playback_fixture.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"

namespace playbacktest {
namespace {

using recfixture::RecordName;

constexpr int kRecPictures = 100;  // 4 s
// Microseconds since 1970 in UTC. The record names say 10:00:00, so a start taken from the name
// would not match this value.
constexpr uint64_t kRecStartUs = 1466690709ull * 1000000;  // 2016-06-23 14:05:09

// What the data callback collects. The lock lets the callback run on another thread than the test
// that reads the list.
struct RecRecords {
    std::mutex lock;
    std::vector<std::pair<uint64_t, ExtInfoBlocks>> delivered;
};

// Data callback that parses one information frame and stores it with its time. A frame without
// readable blocks is dropped, so it shows up in the test as a missing record.
void CollectRecRecord(int, const ZIDERO_EXT_INFO* info, int size, int ptsLow, int ptsHigh, void* context) {
    auto* records = static_cast<RecRecords*>(context);
    ExtInfoBlocks blocks;
    if (!FindExtInfoBlocks(reinterpret_cast<const uint8_t*>(info), static_cast<size_t>(size), blocks)) return;
    // Each half goes through uint32_t first, because a negative low half would be sign-extended
    // over the high one. This happens here: the low half of kRecStartUs is 2327088960, which is
    // above the largest int.
    const uint64_t pts = (uint64_t{static_cast<uint32_t>(ptsHigh)} << 32) | static_cast<uint32_t>(ptsLow);
    std::lock_guard guard(records->lock);
    records->delivered.emplace_back(pts, blocks);
}

// Search callback: appends a copy of the group, so the vector's size tells how many groups the
// search reported.
void KeepRecGroup(const ZIDERO_FILE_GROUP* group, void* user) {
    static_cast<std::vector<ZIDERO_FILE_GROUP>*>(user)->push_back(*group);
}

class RecModuleTest : public PlaybackTest {
protected:
    // The check comes before the base set-up, so a skipped test does not initialise the engine.
    // GoogleTest still calls TearDown after a skip in SetUp.
    void SetUp() override {
        if (!testsupport::Exists(enginetest::ModuleFolder() + "avsrc_rec.so"))
            GTEST_SKIP() << "avsrc_rec.so is not built";
        PlaybackTest::SetUp();
    }

    // Channels 1 to 4 of 10:00:00; only the first carries information frames.
    static const std::string& Folder() {
        // The static makes the files once per process, at the first call; the tests share them and
        // must leave them unchanged. The checks inside are EXPECTs because a fatal ASSERT cannot
        // be used in a function that returns a value.
        static const std::string folder = [] {
            const std::string path = testsupport::HomeRoot() + "/rec_group/";
            testsupport::RemoveTree(path);
            EXPECT_EQ(mkdir(path.c_str(), 0700), 0);
            for (int channel = 1; channel <= 4; ++channel) {
                recfixture::RecordFileSpec spec;
                spec.pictures = kRecPictures;
                spec.info = channel == 1;
                std::string error;
                const std::string name = RecordName('H', 10, 0, 0, channel);
                EXPECT_TRUE(recfixture::RecordFileBuilder(spec).Write(path + name, &error)) << error;
            }
            return path;
        }();
        return folder;
    }

    // The zeroed parameter with just the module's name in it directs both the search and the later
    // open to avsrc_rec.
    static PlayOpenParam RecParam() {
        PlayOpenParam param{};
        strcpy(param.moduleName, "avsrc_rec.so");
        return param;
    }

    // The group the engine's file search finds, ready to open.
    static PlaybackGroup FoundGroup() {
        std::vector<ZIDERO_FILE_GROUP> groups;
        const PlayOpenParam param = RecParam();
        EXPECT_EQ(AVPLAY_SearchFile(Folder().c_str(), &param, &groups, KeepRecGroup), 0);
        PlaybackGroup group;
        // Anything but exactly one group is a failure: four files of one time must be grouped
        // together, and the default group is returned in that case.
        if (groups.size() != 1) {
            ADD_FAILURE() << groups.size() << " groups";
            return group;
        }
        group.count = static_cast<int>(groups[0].count);
        for (int i = 0; i < group.count; ++i) {
            // The byte count is that of the destination, so both path arrays need entries of the
            // same size.
            memcpy(group.paths[i], groups[0].paths[i], sizeof group.paths[i]);
            group.channels[i] = groups[0].channel[i];
        }
        group.param = param;
        return group;
    }
};

TEST_F(RecModuleTest, RecordFilesAreItsAndTheRecordersOwnNamesAvsrcMultis) {
    // The parameter goes in empty: the module is chosen by the engine's check, and its name is
    // read back from here.
    PlayOpenParam param{};
    ZIDERO_TERMINAL_INFO terminal{};
    ZIDERO_IO_NAME ioNames{};
    EXPECT_EQ(AVPLAY_CheckFile((Folder() + RecordName('H', 10, 0, 0, 2)).c_str(), nullptr, 0, 1, &param, &terminal,
                               &ioNames),
              0);
    EXPECT_STREQ(param.moduleName, "avsrc_rec.so");
    EXPECT_STREQ(terminal.texts[0], "UNIT-0042");
    // Cleared so that the name left by the file check cannot satisfy the folder check.
    param = PlayOpenParam{};
    EXPECT_EQ(AVPLAY_CheckFolder(Folder().c_str(), nullptr, 0, 1, &param, &terminal, &ioNames), 0);
    EXPECT_STREQ(param.moduleName, "avsrc_rec.so");

    const std::string other = testsupport::HomeRoot() + "/recorder_name/";
    testsupport::RemoveTree(other);
    ASSERT_EQ(mkdir(other.c_str(), 0700), 0);
    multifixture::RecorderAsfBuilder recorder;
    const recfixture::RecordFileBuilder pictures;
    recorder.Video(0, pictures.Pictures()[0].bytes, true).Video(40, pictures.Pictures()[1].bytes, false);
    const std::string path = other + "H20160305-101500P1N110.264";  // 26 characters, '-' at 9
    std::string error;
    ASSERT_TRUE(recorder.Write(path, &error)) << error;
    param = PlayOpenParam{};
    EXPECT_EQ(AVPLAY_CheckFile(path.c_str(), nullptr, 0, 1, &param, &terminal, &ioNames), 0);
    EXPECT_STREQ(param.moduleName, "avsrc_multi.so");
}

TEST_F(RecModuleTest, TheFoundGroupOpensWithItsLengthAndSeeks) {
    const PlaybackGroup group = FoundGroup();
    ASSERT_EQ(group.count, 4);
    // The channels count from 0, while the record names were made with 1 to 4.
    EXPECT_EQ(std::vector<int>(group.channels, group.channels + 4), (std::vector<int>{0, 1, 2, 3}));
    const int handle = Open(group);
    ASSERT_NE(handle, 0);
    ZIDERO_FILE_INFO info{};
    ASSERT_EQ(AVPLAY_GetFileInfo(handle, &info), 0);
    // 100 pictures of 40 ms each.
    EXPECT_EQ(info.durationMs, 4000u);
    EXPECT_EQ(uint64_t{info.firstPts}, kRecStartUs);

    ASSERT_EQ(AVPLAY_Pause(handle, 1), 0);
    Settle();
    for (int position = 0; position < 4; ++position)
        EXPECT_EQ(Sink(position).Numbers(), std::vector<int>{0}) << position;
    // Emptied so that the lists hold just what the seek presents: 2000 ms / 40 ms = picture 50, on
    // all four channels and without the pictures on the way there.
    for (int position = 0; position < 4; ++position) Sink(position).Reset();
    ASSERT_EQ(AVPLAY_SetPlayTime(handle, 2000), 0);
    Settle();
    for (int position = 0; position < 4; ++position)
        EXPECT_EQ(Sink(position).Numbers(), std::vector<int>{50}) << position;
}

TEST_F(RecModuleTest, PositionRecordsReachTheDataCallbackOnTheFileInformationBase) {
    const int handle = Open(FoundGroup());
    ASSERT_NE(handle, 0);
    ZIDERO_GPS_INFO fix{};
    ASSERT_EQ(AVPLAY_ReadFirstGPSInfo(handle, 0, 500, &fix), 0);
    EXPECT_EQ(fix.valid, 1u);
    EXPECT_NEAR(fix.latitude, recfixture::SampleFix(0).latitude, 2e-7);

    RecRecords records;
    // Set before the play starts, so that the record at the very first position is delivered too.
    ASSERT_EQ(AVPLAY_SetBFrameCallBack(handle, &records, CollectRecRecord), 0);
    ASSERT_EQ(AVPLAY_Play(handle), 0);
    Settle();
    // Runs 1000 ms past the 4000 ms recording, so the count below also shows that nothing is
    // delivered twice at the end.
    AdvanceInSteps(5000, 200);
    std::lock_guard guard(records.lock);
    ASSERT_EQ(records.delivered.size(), 4u);
    for (size_t second = 0; second < 4; ++second) {
        const auto& [pts, blocks] = records.delivered[second];
        // One record a second on the recording's own time base: the last, at index 3, lies 3000000
        // us after the start.
        EXPECT_EQ(pts, kRecStartUs + second * 1000000);
        EXPECT_NEAR(blocks.gps.latitude, recfixture::SampleFix(static_cast<int>(second)).latitude, 2e-7);
        EXPECT_TRUE(blocks.hasSensor && blocks.hasExtra);
    }
}

}  // namespace
}  // namespace playbacktest
