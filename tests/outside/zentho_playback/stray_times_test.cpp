// Recordings whose times are damaged by one flipped bit, through the real
// modules: a picture stamped far later or far earlier than its neighbours
// plays, is found by a seek and converts at its own place; a header's frame
// rate that no camera records gives way to the pictures' times; and a
// conversion that stops short of pictures the engine can still reach ends
// as failed, saying where it stopped.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "outside/quorin/include/quorin.h"
#include "outside/quorin/krv_format.h"
#include "tests/fixtures/avi_recordings/recorder_avi_builder.h"
#include "tests/fixtures/h264_recordings/h264_record_builder.h"
#include "tests/fixtures/krv_recordings/krv_recording_builder.h"
#include "tests/fixtures/media_streams/g726_audio.h"
#include "tests/fixtures/media_streams/numbered_h264.h"
#include "tests/fixtures/multi_recordings/recorder_asf_builder.h"
#include "tests/fixtures/tst_recordings/tst_recording_builder.h"
#include "tests/outside/zentho/engine_test_support.h"
#include "tests/outside/zentho_playback/convert_fixture.h"
#include "tests/support/test_files.h"
#include "tests/support/test_time.h"
#include "tests/support/tool_run.h"

namespace playbacktest {
namespace {

constexpr int kStrayRecordingPictures = 260;  // 10.4 s at 25 a second
constexpr int kStrayIntervalMs = 40;
constexpr int kLaterPicture = 40;    // the 41st
constexpr int kEarlierPicture = 200;  // late enough for a flipped bit of its milliseconds to move it far
constexpr int kLateStepMs = 30;        // clock steps that find pictures a little late

// `value` with one bit flipped, the lowest from `fromBit` on that moves it
// the wanted way.
uint64_t BitFlipped(uint64_t value, int fromBit, bool later) {
    for (int bit = fromBit; bit < 64; ++bit) {
        const uint64_t mask = uint64_t{1} << bit;
        if (((value & mask) == 0) == later) return value ^ mask;
    }
    return value;
}

// The recording of `kStrayRecordingPictures` numbered pictures whose picture `stray` is
// stamped `later` or earlier by one flipped bit (none when `stray` < 0).
using StrayWriter = PlaybackGroup (*)(const std::string& folder, int stray, bool later);

// The record heads carry their own check sums: the picture's head is
// written again with the stray time, as a record moved in time reads.
PlaybackGroup WriteStrayKrv(const std::string& folder, int stray, bool later) {
    const std::string path = folder + "H20240115-101500N00001.krv";
    krvfixtures::BuildKrvRecording(path, krvfixtures::FourChannelPlan(kStrayRecordingPictures, 1));
    std::string bytes = testsupport::ReadFile(path);
    auto* data = reinterpret_cast<uint8_t*>(bytes.data());
    int picture = 0;
    quorin::RecordHead head;
    for (size_t at = quorin::kHeaderSize;
         at + quorin::kRecordHeadSize <= bytes.size() &&
         quorin::DecodeRecordHead({data + at, quorin::kRecordHeadSize}, head);
         at += quorin::kRecordHeadSize + head.payloadLength) {
        if (head.type > KRV_TYPE_VIDEO || picture++ != stray) continue;
        head.pts = BitFlipped(head.pts, later ? 32 : 30, later);
        const auto encoded = quorin::EncodeRecordHead(head);
        std::memcpy(data + at, encoded.data(), encoded.size());
    }
    testsupport::WriteFile(path, bytes);
    return OneFileGroup("avsrc_krv.so", path);
}

PlaybackGroup WriteStrayH264(const std::string& folder, int stray, bool later) {
    h264fixtures::H264Plan plan;
    plan.pictures = kStrayRecordingPictures;
    plan.distinctPictures = kStrayRecordingPictures;
    h264fixtures::H264Record record = h264fixtures::BuildH264Record(plan);
    int picture = 0;
    for (const h264fixtures::Chunk& chunk : record.chunks) {
        if (chunk.type == ZIDERO_FRAME_AUDIO || picture++ != stray) continue;
        const uint64_t pts = BitFlipped(chunk.pts, later ? 32 : 30, later);
        std::memcpy(record.bytes.data() + chunk.offset + 16, &pts, sizeof pts);  // the chunk header's time
    }
    const std::string path = folder + h264fixtures::H264Name('1', "101500");
    testsupport::WriteFile(path, std::string(record.bytes.begin(), record.bytes.end()));
    return OneFileGroup("avsrc_h264.so", path);
}

PlaybackGroup WriteStrayAvi(const std::string& folder, int stray, bool later) {
    std::vector<avifixture::AviFrameSpec> frames = avifixture::StandardAviFrames(kStrayRecordingPictures);
    int picture = 0;
    for (avifixture::AviFrameSpec& frame : frames)
        if (frame.kind == 0 && picture++ == stray) frame.time = BitFlipped(frame.time, later ? 32 : 30, later);
    const std::string path = folder + "H20160305-101500P1N110.avi";
    std::string error;
    avifixture::RecorderAviBuilder builder;
    builder.Frames(frames);
    EXPECT_TRUE(builder.Write(path, &error)) << error;
    return RecorderGroup({path});
}

// A recorder .264 whose stream header tells `framesPerSecond`; times in
// milliseconds, so a flipped bit of picture 40's moves it by 2^22 ms and
// one of picture 200's (8000 ms) by 4096 ms.
PlaybackGroup WriteStrayAsf(const std::string& folder, int stray, bool later, uint32_t framesPerSecond) {
    multifixture::RecorderHeaderSpec spec;
    spec.start = testsupport::MakeSystemTime(2016, 3, 5, 10, 15, 0);
    multifixture::RecorderAsfBuilder builder;
    builder.Header(spec);
    multifixture::AsfStreamSpec streams;
    streams.framesPerSecond = framesPerSecond;
    builder.Streams(streams);
    const auto& pictures = mediastreams::NumberedH264Pictures(kStrayRecordingPictures, {});
    const auto sound = mediastreams::G726AudioFrames(2 * kStrayRecordingPictures);
    for (int i = 0; i < kStrayRecordingPictures; ++i) {
        const int64_t timeMs = int64_t{i} * kStrayIntervalMs;
        int64_t stampMs = timeMs;
        if (i == stray) {
            const int highest = 63 - __builtin_clzll(static_cast<uint64_t>(timeMs));
            stampMs = static_cast<int64_t>(BitFlipped(static_cast<uint64_t>(timeMs), later ? 22 : highest, later));
        }
        builder.Video(stampMs, pictures[static_cast<size_t>(i)].bytes, pictures[static_cast<size_t>(i)].keyFrame);
        builder.Audio(timeMs, sound[2 * static_cast<size_t>(i)]);
        builder.Audio(timeMs + mediastreams::kAudioFrameMs, sound[2 * static_cast<size_t>(i) + 1]);
    }
    const std::string path = folder + "H20160305-101500P1N110.264";
    std::string error;
    EXPECT_TRUE(builder.Write(path, &error)) << error;
    return RecorderGroup({path});
}

PlaybackGroup WriteStrayAsf25(const std::string& folder, int stray, bool later) {
    return WriteStrayAsf(folder, stray, later, 25);
}

struct StrayFamily {
    const char* name;
    const char* module;
    StrayWriter write;
};

struct Stray {
    StrayFamily family;
    bool later;
};

std::string StrayCaseName(const testing::TestParamInfo<Stray>& info) {
    return std::string(info.param.family.name) + (info.param.later ? "_Later" : "_Earlier");
}

// The numbers are 0, 1, 2, ... from the first picture on, at least `count` of them.
void ExpectPicturesFromFirstInOrder(const std::vector<int>& numbers, int count) {
    ASSERT_GE(numbers.size(), static_cast<size_t>(count));
    for (size_t i = 0; i < numbers.size(); ++i) ASSERT_EQ(numbers[i], static_cast<int>(i)) << "picture " << i;
}

class StrayTimesTest : public ConvertTest, public testing::WithParamInterface<Stray> {
protected:
    void SetUp() override {
        const std::string module = GetParam().family.module;
        if (!testsupport::Exists(enginetest::ModuleFolder() + module)) GTEST_SKIP() << module << " is not built";
        ConvertTest::SetUp();
    }
};

TEST_P(StrayTimesTest, TheStrayPicturePlaysSeeksAndConvertsAtItsPlace) {
    const Stray& stray = GetParam();
    const int strayPicture = stray.later ? kLaterPicture : kEarlierPicture;
    const std::string folder =
        EmptyCaseFolder("stray_times", StrayCaseName(testing::TestParamInfo<Stray>(stray, 0)));
    const PlaybackGroup group = stray.family.write(folder, strayPicture, stray.later);

    const int handle = Open(group);
    ASSERT_NE(handle, 0);
    ASSERT_EQ(AVPLAY_Play(handle), 0);
    Settle();
    AdvanceInSteps(kStrayRecordingPictures * kStrayIntervalMs, kStrayIntervalMs);
    ExpectPicturesFromFirstInOrder(Sink(0).Numbers(), 250);

    ASSERT_EQ(AVPLAY_Pause(handle, 1), 0);
    for (const int picture : {strayPicture, strayPicture + 1}) {
        Sink(0).Reset();
        ASSERT_EQ(AVPLAY_SetPlayTime(handle, picture * kStrayIntervalMs), 0);
        Settle();
        EXPECT_EQ(Sink(0).Numbers(), std::vector<int>{picture}) << "a seek to picture " << picture;
    }
    ASSERT_EQ(AVPLAY_CloseFile(handle), 0);

    int converting = kUnset;
    ASSERT_EQ(OpenConvert(group, &converting), 0);
    const std::string output = folder + "copy.mp4";
    ASSERT_EQ(ConvertAndWait(converting, 0, 10000, output).back(), std::make_pair(1, 0));
    ExpectPicturesFromFirstInOrder(DecodedNumbers(output), 250);
    const std::vector<int64_t> times = VideoPacketTimesMs(output);
    for (size_t i = 0; i < times.size(); ++i) ASSERT_EQ(times[i], static_cast<int64_t>(i) * kStrayIntervalMs) << i;
}

const StrayFamily kStrayFamilies[] = {
    {"Krv", "avsrc_krv.so", WriteStrayKrv},
    {"Avi", "avsrc_multi.so", WriteStrayAvi},
    {"Asf264", "avsrc_multi.so", WriteStrayAsf25},
    {"BareH264", "avsrc_h264.so", WriteStrayH264},
};

std::vector<Stray> EveryStray() {
    std::vector<Stray> strays;
    for (const StrayFamily& family : kStrayFamilies)
        for (const bool later : {true, false}) strays.push_back({family, later});
    return strays;
}

INSTANTIATE_TEST_SUITE_P(Families, StrayTimesTest, testing::ValuesIn(EveryStray()), StrayCaseName);

class WholeFamilyTest : public ConvertTest, public testing::WithParamInterface<StrayFamily> {
protected:
    void SetUp() override {
        if (!testsupport::Exists(enginetest::ModuleFolder() + GetParam().module))
            GTEST_SKIP() << GetParam().module << " is not built";
        ConvertTest::SetUp();
    }
};

// An undamaged recording of every family converted to the end its length
// tells holds every picture: the length reaches behind the last one.
TEST_P(WholeFamilyTest, AConversionToTheRecordingsEndHoldsEveryPicture) {
    const std::string folder = EmptyCaseFolder("stray_times", std::string("whole_") + GetParam().name);
    const PlaybackGroup group = GetParam().write(folder, -1, false);
    const int handle = Open(group);
    ASSERT_NE(handle, 0);
    ZIDERO_FILE_INFO info{};
    ASSERT_EQ(AVPLAY_GetFileInfo(handle, &info), 0);
    ASSERT_EQ(AVPLAY_CloseFile(handle), 0);
    EXPECT_GE(info.durationMs, static_cast<uint32_t>(kStrayRecordingPictures * kStrayIntervalMs));

    int converting = kUnset;
    ASSERT_EQ(OpenConvert(group, &converting), 0);
    const std::string output = folder + "whole.mp4";
    ASSERT_EQ(ConvertAndWait(converting, 0, static_cast<int>(info.durationMs), output).back(), std::make_pair(1, 0));
    const std::vector<int> numbers = DecodedNumbers(output);
    EXPECT_EQ(numbers.size(), static_cast<size_t>(kStrayRecordingPictures));
    ExpectPicturesFromFirstInOrder(numbers, kStrayRecordingPictures);
}

INSTANTIATE_TEST_SUITE_P(Families, WholeFamilyTest, testing::ValuesIn(kStrayFamilies),
                         [](const testing::TestParamInfo<StrayFamily>& info) { return std::string(info.param.name); });

class DamagedTimesTest : public ConvertTest {
protected:
    void SetUp() override {
        for (const char* module : {"avsrc_multi.so", "avsrc_h264.so"})
            if (!testsupport::Exists(enginetest::ModuleFolder() + module)) GTEST_SKIP() << module << " is not built";
        ConvertTest::SetUp();
    }
};

// 25 read as 2,097,177 pictures a second, or with a low bit flipped as 24,
// 27 or 29, which a camera could record: the pictures' steady times decide,
// in playback (where the clock, stepping 30 ms, finds pictures up to 30 ms
// late: still in time at 40 ms a picture) and in the recorder's own AVI
// written from it, whose pictures and sound both last 10 s.
TEST_F(DamagedTimesTest, AFlippedBitInTheHeadersFrameRateGivesWayToThePicturesTimes) {
    for (const uint32_t told : {25u ^ (1u << 21), 24u, 27u, 29u}) {
        SCOPED_TRACE(told);
        Sink(0).Reset();
        const std::string folder = EmptyCaseFolder("stray_times", "flipped_rate_" + std::to_string(told));
        const PlaybackGroup group = WriteStrayAsf(folder, -1, false, told);

        const int handle = Open(group);
        ASSERT_NE(handle, 0);
        ASSERT_EQ(AVPLAY_Play(handle), 0);
        Settle();
        AdvanceInSteps(kStrayRecordingPictures * kStrayIntervalMs, kLateStepMs);
        ExpectPicturesFromFirstInOrder(Sink(0).Numbers(), 250);
        ASSERT_EQ(AVPLAY_CloseFile(handle), 0);

        for (const char* kind : {".avi", ".mp4"}) {
            SCOPED_TRACE(kind);
            int converting = kUnset;
            ASSERT_EQ(OpenConvert(group, &converting), 0);
            const std::string output = folder + "copy" + kind;
            ASSERT_EQ(ConvertAndWait(converting, 0, 10000, output).back(), std::make_pair(1, 0));
            ExpectPicturesFromFirstInOrder(DecodedNumbers(output), 250);
            const std::vector<int64_t> times = VideoPacketTimesMs(output);
            ASSERT_FALSE(times.empty());
            EXPECT_EQ(times[249], 249 * kStrayIntervalMs);
            // The pictures, and the file with its sound, both last 10 s.
            for (const char* entry : {"stream=duration", "format=duration"}) {
                const testsupport::ToolOutput probe =
                    testsupport::RunTool({"ffprobe", "-v", "quiet", "-select_streams", "v:0", "-show_entries", entry,
                                          "-of", "default=nw=1:nk=1", output});
                ASSERT_NE(probe.out.find_first_of("0123456789"), std::string::npos) << entry << ": " << probe.out;
                EXPECT_NEAR(std::stod(probe.out), 10.0, 0.1) << entry;
            }
        }
    }
}

// A reader that stops halfway (at 5.2 s) while a seek still finds the
// pictures after: the conversion of 0-10 s is not taken for whole.
TEST_F(DamagedTimesTest, AConversionStoppedShortByDamageFailsAndSaysWhereItStopped) {
    const std::string folder = EmptyCaseFolder("stray_times", "stopped_short");
    TstRecordingSpec spec;
    spec.description.start = MakeSystemTime(2016, 3, 7, 12, 0, 0);
    spec.description.durationMs = (kStrayRecordingPictures - 1) * kStrayIntervalMs;
    spec.description.testFlags = kTstReadingStopsHalfway;
    const auto& pictures = mediastreams::NumberedH264Pictures(kStrayRecordingPictures, {});
    for (int i = 0; i < kStrayRecordingPictures; ++i) {
        const auto& picture = pictures[static_cast<size_t>(i)];
        spec.frames.push_back({picture.keyFrame ? ZIDERO_FRAME_KEY_VIDEO : ZIDERO_FRAME_VIDEO,
                               1'000'000 + static_cast<uint64_t>(i) * kStrayIntervalMs * 1000, picture.bytes});
    }
    const std::string path = TstPath(folder, spec.description.start, 0);
    ASSERT_TRUE(WriteTstRecording(path, spec));

    const char* logged = "conversion: channel 0: 130 of 130 pictures written, reaching 5200 ms; reading stopped";
    const int before = enginetest::CountLogLines("", logged);
    int converting = kUnset;
    ASSERT_EQ(OpenConvert(OneFileGroup("avsrc_test.so", path), &converting), 0);
    const std::string output = folder + "copy.mp4";
    EXPECT_EQ(ConvertAndWait(converting, 0, 10000, output).back(), std::make_pair(1, 1));
    EXPECT_FALSE(Exists(output));
    EXPECT_EQ(enginetest::CountLogLines("", logged), before + 1);

    // What comes before the damage alone is whole.
    EXPECT_EQ(ConvertAndWait(converting, 0, 5000, output).back(), std::make_pair(1, 0));
    ExpectPicturesFromFirstInOrder(DecodedNumbers(output), 125);
}

}  // namespace
}  // namespace playbacktest
