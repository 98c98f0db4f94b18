// Every conversion path counts the pictures of its range: over test
// recordings whose reader stops halfway or hands out a run of pictures
// stamped an hour late, a copy, a composed conversion, a combined file and
// a multi-file conversion each either hold every picture or fail with a log
// line naming the channel, how many pictures were written of how many read,
// and the time reached. An undamaged recording converted to its end holds
// all of its pictures.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/core/folders.h"
#include "tests/fixtures/media_streams/numbered_h264.h"
#include "tests/fixtures/tst_recordings/tst_recording_builder.h"
#include "tests/outside/zentho/engine_test_support.h"
#include "tests/outside/zentho_playback/convert_fixture.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"
#include "tests/support/test_time.h"

namespace playbacktest {
namespace {

constexpr int kCountedPictures = 260;
constexpr int kCountedIntervalMs = 40;
constexpr int kCountedLengthMs = kCountedPictures * kCountedIntervalMs;  // reaching behind the last picture
const SYSTEMTIME kCountedStart = MakeSystemTime(2016, 3, 7, 12, 0, 0);

// Numbered pictures every `intervalMs` for `kCountedLengthMs` on channel
// `channel` of a test recording in `folder`, misbehaving as `flags` ask.
std::string WriteCountedRecording(const std::string& folder, int channel, uint32_t flags,
                                  int intervalMs = kCountedIntervalMs) {
    TstRecordingSpec spec;
    spec.description.start = kCountedStart;
    spec.description.durationMs = kCountedLengthMs;
    spec.description.testFlags = flags;
    spec.video.frameRate = static_cast<uint32_t>(1000 / intervalMs);
    const int count = kCountedLengthMs / intervalMs;
    const auto& pictures = mediastreams::NumberedH264Pictures(count, {});
    for (int i = 0; i < count; ++i) {
        const auto& picture = pictures[static_cast<size_t>(i)];
        spec.frames.push_back({picture.keyFrame ? ZIDERO_FRAME_KEY_VIDEO : ZIDERO_FRAME_VIDEO,
                               1'000'000 + static_cast<uint64_t>(i) * intervalMs * 1000, picture.bytes});
    }
    const std::string path = TstPath(folder, kCountedStart, channel);
    EXPECT_TRUE(WriteTstRecording(path, spec));
    return path;
}

PlaybackGroup CountedGroup(const std::vector<std::string>& paths) {
    PlaybackGroup group;
    group.count = static_cast<int>(paths.size());
    std::strcpy(group.param.moduleName, "avsrc_test.so");
    for (size_t i = 0; i < paths.size(); ++i) {
        std::strcpy(group.paths[i], paths[i].c_str());
        group.channels[i] = static_cast<int>(i);
    }
    return group;
}

enum class CountedPath { Copy, Composed, Combined, MultiFile };

struct CountedDamage {
    const char* name;
    uint32_t flags;
    const char* failure;  // what the failure's line tells; null: no failure
    bool mendable;        // the reading rules may place the pictures right instead
};

struct CountedCase {
    CountedPath path;
    const char* name;
    const char* job;  // the log lines' name of the job
    int channel;      // the damaged channel's position in its group
};

const CountedDamage kCountedDamages[] = {
    {"undamaged", 0, nullptr, false},
    {"stops_halfway", kTstReadingStopsHalfway, "130 of 130 pictures written, reaching 5200 ms; reading stopped",
     false},
    {"stray_run", kTstStrayRun, "of 260 pictures written", true},
};

const CountedCase kCountedCases[] = {
    {CountedPath::Copy, "copy", "conversion", 0},
    {CountedPath::Composed, "composed", "conversion", 1},
    {CountedPath::Combined, "combined", "combining", 0},
    {CountedPath::MultiFile, "multi_file", "conversion", 0},
};

class PictureCountTest : public ConvertTest, public testing::WithParamInterface<std::tuple<CountedCase, CountedDamage>> {
protected:
    // Converts to the recording's end along the case's path; true when the
    // job ended as done. `output` is the single-channel file written.
    bool Convert(const CountedCase& c, const std::string& folder, const std::string& damaged, std::string& output) {
        if (c.path == CountedPath::Copy) {
            int handle = kUnset;
            EXPECT_EQ(OpenConvert(CountedGroup({damaged}), &handle), 0);
            output = folder + "copy.mp4";
            return ConvertAndWait(handle, 0, kCountedLengthMs, output).back() == std::make_pair(1, 0);
        }
        if (c.path == CountedPath::Composed) {
            const std::string whole = WriteCountedRecording(folder + "whole/", 0, 0);
            int handle = kUnset;
            EXPECT_EQ(OpenConvert(CountedGroup({whole, damaged}), &handle), 0);
            output.clear();
            return ConvertAndWait(handle, 0, kCountedLengthMs, folder + "composed.mp4").back() == std::make_pair(1, 0);
        }
        Calls calls;
        if (c.path == CountedPath::Combined) {
            const std::string whole = WriteCountedRecording(folder + "whole/", 0, 0);
            const int handle = AVPLAY_NewMultiCombine();
            EXPECT_EQ(AVPLAY_SetCombineMultiCallBack(handle, &calls, &Calls::Callback), 0);
            for (const std::string& path : {whole, damaged}) {
                const PlaybackGroup group = CountedGroup({path});
                EXPECT_EQ(AVPLAY_OpenMultiCombine(handle, &group.param, group.paths, group.channels, 1, nullptr, 0),
                          0);
            }
            output = folder + "combined.mp4";
            char outputs[16][260]{};
            std::strcpy(outputs[0], output.c_str());
            EXPECT_EQ(AVPLAY_StartMultiCombine(handle, outputs), 0);
            EXPECT_TRUE(calls.WaitFor());
            EXPECT_EQ(AVPLAY_CloseMultiCombine(handle), 0);
            return calls.Seen().back() == std::make_pair(1, 0);
        }
        const int handle = AVPLAY_NewMultiConvert();
        EXPECT_EQ(AVPLAY_SetConvertMultiCallBack(handle, &calls, &Calls::Callback), 0);
        const PlaybackGroup group = CountedGroup({damaged});
        int widths[16]{};
        int heights[16]{};
        EXPECT_EQ(AVPLAY_OpenMultiConvert(handle, &group.param, group.paths, group.channels, 1, 1, 0, nullptr, 0,
                                          widths, heights, 25, -1),
                  0);
        const std::string into = folder + "batch/";
        core::MakeFolders(into, 0700);
        output = into + damaged.substr(damaged.rfind('/') + 1, damaged.size() - damaged.rfind('/') - 5) + ".mp4";
        EXPECT_EQ(AVPLAY_StartMultiConvert(handle, into.c_str()), 0);
        EXPECT_TRUE(calls.WaitFor());
        EXPECT_EQ(AVPLAY_CloseMultiConvert(handle), 0);
        return calls.Seen().back() == std::make_pair(1, 0);
    }
};

TEST_P(PictureCountTest, AConversionToTheEndHoldsEveryPictureOrFailsWithTheCounts) {
    const auto& [c, damage] = GetParam();
    const std::string folder = testsupport::HomeRoot() + "/picture_count/" + c.name + "_" + damage.name + "/";
    testsupport::RemoveTree(folder);
    core::MakeFolders(folder + "whole/", 0700);
    const std::string damaged = WriteCountedRecording(folder, c.channel, damage.flags);

    const std::string counted = std::string(c.job) + ": channel " + std::to_string(c.channel) + ": ";
    const std::string told = damage.failure ? damage.failure : "";
    const int before = enginetest::CountLogLines("", counted);
    const int toldBefore = enginetest::CountLogLines("", told);
    std::string output;
    const bool done = Convert(c, folder, damaged, output);
    const int lines = enginetest::CountLogLines("", counted) - before;

    if (damage.failure == nullptr || (done && damage.mendable)) {
        EXPECT_TRUE(done);
        EXPECT_EQ(lines, 0);
        std::vector<int> all(kCountedPictures * (c.path == CountedPath::Combined ? 2 : 1));
        for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i % kCountedPictures);
        if (!output.empty()) {
            EXPECT_EQ(DecodedNumbers(output), all);
        }
        return;
    }
    EXPECT_FALSE(done);
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(enginetest::CountLogLines("", told) - toldBefore, 1);
    if (!output.empty()) {
        EXPECT_FALSE(Exists(output));
    }
}

// A composed output runs at its fastest channel's rate: a second channel
// twice as fast as the first places every picture too.
TEST_F(ConvertTest, AComposedGroupOfTwoRatesPlacesEveryPictureOfBoth) {
    const std::string folder = testsupport::HomeRoot() + "/picture_count/two_rates/";
    testsupport::RemoveTree(folder);
    core::MakeFolders(folder, 0700);
    const std::string slow = WriteCountedRecording(folder, 0, 0, 2 * kCountedIntervalMs);
    const std::string fast = WriteCountedRecording(folder, 1, 0);
    const int before = enginetest::CountLogLines("", "pictures written");
    int handle = kUnset;
    ASSERT_EQ(OpenConvert(CountedGroup({slow, fast}), &handle), 0);
    const std::string output = folder + "composed.mp4";
    EXPECT_EQ(ConvertAndWait(handle, 0, kCountedLengthMs, output).back(), std::make_pair(1, 0));
    EXPECT_EQ(enginetest::CountLogLines("", "pictures written"), before);
    EXPECT_EQ(VideoPacketTimesMs(output).size(), static_cast<size_t>(kCountedPictures));
}

INSTANTIATE_TEST_SUITE_P(EveryPath, PictureCountTest, testing::Combine(testing::ValuesIn(kCountedCases),
                                                                       testing::ValuesIn(kCountedDamages)),
                         [](const testing::TestParamInfo<std::tuple<CountedCase, CountedDamage>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace playbacktest
