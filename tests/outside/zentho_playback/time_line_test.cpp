// The time line of a channel over the four families (.krv, bare .h264,
// recorder AVI, ASF .264), files made at test time with numbered pictures
// at 25 a second: runs of stray picture times of any length the look-ahead
// holds, a stray first or last picture, times with no usable order, a key
// picture stamped before its place and every even picture late. Every
// picture plays in order, each paused seek shows the picture due, the
// conversion holds every picture at its place, and the duration is the
// undamaged file's (picture_times.h).
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "outside/quorin/include/quorin.h"
#include "outside/zentho/play/null_audio_output.h"
#include "outside/zentho/play/session_seams.h"
#include "outside/quorin/krv_format.h"
#include "tests/fixtures/avi_recordings/recorder_avi_builder.h"
#include "tests/fixtures/h264_recordings/h264_record_builder.h"
#include "tests/fixtures/krv_recordings/krv_recording_builder.h"
#include "tests/fixtures/media_streams/g726_audio.h"
#include "tests/fixtures/media_streams/numbered_h264.h"
#include "tests/fixtures/media_streams/tone_audio.h"
#include "tests/fixtures/multi_recordings/recorder_asf_builder.h"
#include "tests/outside/zentho/engine_test_support.h"
#include "tests/outside/zentho_playback/convert_fixture.h"
#include "tests/support/test_files.h"
#include "tests/support/test_time.h"

namespace playbacktest {
namespace timelinetest {
namespace {

// Every writer makes this many numbered pictures. The checks compare a picture's number with its
// index, so indexes run from 0 to 259, and the damages placed at the end count back from here.
constexpr int kPictures = 260;  // 10.4 s at 25 a second
constexpr int64_t kIntervalUs = 40'000;
// Serves both as the size of a late offset and as the exclusive upper bound for random stamps.
constexpr int64_t kHourUs = 3'600'000'000;

// The stamp of picture `i`, whose time is `timeUs` after the first
// picture's (the families add their own first time).
using Stamp = std::function<int64_t(int i, int64_t timeUs)>;

// One way of stamping a recording. The name becomes part of a test name and a folder name, so it
// holds only letters and digits and must be unique in the table.
struct Damage {
    const char* name;
    Stamp stamp;
};

// The control: each picture keeps its time, which gives the duration that the damaged files are
// measured against.
int64_t Undamaged(int, int64_t timeUs) { return timeUs; }

// Shifts the half-open range from `from` to `from + count` and leaves the rest alone: Run(40, 9,
// kHourUs) moves pictures 40 to 48. The values are captured by copy because the function outlives
// this call.
Stamp Run(int from, int count, int64_t offsetUs) {
    return [=](int i, int64_t timeUs) { return i >= from && i < from + count ? timeUs + offsetUs : timeUs; };
}

// Each picture of the run by a different offset, far from its place:
// between 1.5 s early (never before the first picture) and an hour late.
Stamp RandomRun(int from, int count) {
    // The offsets are drawn once and shared by every copy of the returned function, so the copies
    // held by the damage table and the test cases all agree.
    auto offsets = std::make_shared<std::vector<int64_t>>();
    // The seed comes from the arguments alone, 40020 for a run of 20 from picture 40, so every
    // family and every test run gets the same offsets.
    std::mt19937_64 random(static_cast<uint64_t>(from * 1000 + count));
    for (int i = 0; i < count; ++i) {
        int64_t offset = 0;
        // The starting 0 lies inside the refused band, so at least one offset is drawn, and
        // drawing repeats until it is a full second or more from the true place. With the run
        // starting at 1.6 s, even the earliest offset of -1.5 s leaves a stamp of 0.1 s or later,
        // not a negative one.
        while (offset > -1'000'000 && offset < 1'000'000)
            offset = static_cast<int64_t>(random() % static_cast<uint64_t>(kHourUs)) - 1'500'000;
        offsets->push_back(offset);
    }
    // The range test comes first and guards the index into the offsets, which exist only for the
    // run.
    return [=](int i, int64_t timeUs) {
        return i >= from && i < from + count ? timeUs + (*offsets)[static_cast<size_t>(i - from)] : timeUs;
    };
}

// Some of these in numbers: Run20Early puts picture 80, due at 3.2 s, at 1.7 s, between pictures
// 42 and 43. Backwards gives the first picture 10.36 s and the last 0. KeyStampedEarlier gives
// picture 200, due at 8 s, the stamp of picture 100. EvenSecondLate starts 1.0 s, 0.04 s, 1.08 s.
const Damage kDamages[] = {
    {"Run9Late", Run(40, 9, kHourUs)},
    {"Run20Random", RandomRun(40, 20)},
    {"Run20Early", Run(80, 20, -1'500'000)},
    {"Run150Late", Run(40, 150, kHourUs)},
    {"FirstLate", Run(0, 1, kHourUs)},
    {"LastLate", Run(kPictures - 1, 1, kHourUs)},
    {"LastFiveLate", Run(kPictures - 5, 5, kHourUs)},
    {"Backwards", [](int i, int64_t) { return (kPictures - 1 - i) * kIntervalUs; }},
    {"AllEqual", [](int, int64_t) { return int64_t{0}; }},
    {"Random", [](int i, int64_t) {
         // A fresh generator seeded with the index makes the stamp depend on the picture alone,
         // not on how often or in what order the function is called.
         return static_cast<int64_t>(std::mt19937_64(static_cast<uint64_t>(i))() % static_cast<uint64_t>(kHourUs));
     }},
    {"KeyStampedEarlier", [](int i, int64_t timeUs) { return i == 200 ? 4'000'000 : timeUs; }},
    {"EvenSecondLate", [](int i, int64_t timeUs) { return i % 2 == 0 ? timeUs + 1'000'000 : timeUs; }},
};

// Hands the stamp function the picture's true time, 40 ms times its index, and moves the result to
// the family's first time. The sum is unsigned, so a stamp must not fall further below zero than
// `firstUs`.
uint64_t Stamped(const Stamp& stamp, int i, uint64_t firstUs) {
    return firstUs + static_cast<uint64_t>(stamp(i, i * kIntervalUs));
}

// Builds an undamaged recording first, then rewrites only the times in its record heads and saves
// it over the same path.
PlaybackGroup WriteKrv(const std::string& folder, const Stamp& stamp) {
    const std::string path = folder + "H20240115-101500N00001.krv";
    krvfixtures::BuildKrvRecording(path, krvfixtures::FourChannelPlan(kPictures, 1));
    std::string bytes = testsupport::ReadFile(path);
    auto* data = reinterpret_cast<uint8_t*>(bytes.data());
    int picture = 0;
    std::optional<uint64_t> firstUs;
    quorin::RecordHead head;
    // Walks from head to head by the payload length each one carries, and stops where no whole
    // head is left or one does not decode. The rewritten head keeps its length, so the step stays
    // right after a change.
    for (size_t at = quorin::kHeaderSize;
         at + quorin::kRecordHeadSize <= bytes.size() &&
         quorin::DecodeRecordHead({data + at, quorin::kRecordHeadSize}, head);
         at += quorin::kRecordHeadSize + head.payloadLength) {
        // Records that are not pictures keep their times and do not advance `picture`, so the
        // index given to the stamp counts pictures only.
        if (head.type > KRV_TYPE_VIDEO) continue;
        // Taken before the head is overwritten. With FirstLate the first picture moves by an hour,
        // yet the later ones are still reckoned from the original first time.
        if (!firstUs) firstUs = head.pts;
        head.pts = Stamped(stamp, picture++, *firstUs);
        const auto encoded = quorin::EncodeRecordHead(head);
        std::memcpy(data + at, encoded.data(), encoded.size());
    }
    testsupport::WriteFile(path, bytes);
    return OneFileGroup("avsrc_krv.so", path);
}

// Uses the builder's list of chunks to find each picture's header in the finished bytes, and
// patches the time there.
PlaybackGroup WriteH264(const std::string& folder, const Stamp& stamp) {
    h264fixtures::H264Plan plan;
    plan.pictures = kPictures;
    // As many distinct pictures as pictures, so that each number read back can equal the picture's
    // index.
    plan.distinctPictures = kPictures;
    h264fixtures::H264Record record = h264fixtures::BuildH264Record(plan);
    int picture = 0;
    std::optional<uint64_t> firstUs;
    for (const h264fixtures::Chunk& chunk : record.chunks) {
        if (chunk.type == ZIDERO_FRAME_AUDIO) continue;
        if (!firstUs) firstUs = chunk.pts;
        const uint64_t pts = Stamped(stamp, picture++, *firstUs);
        // Copied as bytes because a chunk's offset need not be aligned for a 64-bit value.
        std::memcpy(record.bytes.data() + chunk.offset + 16, &pts, sizeof pts);  // the chunk header's time
    }
    const std::string path = folder + h264fixtures::H264Name('1', "101500");
    testsupport::WriteFile(path, std::string(record.bytes.begin(), record.bytes.end()));
    return OneFileGroup("avsrc_h264.so", path);
}

// Changes the times in the frame list before the builder runs, so the finished file needs no
// patching.
PlaybackGroup WriteAvi(const std::string& folder, const Stamp& stamp) {
    std::vector<avifixture::AviFrameSpec> frames = avifixture::StandardAviFrames(kPictures);
    int picture = 0;
    // A copy, because the loop may overwrite the time of this very frame.
    const uint64_t firstUs = frames.front().time;
    for (avifixture::AviFrameSpec& frame : frames)
        if (frame.kind == 0) frame.time = Stamped(stamp, picture++, firstUs);
    const std::string path = folder + "H20160305-101500P1N110.avi";
    std::string error;
    avifixture::RecorderAviBuilder builder;
    builder.Frames(frames);
    // A non-fatal check, since the fatal ones can only be used in functions that return nothing.
    EXPECT_TRUE(builder.Write(path, &error)) << error;
    return RecorderGroup({path});
}

// A sound frame's stamp: its time, or that of the frame at `strayAtMs`
// moved by `strayByMs`.
struct SoundStray {
    // No sound frame has a negative time, so the default moves none.
    int64_t atMs = -1;
    int64_t byMs = 0;
};

// Writes each picture followed by its two sound frames, in playing order whatever the stamps say.
// Picture stamps and the stray sound time are independent, so a test can damage one and keep the
// other whole.
PlaybackGroup WriteAsfWithSound(const std::string& folder, const Stamp& stamp, SoundStray sound) {
    multifixture::RecorderHeaderSpec spec;
    spec.start = testsupport::MakeSystemTime(2016, 3, 5, 10, 15, 0);
    multifixture::RecorderAsfBuilder builder;
    builder.Header(spec);
    multifixture::AsfStreamSpec streams;
    streams.framesPerSecond = 25;
    builder.Streams(streams);
    const auto& pictures = mediastreams::NumberedH264Pictures(kPictures, {});
    const auto tones = mediastreams::G726AudioFrames(2 * kPictures);
    const SoundStray strays = sound;
    for (int i = 0; i < kPictures; ++i) {
        // The sound is timed from this undamaged value, so a damaged picture stamp does not drag
        // the sound along.
        const int64_t timeMs = int64_t{i} * kIntervalUs / 1000;
        // The file's first time is 0 here, and its stamps are in milliseconds, so an hour late
        // becomes 3,600,000 added.
        const int64_t stampMs = static_cast<int64_t>(Stamped(stamp, i, 0) / 1000);
        builder.Video(stampMs, pictures[static_cast<size_t>(i)].bytes, pictures[static_cast<size_t>(i)].keyFrame);
        for (const int64_t half : {int64_t{0}, int64_t{mediastreams::kAudioFrameMs}}) {
            const int64_t soundMs = timeMs + half;
            // The match is on the true time, so at most one frame is moved: 4000 picks the first
            // sound frame of picture 100, which is tone frame 200.
            builder.Audio(soundMs == strays.atMs ? soundMs + strays.byMs : soundMs,
                          tones[2 * static_cast<size_t>(i) + (half != 0 ? 1 : 0)]);
        }
    }
    const std::string path = folder + "H20160305-101500P1N110.264";
    std::string error;
    EXPECT_TRUE(builder.Write(path, &error)) << error;
    return RecorderGroup({path});
}

// Gives the sound writer the signature that the family table needs, with no stray sound frame.
PlaybackGroup WriteAsf(const std::string& folder, const Stamp& stamp) { return WriteAsfWithSound(folder, stamp, {}); }

using Writer = PlaybackGroup (*)(const std::string& folder, const Stamp& stamp);

// A file format under test: the module it needs, checked before the test runs, and the function
// that writes it with given stamps.
struct Family {
    const char* name;
    const char* module;
    Writer write;
};

const Family kFamilies[] = {
    {"Krv", "avsrc_krv.so", WriteKrv},
    {"BareH264", "avsrc_h264.so", WriteH264},
    {"Avi", "avsrc_multi.so", WriteAvi},
    {"Asf264", "avsrc_multi.so", WriteAsf},
};

struct Case {
    Family family;
    Damage damage;
};

// Gives names such as Krv_Run9Late. The test also uses them for its folders, so two cases with one
// name would share files.
std::string CaseName(const testing::TestParamInfo<Case>& info) {
    return std::string(info.param.family.name) + "_" + info.param.damage.name;
}

class TimeLineTest : public ConvertTest, public testing::WithParamInterface<Case> {
protected:
    // The skip returns before the base class sets anything up, and the test body then does not
    // run.
    void SetUp() override {
        const std::string module = GetParam().family.module;
        if (!testsupport::Exists(enginetest::ModuleFolder() + module)) GTEST_SKIP() << module << " is not built";
        ConvertTest::SetUp();
    }

    // Opens the group only to read its length and closes it again, so no handle is left over when
    // the test opens the same file to play it. The zeroed info gives 0 if the query leaves it
    // unfilled.
    uint32_t DurationMsOf(const PlaybackGroup& group) {
        const int handle = Open(group);
        EXPECT_NE(handle, 0);
        ZIDERO_FILE_INFO info{};
        EXPECT_EQ(AVPLAY_GetFileInfo(handle, &info), 0);
        EXPECT_EQ(AVPLAY_CloseFile(handle), 0);
        return info.durationMs;
    }
};

// Each number must equal its own position, so a gap, a repeat or a swap fails at the first wrong
// picture; only a missing tail is allowed, down to `atLeast`. A failure here ends this helper, not
// the calling test.
void ExpectEveryPictureInOrder(const std::vector<int>& numbers, int atLeast) {
    ASSERT_GE(numbers.size(), static_cast<size_t>(atLeast));
    for (size_t i = 0; i < numbers.size(); ++i) ASSERT_EQ(numbers[i], static_cast<int>(i)) << "picture " << i;
}

TEST_P(TimeLineTest, EveryPicturePlaysSeeksConvertsAndCountsAtItsPlace) {
    const Case& c = GetParam();
    // The info is built by hand just to reuse the naming; the index 0 plays no part in it.
    const std::string name = CaseName(testing::TestParamInfo<Case>(c, 0));
    // The reference file comes from the same writer as the damaged one, so the two differ in their
    // picture times alone.
    const PlaybackGroup whole = c.family.write(EmptyCaseFolder("time_line", name + "_whole"), Undamaged);
    const uint32_t wholeMs = DurationMsOf(whole);
    const std::string folder = EmptyCaseFolder("time_line", name);
    const PlaybackGroup group = c.family.write(folder, c.damage.stamp);

    EXPECT_EQ(DurationMsOf(group), wholeMs) << "the duration";

    const int handle = Open(group);
    ASSERT_NE(handle, 0);
    ASSERT_EQ(AVPLAY_Play(handle), 0);
    Settle();
    // Runs 10.8 s, 400 ms past the recording's 10.4 s, in steps of one picture interval.
    AdvanceInSteps(kPictures * kIntervalUs / 1000 + 400, kIntervalUs / 1000);
    ExpectEveryPictureInOrder(Sink(0).Numbers(), kPictures - 10);

    // Paused, so that a seek shows its one picture and play does not add the next ones.
    ASSERT_EQ(AVPLAY_Pause(handle, 1), 0);
    // The targets fall where the damages are: 1600 is picture 40, the start of several runs, 4000
    // and 8000 are the two pictures that share a stamp in KeyStampedEarlier, and 6000 lies inside
    // Run150Late. 4020 falls between two pictures.
    for (const int targetMs : {0, 1600, 4000, 4020, 6000, 8000}) {
        // Emptied before each seek, so the list compared below holds this seek's pictures only.
        Sink(0).Reset();
        ASSERT_EQ(AVPLAY_SetPlayTime(handle, targetMs), 0);
        Settle();
        // Rounds up to the first picture at or after the target: 4000 gives 100, and 4020, half
        // way between two, gives 101.
        const int due = static_cast<int>((targetMs * 1000 + kIntervalUs - 1) / kIntervalUs);
        EXPECT_EQ(Sink(0).Numbers(), std::vector<int>{due}) << "a seek to " << targetMs << " ms";
    }
    ASSERT_EQ(AVPLAY_CloseFile(handle), 0);

    int converting = kUnset;
    ASSERT_EQ(OpenConvert(group, &converting), 0);
    const std::string output = folder + "copy.mp4";
    // The last report must be the pair (1, 0) before the output file is read.
    ASSERT_EQ(ConvertAndWait(converting, 0, 20000, output).back(), std::make_pair(1, 0));
    ExpectEveryPictureInOrder(DecodedNumbers(output), kPictures - 10);
    const std::vector<int64_t> times = VideoPacketTimesMs(output);
    // The copy's times follow the picture's index and not its damaged stamp: picture 200 stands at
    // 8000 ms in every case.
    for (size_t i = 0; i < times.size(); ++i) ASSERT_EQ(times[i], static_cast<int64_t>(i) * 40) << i;
}

// Crosses every family with every damage, 4 by 12, which makes 48 cases.
std::vector<Case> EveryCase() {
    std::vector<Case> cases;
    for (const Family& family : kFamilies)
        for (const Damage& damage : kDamages) cases.push_back({family, damage});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Families, TimeLineTest, testing::ValuesIn(EveryCase()), CaseName);

// One channel of a four-channel .krv slot damaged (its first picture and a
// run of 20 an hour late; the same run on the others keeps their times):
// every cell plays every picture in order, each seek shows the picture due
// in every cell, the composed conversion holds every picture at its place,
// and the slot's duration is the undamaged one's.
TEST_F(ConvertTest, OneDamagedChannelOfAFourChannelKrvSlotPlaysAndConvertsWhole) {
    // Writes the slot whole or damaged and finds it again through the search, so both variants
    // reach the player in the same way.
    const auto write = [](const std::string& folder, bool damaged) {
        const std::string path = folder + "H20240115-101500N0000F.krv";
        krvfixtures::BuildKrvRecording(path, krvfixtures::FourChannelPlan(kPictures));
        std::string bytes = testsupport::ReadFile(path);
        auto* data = reinterpret_cast<uint8_t*>(bytes.data());
        const Stamp first = timelinetest::Run(0, 1, kHourUs);
        const Stamp run = timelinetest::Run(40, 20, kHourUs);
        int picture = 0;
        std::optional<uint64_t> firstUs;
        quorin::RecordHead head;
        for (size_t at = quorin::kHeaderSize;
             at + quorin::kRecordHeadSize <= bytes.size() &&
             quorin::DecodeRecordHead({data + at, quorin::kRecordHeadSize}, head);
             at += quorin::kRecordHeadSize + head.payloadLength) {
            // For the whole variant every record is skipped here and the file is written back as
            // built. Otherwise `picture` counts the pictures of channel 1 alone.
            if (head.type > KRV_TYPE_VIDEO || head.channel != 1 || !damaged) continue;
            if (!firstUs) firstUs = head.pts;
            const int i = picture++;
            // The two damages cover separate pictures, 0 and 40 to 59, so chaining them moves none
            // by two hours.
            head.pts = *firstUs + static_cast<uint64_t>(run(i, first(i, i * kIntervalUs)));
            const auto encoded = quorin::EncodeRecordHead(head);
            std::memcpy(data + at, encoded.data(), encoded.size());
        }
        testsupport::WriteFile(path, bytes);
        PlaybackGroup slot;
        std::strcpy(slot.param.moduleName, "avsrc_krv.so");
        // The callback captures nothing, as a plain function pointer requires, and reaches the
        // slot through the user argument.
        EXPECT_EQ(AVPLAY_SearchFile(folder.c_str(), &slot.param, &slot,
                                    [](const ZIDERO_FILE_GROUP* group, void* user) {
                                        auto* found = static_cast<PlaybackGroup*>(user);
                                        // Keeps the first group reported and ignores later ones.
                                        if (found->count != 0) return;
                                        found->count = static_cast<int>(group->count);
                                        std::memcpy(found->paths, group->paths, sizeof found->paths);
                                        std::memcpy(found->channels, group->channel, sizeof found->channels);
                                    }),
                  0);
        EXPECT_EQ(slot.count, 4);
        return slot;
    };
    if (!testsupport::Exists(enginetest::ModuleFolder() + "avsrc_krv.so")) GTEST_SKIP() << "avsrc_krv is not built";
    const PlaybackGroup whole = write(EmptyCaseFolder("time_line", "krv_slot_whole"), false);
    const std::string folder = EmptyCaseFolder("time_line", "krv_slot_damaged");
    const PlaybackGroup slot = write(folder, true);
    const auto durationOf = [&](const PlaybackGroup& group) {
        const int handle = Open(group);
        ZIDERO_FILE_INFO info{};
        EXPECT_EQ(AVPLAY_GetFileInfo(handle, &info), 0);
        EXPECT_EQ(AVPLAY_CloseFile(handle), 0);
        return info.durationMs;
    };
    EXPECT_EQ(durationOf(slot), durationOf(whole));

    const int handle = Open(slot);
    ASSERT_NE(handle, 0);
    ASSERT_EQ(AVPLAY_Play(handle), 0);
    Settle();
    AdvanceInSteps(kPictures * kIntervalUs / 1000 + 400, kIntervalUs / 1000);
    for (int position = 0; position < 4; ++position) {
        SCOPED_TRACE(position);
        ExpectEveryPictureInOrder(Sink(position).Numbers(), kPictures - 10);
    }
    ASSERT_EQ(AVPLAY_Pause(handle, 1), 0);
    for (const int targetMs : {0, 1600, 4000, 6000}) {
        // One seek feeds all four cells, so all are emptied before it.
        for (int position = 0; position < 4; ++position) Sink(position).Reset();
        ASSERT_EQ(AVPLAY_SetPlayTime(handle, targetMs), 0);
        Settle();
        // No rounding up is needed, as each of these targets is a multiple of 40 ms: 6000 gives
        // picture 150.
        const int due = static_cast<int>(targetMs * 1000 / kIntervalUs);
        for (int position = 0; position < 4; ++position)
            EXPECT_EQ(Sink(position).Numbers(), std::vector<int>{due}) << "cell " << position << ", " << targetMs << " ms";
    }
    ASSERT_EQ(AVPLAY_CloseFile(handle), 0);

    int converting = kUnset;
    ASSERT_EQ(OpenConvert(slot, &converting), 0);
    const std::string output = folder + "composed.mp4";
    ASSERT_EQ(ConvertAndWait(converting, 0, 20000, output).back(), std::make_pair(1, 0));
    const std::vector<int64_t> times = VideoPacketTimesMs(output);
    ASSERT_GE(times.size(), static_cast<size_t>(kPictures - 10));
}

// Plays with an audio output that runs on the test's own clock and keeps its samples, so a test
// can measure what was heard.
class StraySoundTest : public ConvertTest {
protected:
    void SetUp() override {
        if (!testsupport::Exists(enginetest::ModuleFolder() + "avsrc_multi.so")) GTEST_SKIP() << "avsrc_multi is not built";
        ConvertTest::SetUp();
        // The clock belongs to the fixture, so the shared pointer gets a deleter that does
        // nothing.
        output_ = std::make_shared<zentho::NullAudioOutput>(std::shared_ptr<zentho::TimeSource>(&Clock(), [](auto*) {}));
        // Has to come before a test opens its group, since it applies to new sessions.
        zentho::SetAudioOutputForNewSessions(output_);
    }
    void TearDown() override {
        ConvertTest::TearDown();
        // Removes the output again, so that sessions of later tests do not play into this one.
        zentho::SetAudioOutputForNewSessions(nullptr);
    }
    std::shared_ptr<zentho::NullAudioOutput> output_;
};

// The sound frame at 4.0 s stamped an hour or 65.5 s late (one flipped
// bit), played with the sound on: it is left out, the pictures and the
// sound after it play on, the end is told at the recording's end, and the
// stray time makes no length.
TEST_F(StraySoundTest, AStraySoundTimeHoldsBackNeitherPicturesNorSound) {
    const uint32_t wholeMs = [&] {
        const int handle = Open(WriteAsf(EmptyCaseFolder("time_line", "stray_sound_whole"), Undamaged));
        ZIDERO_FILE_INFO info{};
        EXPECT_EQ(AVPLAY_GetFileInfo(handle, &info), 0);
        EXPECT_EQ(AVPLAY_CloseFile(handle), 0);
        return info.durationMs;
    }();
    for (const int64_t byMs : {int64_t{3'600'000}, int64_t{65'536}}) {
        SCOPED_TRACE(byMs);
        const PlaybackGroup group =
            WriteAsfWithSound(EmptyCaseFolder("time_line", "stray_sound_" + std::to_string(byMs)), Undamaged,
                              {4000, byMs});
        const int handle = Open(group);
        ASSERT_NE(handle, 0);
        ZIDERO_FILE_INFO info{};
        ASSERT_EQ(AVPLAY_GetFileInfo(handle, &info), 0);
        EXPECT_EQ(info.durationMs, wholeMs);
        // Static, so that the callback can count without capturing anything, and therefore set
        // back to 0 for each pass.
        static std::atomic<int> ends;
        ends = 0;
        ASSERT_EQ(AVPLAY_SetEndCallBack(handle, nullptr, [](int, void*) { ++ends; }), 0);
        // Drops the samples of the pass before, so that sample 0 is the start of this one.
        output_->Forget();
        Sink(0).Reset();
        ASSERT_EQ(AVPLAY_Play(handle), 0);
        ASSERT_EQ(AVPLAY_PlaySound(handle, 0), 0);
        Settle();
        // Stops at 10.2 s, 200 ms short of the end, so the end must not have been told yet.
        AdvanceInSteps(kPictures * kIntervalUs / 1000 - 200, kIntervalUs / 1000);
        ExpectEveryPictureInOrder(Sink(0).Numbers(), kPictures - 10);
        // The sound after the stray frame is heard: the tone from 5 s on.
        const std::vector<int16_t> samples = output_->Samples();
        // At 8000 samples a second this asks for more than 9.5 s of sound, which also covers the
        // 72,000 samples that the reading below reaches.
        ASSERT_GT(samples.size(), size_t{9'500 * 8});
        // Reads the four seconds from 5 s to 9 s, starting a second after the stray frame's true
        // place.
        const mediastreams::ToneReading tone = mediastreams::ReadTone(samples.data() + 5 * 8000, 4 * 8000);
        EXPECT_NEAR(tone.frequencyHz, 440, 440 * 0.02);
        // A gap in the sound would pull the level down even where the frequency still reads right.
        EXPECT_NEAR(tone.rms, mediastreams::kToneRms, mediastreams::kToneRms * 0.1);
        EXPECT_EQ(ends.load(), 0);
        // Carries the clock to 11.2 s, past the end at 10.4 s but far short of either stray time,
        // so exactly one end by now shows that the stray frame did not put it off.
        AdvanceInSteps(1000, kIntervalUs / 1000);
        EXPECT_EQ(ends.load(), 1);
        ASSERT_EQ(AVPLAY_CloseFile(handle), 0);
    }
}

}  // namespace
}  // namespace timelinetest
}  // namespace playbacktest
