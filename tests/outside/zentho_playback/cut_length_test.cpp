// Recorder .264 and .krv files cut short at several points: the length the
// engine tells is that of the pictures there are (the last one's time plus
// one interval), and a conversion to that end writes every one of them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/core/folders.h"
#include "tests/fixtures/krv_recordings/krv_recording_builder.h"
#include "tests/fixtures/media_streams/numbered_h264.h"
#include "tests/fixtures/multi_recordings/recorder_asf_builder.h"
#include "tests/outside/zentho/engine_test_support.h"
#include "tests/outside/zentho_playback/convert_fixture.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"
#include "tests/support/test_time.h"

namespace playbacktest {
namespace {

constexpr int kCutPictures = 260;  // 10.4 s at 25 a second
constexpr int kCutIntervalMs = 40;

// Picture i is stamped i * 40 ms, so the last of the 260 stands at 10360 ms.
std::string WriteRecorder264(const std::string& folder) {
    multifixture::RecorderHeaderSpec spec;
    spec.start = testsupport::MakeSystemTime(2016, 3, 5, 10, 15, 0);
    multifixture::RecorderAsfBuilder builder;
    builder.Header(spec);
    builder.Streams({});
    const auto& pictures = mediastreams::NumberedH264Pictures(kCutPictures, {});
    for (int i = 0; i < kCutPictures; ++i)
        builder.Video(int64_t{i} * kCutIntervalMs, pictures[static_cast<size_t>(i)].bytes,
                      pictures[static_cast<size_t>(i)].keyFrame);
    const std::string path = folder + "H20160305-101500P1N110.264";
    std::string error;
    EXPECT_TRUE(builder.Write(path, &error)) << error;
    return path;
}

std::string WriteKrv(const std::string& folder) {
    const std::string path = folder + "H20240115-101500N00001.krv";
    krvfixtures::BuildKrvRecording(path, krvfixtures::FourChannelPlan(kCutPictures, 1));
    return path;
}

// One recording format under test: the name labels the test and its folder, the module is the
// reader the engine is told to use, and the function writes a whole recording and returns its
// path.
struct CutFamily {
    const char* name;
    const char* module;
    std::string (*write)(const std::string& folder);
};

const CutFamily kCutFamilies[] = {
    {"Recorder264", "avsrc_multi.so", WriteRecorder264},
    {"Krv", "avsrc_krv.so", WriteKrv},
};

class CutLengthTest : public ConvertTest, public testing::WithParamInterface<CutFamily> {
protected:
    void SetUp() override {
        // The skip returns from SetUp at once, so the base fixture is not set up for a module that
        // was not built.
        if (!testsupport::Exists(enginetest::ModuleFolder() + GetParam().module))
            GTEST_SKIP() << GetParam().module << " is not built";
        ConvertTest::SetUp();
    }
};

// If 65 pictures can be decoded from the converted file, the length told may be 2560 to 2640 ms:
// 65 * 40, give or take one interval.
TEST_P(CutLengthTest, ACutFileTellsTheLengthOfItsPicturesAndConvertsThemAll) {
    for (const int quarters : {1, 2, 3}) {
        SCOPED_TRACE(quarters);
        const std::string folder =
            testsupport::HomeRoot() + "/cut_length/" + GetParam().name + std::to_string(quarters) + "/";
        // Clears what an earlier run left, so an old all.mp4 cannot pass for this conversion's
        // output.
        testsupport::RemoveTree(folder);
        core::MakeFolders(folder, 0700);
        const std::string path = GetParam().write(folder);
        std::string bytes = testsupport::ReadFile(path);
        // Multiplying before dividing keeps the cut close to the exact quarter, rounded down: 1001
        // bytes at three quarters leave 750. The cut pays no heed to where a picture ends.
        bytes.resize(bytes.size() * static_cast<size_t>(quarters) / 4);
        testsupport::WriteFile(path, bytes);

        PlaybackGroup group;
        group.count = 1;
        std::strcpy(group.param.moduleName, GetParam().module);
        std::strcpy(group.paths[0], path.c_str());
        const int handle = Open(group);
        ASSERT_NE(handle, 0);
        ZIDERO_FILE_INFO info{};
        ASSERT_EQ(AVPLAY_GetFileInfo(handle, &info), 0);
        // The playback handle has served its purpose once the length is known; the conversion
        // below opens the group for itself.
        ASSERT_EQ(AVPLAY_CloseFile(handle), 0);
        ASSERT_GT(info.durationMs, 0u);
        // A whole recording lasts 260 * 40 = 10400 ms, so a length carried over from the uncut
        // file would fail here.
        ASSERT_LT(info.durationMs, static_cast<uint32_t>(kCutPictures * kCutIntervalMs));

        int converting = kUnset;
        ASSERT_EQ(OpenConvert(group, &converting), 0);
        const std::string output = folder + "all.mp4";
        // The last call must be the end call, state 1, with value 0.
        ASSERT_EQ(ConvertAndWait(converting, 0, static_cast<int>(info.durationMs), output).back(),
                  std::make_pair(1, 0));
        const std::vector<int> numbers = DecodedNumbers(output);
        ASSERT_FALSE(numbers.empty());
        // Number i at index i rules out lost, repeated and reordered pictures in one check.
        for (size_t i = 0; i < numbers.size(); ++i) ASSERT_EQ(numbers[i], static_cast<int>(i));
        // The length reaches one interval behind the last picture written.
        EXPECT_NEAR(static_cast<double>(info.durationMs), static_cast<double>(numbers.size() * kCutIntervalMs),
                    kCutIntervalMs);
    }
}

// The family name becomes the last part of the test's name, so a failure tells which format it
// was.
INSTANTIATE_TEST_SUITE_P(Families, CutLengthTest, testing::ValuesIn(kCutFamilies),
                         [](const testing::TestParamInfo<CutFamily>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace playbacktest
