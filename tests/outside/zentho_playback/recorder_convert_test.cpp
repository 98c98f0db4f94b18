// Conversions and combinations into the recorders' own ".264" and AVI files
// through the real avsrc_multi writer: the copy reopens in the player with
// its pictures, its start, its information records and device texts, and a
// protected source's copy opens without its key.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "outside/zentho/convert/video_encoder.h"
#include "platform/core/folders.h"
#include "media_source/ext_info.h"
#include "tests/fixtures/avi_recordings/recorder_avi_builder.h"
#include "tests/fixtures/media_streams/g726_audio.h"
#include "tests/fixtures/media_streams/numbered_h264.h"
#include "tests/fixtures/multi_recordings/recorder_asf_builder.h"
#include "tests/outside/zentho/engine_test_support.h"
#include "tests/outside/zentho_playback/convert_fixture.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"
#include "tests/support/test_time.h"
#include "tests/support/tool_run.h"

namespace playbacktest {
namespace {

// At 40 ms a picture and one record every 200 ms, each source holds 30 information records, on
// every fifth picture.
constexpr int kRecorderPictures = 150;  // 6 s
constexpr int kRecorderInfoMs = 200;
constexpr char kRecorderName[] = "H20160305-101500P1N110.264";
// The name the single-conversion dialog gives a copy from 1 s on.
constexpr char kCopyName[] = "H20160305-101501P1N110.264";

// The record with number `index`. Most values move with the index, so a lost, repeated or shifted
// record is noticed by its content: record 5 has heading 9005, speed 5050, sensorX 105 and sensorZ
// 295. The index must stay below 256 for the status byte to remain distinct; the sources here use
// 0 to 29.
ExtInfoBlocks RecorderRecord(int index) {
    ExtInfoBlocks blocks;
    blocks.hasGps = blocks.hasSensor = blocks.hasExtra = true;
    blocks.gps.valid = 1;
    blocks.gps.heading = static_cast<uint16_t>(9000 + index);
    blocks.gps.speed = static_cast<uint16_t>(5000 + 10 * index);
    blocks.gps.latitude = 22.543210 + index * 1.5e-4;
    blocks.gps.longitude = 113.987654 - index * 2.5e-4;
    blocks.sensor.sensorX = static_cast<uint16_t>(100 + index);
    blocks.sensor.sensorY = 200;
    blocks.sensor.sensorZ = static_cast<uint16_t>(300 - index);
    blocks.sensor.sensorScale = 1000;
    blocks.extra.statusBytes[0] = static_cast<uint8_t>(index);
    blocks.extra.statusBytes[2] = 4;
    blocks.extra.speedValid = 1;
    blocks.extra.inputBits = 3;
    blocks.extra.valueA = 12;
    blocks.extra.speed = static_cast<int16_t>(4800 + index);
    return blocks;
}

// A recorder .264 of numbered pictures (a key frame every second), G.726
// sound and an information record every 200 ms, protected with `key` when
// given.
std::string WriteRecorder264(const std::string& folder, const std::optional<std::string>& key,
                             const mediastreams::H264Options& video = {}) {
    core::MakeFolders(folder, 0700);
    multifixture::RecorderHeaderSpec spec;
    // The same moment as in kRecorderName. The copy's expected start is worked out from it.
    spec.start = testsupport::MakeSystemTime(2016, 3, 5, 10, 15, 0);
    spec.inputNames = std::vector<std::string>{"DOOR", "BRAKE"};
    spec.key = key;
    multifixture::RecorderAsfBuilder builder;
    builder.Header(spec);
    mediastreams::NumberedH264Source pictures(video);
    // Two sound frames go with each picture, so picture 10 takes frames 20 and 21, the second one
    // kAudioFrameMs after the first.
    const auto sound = mediastreams::G726AudioFrames(2 * kRecorderPictures);
    for (int i = 0; i < kRecorderPictures; ++i) {
        const int64_t timeMs = int64_t{i} * kFrameIntervalMs;
        const mediastreams::EncodedPicture picture = pictures.Next();
        builder.Video(timeMs, picture.bytes, picture.keyFrame);
        // The record's number follows from its time: the picture at 1000 ms carries record 1000 /
        // 200 = 5. The tests use the same division to tell which record a copy must begin with.
        if (timeMs % kRecorderInfoMs == 0) builder.Info(timeMs, RecorderRecord(static_cast<int>(timeMs / kRecorderInfoMs)));
        builder.Audio(timeMs, sound[2 * static_cast<size_t>(i)]);
        builder.Audio(timeMs + mediastreams::kAudioFrameMs, sound[2 * static_cast<size_t>(i) + 1]);
    }
    std::string error;
    // A failed write is reported here, but the path is returned all the same, so the caller's open
    // will fail as well.
    EXPECT_TRUE(builder.Write(folder + kRecorderName, &error)) << error;
    return folder + kRecorderName;
}

// The receiving end of the data callback: its address is the callback's context, so it must
// outlive the playback's deliveries. The lock covers the list because the callback may come from
// another thread.
struct DeliveredRecords {
    std::mutex lock;
    std::vector<std::pair<uint64_t, ExtInfoBlocks>> records;

    static void Collect(int, const ZIDERO_EXT_INFO* info, int size, int ptsLow, int ptsHigh, void* context) {
        auto& self = *static_cast<DeliveredRecords*>(context);
        ExtInfoBlocks blocks;
        // Frames without readable blocks are left out; the tests' counts then come up short.
        if (!FindExtInfoBlocks(reinterpret_cast<const uint8_t*>(info), static_cast<size_t>(size), blocks)) return;
        // The casts to uint32_t keep a low half with its top bit set from spreading ones over the
        // high half.
        const uint64_t pts = (uint64_t{static_cast<uint32_t>(ptsHigh)} << 32) | static_cast<uint32_t>(ptsLow);
        std::lock_guard guard(self.lock);
        self.records.emplace_back(pts, blocks);
    }
};

// A channel's frames as the engine reads them through its module.
struct ChannelReadBack {
    // The encoded bytes are held in a string used as a plain byte buffer, so two pictures compare
    // with == whatever bytes they contain.
    std::vector<std::pair<uint64_t, std::string>> pictures;  // pts, bytes
    std::vector<std::pair<uint64_t, ExtInfoBlocks>> records;
};

// Reads the whole file through the engine's reader without playing it, sorting frames by kind.
// Sound frames are passed over. Sources and outputs go through this same path, so what is compared
// has the same form on both sides.
ChannelReadBack ReadThroughEngine(const std::string& path) {
    ChannelReadBack read;
    ReadRecorderFile(path, [&](const zentho::ChannelReader&, const zentho::MediaFrame& frame) {
        if (frame.kind == zentho::MediaFrame::Kind::Video) {
            read.pictures.emplace_back(frame.pts,
                                       std::string(frame.packet->data, frame.packet->data + frame.packet->size));
        } else if (frame.kind == zentho::MediaFrame::Kind::Info) {
            ExtInfoBlocks blocks;
            // A frame that cannot be parsed fails the test but still adds an entry, which keeps
            // the later comparison by index in step.
            EXPECT_TRUE(FindExtInfoBlocks(frame.info.data(), frame.info.size(), blocks));
            read.records.emplace_back(frame.pts, blocks);
        }
    });
    return read;
}

// The records of a joined file against those of its parts, in order.
void ExpectSameRecords(const std::vector<std::pair<uint64_t, ExtInfoBlocks>>& joined,
                       const std::vector<std::pair<uint64_t, ExtInfoBlocks>>& parts) {
    // A fatal failure leaves this helper only; the calling test goes on with its next statement.
    ASSERT_EQ(joined.size(), parts.size());
    for (size_t i = 0; i < joined.size(); ++i) {
        SCOPED_TRACE(i);
        const ExtInfoBlocks& got = joined[i].second;
        const ExtInfoBlocks& want = parts[i].second;
        // Times are required to rise, not to equal those of the parts: both parts were written
        // with the same start, while the joined file has one time line running through them.
        if (i > 0) EXPECT_GT(joined[i].first, joined[i - 1].first);
        ASSERT_TRUE(got.hasGps && got.hasSensor && got.hasExtra);
        // Positions are compared with a tolerance, as the file's own form of a coordinate need not
        // return the identical double.
        EXPECT_NEAR(got.gps.latitude, want.gps.latitude, 1e-6);
        EXPECT_NEAR(got.gps.longitude, want.gps.longitude, 1e-6);
        // The comparison ends where the reserved bytes begin, so their content does not matter.
        EXPECT_EQ(std::memcmp(&got.sensor, &want.sensor, offsetof(ZIDERO_SENSOR_INFO, reserved)), 0);
        EXPECT_EQ(std::memcmp(&got.extra, &want.extra, offsetof(ZIDERO_EXTRA_INFO, reserved)), 0);
    }
}

class RecorderConvertTest : public ConvertTest {
protected:
    // Without the module there is nothing to convert with, so the test is skipped before the
    // engine is set up.
    void SetUp() override {
        if (!testsupport::Exists(enginetest::ModuleFolder() + "avsrc_multi.so"))
            GTEST_SKIP() << "avsrc_multi.so is not built";
        ConvertTest::SetUp();
    }

    // The information records a recording's playback delivers in its first
    // `ms`.
    std::vector<std::pair<uint64_t, ExtInfoBlocks>> PlayedRecords(const std::string& path, int fromMs, int ms) {
        const int playback = Open(RecorderGroup({path}));
        // Open has already recorded the failure; the empty list then also trips the caller's
        // checks.
        if (playback == 0) return {};
        DeliveredRecords delivered;
        // The callback is in place before the seek and the play, so records at the starting
        // position are not missed.
        EXPECT_EQ(AVPLAY_SetBFrameCallBack(playback, &delivered, &DeliveredRecords::Collect), 0);
        EXPECT_EQ(AVPLAY_SetPlayTime(playback, fromMs), 0);
        EXPECT_EQ(AVPLAY_Play(playback), 0);
        Settle();
        AdvanceInSteps(ms, 200);
        EXPECT_EQ(AVPLAY_CloseFile(playback), 0);
        // The list is copied out without the lock, which relies on no callback arriving once the
        // close has returned.
        return delivered.records;
    }
};

TEST_F(RecorderConvertTest, ACopyInTheRecordersFormatReopensWithItsPicturesRecordsAndTexts) {
    // Each case has its own folder, so the second cannot find files of the first.
    for (const bool protectedSource : {false, true}) {
        SCOPED_TRACE(protectedSource ? "protected" : "plain");
        const std::string folder = testsupport::HomeRoot() + (protectedSource ? "/rec264_keyed/" : "/rec264/");
        testsupport::RemoveTree(folder);
        // The key is used for writing and opening the source only. The copy is checked, played and
        // converted below without it.
        const std::string source =
            WriteRecorder264(folder, protectedSource ? std::optional<std::string>(kGroupKey) : std::nullopt);
        int handle = kUnset;
        ASSERT_EQ(OpenConvert(RecorderGroup({source}), &handle, protectedSource ? std::vector<std::string>{kGroupKey}
                                                                              : std::vector<std::string>{}),
                  0);
        const std::string copy = folder + "copy/" + kCopyName;
        core::MakeFolders(folder + "copy/", 0700);
        // The last report must be (1, 0), the pair these tests take for a conversion that ended
        // well.
        ASSERT_EQ(ConvertAndWait(handle, 1000, 3000, copy).back(), std::make_pair(1, 0));
        // The output grows under a ".part" name; after success only the final name may be left.
        EXPECT_FALSE(Exists(folder + "copy/H20160305-101501P1N110.part.264"));

        PlayOpenParam param{};
        ZIDERO_TERMINAL_INFO terminal{};
        ZIDERO_IO_NAME ioNames{};
        ASSERT_EQ(AVPLAY_CheckFile(copy.c_str(), nullptr, 0, 1, &param, &terminal, &ioNames), 0) << "no key needed";
        EXPECT_STREQ(param.moduleName, "avsrc_multi.so");
        EXPECT_STREQ(terminal.texts[0], "DEVICE-1");
        EXPECT_STREQ(terminal.texts[1], "PLATE-2");
        EXPECT_STREQ(ioNames.names[0], "DOOR");
        EXPECT_STREQ(ioNames.names[1], "BRAKE");

        const int playback = Open(RecorderGroup({copy}));
        ASSERT_NE(playback, 0);
        ZIDERO_FILE_INFO info{};
        ASSERT_EQ(AVPLAY_GetFileInfo(playback, &info), 0);
        // The source starts at 10:15:00 and the copy is taken from 1000 ms on, so its own start
        // must have moved to 10:15:01.
        EXPECT_EQ(testsupport::SystemTimeText(info.start),
                  testsupport::SystemTimeText(testsupport::MakeSystemTime(2016, 3, 5, 10, 15, 1)));
        DeliveredRecords delivered;
        ASSERT_EQ(AVPLAY_SetBFrameCallBack(playback, &delivered, &DeliveredRecords::Collect), 0);
        ASSERT_EQ(AVPLAY_Play(playback), 0);
        Settle();
        // The copy is 2000 ms long; the 13 steps go past its end, so a surplus record would be
        // counted as well.
        AdvanceInSteps(2600, 200);
        {
            std::lock_guard guard(delivered.lock);
            // The records from 1000 ms to before 3000 ms, 200 ms apart as in the source.
            ASSERT_EQ(delivered.records.size(), 10u);
            for (size_t i = 0; i < delivered.records.size(); ++i) {
                SCOPED_TRACE(i);
                const auto& [pts, blocks] = delivered.records[i];
                // The copy begins at 1000 ms, which is record 1000 / 200 = 5, and its tenth record
                // is number 14, from 2800 ms.
                const ExtInfoBlocks expected = RecorderRecord(5 + static_cast<int>(i));
                if (i > 0) {
                    // Record times are in microseconds: 200 ms apart means a difference of 200000.
                    // Differences are used because the copy has its own start.
                    EXPECT_EQ(pts - delivered.records[i - 1].first, uint64_t{kRecorderInfoMs} * 1000);
                }
                ASSERT_TRUE(blocks.hasGps && blocks.hasSensor && blocks.hasExtra);
                EXPECT_NEAR(blocks.gps.latitude, expected.gps.latitude, 1e-6);
                EXPECT_NEAR(blocks.gps.longitude, expected.gps.longitude, 1e-6);
                EXPECT_EQ(blocks.gps.valid, 1u);
                EXPECT_EQ(blocks.gps.speedUnit, expected.gps.speedUnit);
                EXPECT_EQ(std::memcmp(&blocks.sensor, &expected.sensor, offsetof(ZIDERO_SENSOR_INFO, reserved)), 0);
                EXPECT_EQ(std::memcmp(&blocks.extra, &expected.extra, offsetof(ZIDERO_EXTRA_INFO, reserved)), 0);
            }
        }
        ASSERT_EQ(AVPLAY_CloseFile(playback), 0);

        // The pictures, read back through a copy of the copy.
        int again = kUnset;
        ASSERT_EQ(OpenConvert(RecorderGroup({copy}), &again), 0);
        const std::string mp4 = folder + "copy/again.mp4";
        // The requested end lies far beyond the copy's 2 s, so the conversion ends with the
        // recording and includes every picture in it.
        ASSERT_EQ(ConvertAndWait(again, 0, 10000, mp4).back(), std::make_pair(1, 0));
        std::vector<int> expected;
        // 1000 ms / 40 ms = 25 is the first picture and 3000 / 40 = 75 is the first one left out,
        // which makes 50 pictures.
        for (int number = 25; number < 75; ++number) expected.push_back(number);
        EXPECT_EQ(DecodedNumbers(mp4), expected);
    }
}

// A recorder AVI through the module's AVI writer: frames keep their own
// times, information records their layout and units.
TEST_F(RecorderConvertTest, ARecorderAviCopyReopensWithItsPicturesAndRecords) {
    const std::string folder = testsupport::HomeRoot() + "/recavi/";
    testsupport::RemoveTree(folder);
    core::MakeFolders(folder + "copy/", 0700);
    avifixture::AviHeadSpec head;
    // Has the builder put position data into the source, which the comparison of records below
    // depends on.
    head.gps = true;
    const std::string source = folder + "H20160305-101500P1N110.avi";
    std::string error;
    ASSERT_TRUE(avifixture::StandardAviRecording(100, head).Write(source, &error)) << error;
    int handle = kUnset;
    ASSERT_EQ(OpenConvert(RecorderGroup({source}), &handle), 0);
    const std::string copy = folder + "copy/H20160305-101501P1N110.avi";
    // The range starts at 1000 ms, on picture 25, which is not a key frame; the copy must
    // therefore reach back to picture 20 at 800 ms.
    ASSERT_EQ(ConvertAndWait(handle, 1000, 3900, copy).back(), std::make_pair(1, 0));

    PlayOpenParam param{};
    ZIDERO_TERMINAL_INFO terminal{};
    ZIDERO_IO_NAME ioNames{};
    ASSERT_EQ(AVPLAY_CheckFile(copy.c_str(), nullptr, 0, 1, &param, &terminal, &ioNames), 0);
    EXPECT_STREQ(param.moduleName, "avsrc_multi.so");
    EXPECT_STREQ(terminal.texts[0], "DEV-A");

    // From the key frame at or before 1000 ms (every tenth picture is one);
    // the reader tells the copy's length in whole seconds.
    const auto fromSource = PlayedRecords(source, 800, 2400);
    // Both playbacks cover 2400 ms from the same picture: 800 ms in the source is 0 in the copy.
    // The lists can therefore be compared entry by entry.
    const auto fromCopy = PlayedRecords(copy, 0, 2400);
    ASSERT_EQ(fromCopy.size(), fromSource.size());
    // Two empty lists would have the same size and pass every check in the loop.
    ASSERT_FALSE(fromCopy.empty());
    for (size_t i = 0; i < fromCopy.size(); ++i) {
        SCOPED_TRACE(i);
        if (i > 0) {
            // The distances between records are compared, since the two recordings start at
            // different times.
            EXPECT_EQ(fromCopy[i].first - fromCopy[i - 1].first, fromSource[i].first - fromSource[i - 1].first);
        }
        const ExtInfoBlocks& got = fromCopy[i].second;
        const ExtInfoBlocks& want = fromSource[i].second;
        // Flags and speed unit must match exactly, showing that the writer kept the source's
        // layout and did not convert the values.
        EXPECT_EQ(got.flags, want.flags);
        EXPECT_NEAR(got.gps.latitude, want.gps.latitude, 1e-6);
        EXPECT_NEAR(got.gps.longitude, want.gps.longitude, 1e-6);
        EXPECT_EQ(got.gps.speedUnit, want.gps.speedUnit);
        EXPECT_EQ(std::memcmp(&got.sensor, &want.sensor, offsetof(ZIDERO_SENSOR_INFO, reserved)), 0);
        EXPECT_EQ(std::memcmp(&got.extra, &want.extra, offsetof(ZIDERO_EXTRA_INFO, reserved)), 0);
    }

    int again = kUnset;
    ASSERT_EQ(OpenConvert(RecorderGroup({copy}), &again), 0);
    const std::string mp4 = folder + "copy/again.mp4";
    ASSERT_EQ(ConvertAndWait(again, 0, 10000, mp4).back(), std::make_pair(1, 0));
    // The copy's copy stops at the length the reader tells (3 s).
    const std::vector<int> numbers = DecodedNumbers(mp4);
    // 3000 ms / 40 ms gives 75 intervals and so at least 76 pictures, counting the one at 0. The
    // exact number is left open.
    ASSERT_GE(numbers.size(), 76u);
    // The first picture is the key frame 20, and each one after it must be the next number, so a
    // gap or a repeat fails at its index.
    for (size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], 20 + static_cast<int>(i));
}

// Two recorder slots joined through the module's writer, into its ".264" and
// into its AVI: the pictures of both in order, as recorded, and the records
// of both.
TEST_F(RecorderConvertTest, CombinedSlotsGoIntoTheRecordersFilesWithTheirPicturesAndRecords) {
    const std::string folder = testsupport::HomeRoot() + "/rec_combined/";
    testsupport::RemoveTree(folder);
    // The parts have equal names, hence the separate folders. They also have equal contents and
    // start times, so the joined file's order in time must come from the order of this list.
    const std::vector<std::string> sources = {WriteRecorder264(folder + "a/", std::nullopt),
                                              WriteRecorder264(folder + "b/", std::nullopt)};
    core::MakeFolders(folder + "out/", 0700);
    ChannelReadBack expected;
    for (const std::string& source : sources) {
        // The expectation is read back from the parts through the engine, because the reader may
        // deliver a picture in another form than the builder was given.
        const ChannelReadBack part = ReadThroughEngine(source);
        expected.pictures.insert(expected.pictures.end(), part.pictures.begin(), part.pictures.end());
        expected.records.insert(expected.records.end(), part.records.begin(), part.records.end());
    }
    ASSERT_EQ(expected.pictures.size(), 2u * kRecorderPictures);
    // The product is formed before the division: 2 * 150 * 40 = 12000, and 12000 / 200 = 60
    // records. The check also keeps the comparison below from passing on empty lists.
    ASSERT_EQ(expected.records.size(), 2u * kRecorderPictures * kFrameIntervalMs / kRecorderInfoMs);

    // Only the extension differs between the two names, and it decides which of the module's
    // writers is used.
    for (const std::string name : {"H20160305-101500P1N110.264", "H20160305-101500P1N110.avi"}) {
        SCOPED_TRACE(name);
        const std::string output = folder + "out/" + name;
        ASSERT_EQ(CombineRecorderFiles(sources, output), std::make_pair(1, 0));
        const ChannelReadBack joined = ReadThroughEngine(output);
        ASSERT_EQ(joined.pictures.size(), expected.pictures.size());
        for (size_t i = 0; i < joined.pictures.size(); ++i) {
            // Equal bytes show that the pictures were copied over as they were and not encoded
            // again.
            ASSERT_EQ(joined.pictures[i].second, expected.pictures[i].second) << "picture " << i;
            if (i > 0) {
                // The second part follows one frame interval after the first.
                ASSERT_EQ(joined.pictures[i].first - joined.pictures[i - 1].first, uint64_t{kFrameIntervalMs} * 1000)
                    << "picture " << i;
            }
        }
        ExpectSameRecords(joined.records, expected.records);
    }
}

// Parts of different sizes are encoded again; the recorder file takes the
// new pictures with the records of both parts, in time order behind the
// encoder's delay.
TEST_F(RecorderConvertTest, CombinedSlotsEncodedAgainKeepTheirRecordsInTheRecordersFile) {
    const std::string folder = testsupport::HomeRoot() + "/rec_combined_encoded/";
    testsupport::RemoveTree(folder);
    mediastreams::H264Options small;
    // A picture size unlike that of the first part, which uses the default options. This is what
    // rules out copying the pictures and forces the encoder in.
    small.width = 176;
    small.height = 144;
    const std::vector<std::string> sources = {WriteRecorder264(folder + "a/", std::nullopt),
                                              WriteRecorder264(folder + "b/", std::nullopt, small)};
    core::MakeFolders(folder + "out/", 0700);
    const std::string output = folder + "out/H20160305-101500P1N110.264";
    // The switch is global to the process, so it has to be turned back before the next combination
    // and before any other test.
    zentho::SetLibx264MissingForTests(true);
    // An EXPECT, not an ASSERT: a fatal failure would return here and leave libx264 switched off
    // for the tests that follow.
    EXPECT_EQ(CombineRecorderFiles(sources, output).first, kUnset) << "MPEG-4 has no place in it";
    zentho::SetLibx264MissingForTests(false);
    // The refused attempt may leave neither the output nor its ".part" file, and the same output
    // name is used again right below.
    EXPECT_FALSE(Exists(output));
    EXPECT_FALSE(Exists(folder + "out/H20160305-101500P1N110.part.264"));
    // The same call with libx264 back in place must succeed, which shows that the missing encoder
    // was the reason for the refusal.
    ASSERT_EQ(CombineRecorderFiles(sources, output), std::make_pair(1, 0));

    const ChannelReadBack joined = ReadThroughEngine(output);
    // Encoding again must not lose pictures, not even those the encoder still holds back when the
    // input ends: 300 go in and 300 come out.
    ASSERT_EQ(joined.pictures.size(), 2u * kRecorderPictures);
    for (size_t i = 1; i < joined.pictures.size(); ++i)
        ASSERT_EQ(joined.pictures[i].first - joined.pictures[i - 1].first, uint64_t{kFrameIntervalMs} * 1000) << i;
    // The records are not encoded, so they must still match those of the parts, first all of part
    // one and then all of part two.
    std::vector<std::pair<uint64_t, ExtInfoBlocks>> expected = ReadThroughEngine(sources[0]).records;
    const auto second = ReadThroughEngine(sources[1]).records;
    expected.insert(expected.end(), second.begin(), second.end());
    ExpectSameRecords(joined.records, expected);

    int again = kUnset;
    ASSERT_EQ(OpenConvert(RecorderGroup({output}), &again), 0);
    const std::string mp4 = folder + "out/again.mp4";
    // The joined recording is 12 s long, so an end at 20000 ms takes in all of it.
    ASSERT_EQ(ConvertAndWait(again, 0, 20000, mp4).back(), std::make_pair(1, 0));
    std::vector<int> numbers;
    // The encoded bytes differ from the sources', so the pictures are recognised by the number
    // drawn in each: 0 to 149 for the first part, then 0 to 149 again for the second.
    for (int part = 0; part < 2; ++part)
        for (int number = 0; number < kRecorderPictures; ++number) numbers.push_back(number);
    EXPECT_EQ(DecodedNumbers(mp4), numbers);
}

TEST_F(RecorderConvertTest, ComposedPicturesGoIntoTheRecordersFormatOnlyAsH264) {
    const std::string folder = testsupport::HomeRoot() + "/rec264_composed/";
    testsupport::RemoveTree(folder);
    const std::string source = WriteRecorder264(folder, std::nullopt);
    // One file in two positions is enough to make the conversion compose its pictures, and
    // composed pictures have to be encoded.
    const PlaybackGroup two = RecorderGroup({source, source});
    const std::string copy = folder + "H20160305-101501P2N110.264";
    int handle = kUnset;
    ASSERT_EQ(OpenConvert(two, &handle), 0);

    zentho::SetLibx264MissingForTests(true);
    // The refusal comes from the start call itself, so there is nothing to wait for, and the
    // handle stays usable: the next conversion runs on it.
    EXPECT_EQ(AVPLAY_StartConvert(handle, 1000, 2000, copy.c_str(), 0, 0), 1) << "MPEG-4 has no place in it";
    // Turned back on before the checks that follow; the conversion below needs libx264.
    zentho::SetLibx264MissingForTests(false);
    EXPECT_FALSE(Exists(copy));
    EXPECT_FALSE(Exists(folder + "H20160305-101501P2N110.part.264"));

    ASSERT_EQ(ConvertAndWait(handle, 1000, 2000, copy).back(), std::make_pair(1, 0));
    int again = kUnset;
    ASSERT_EQ(OpenConvert(RecorderGroup({copy}), &again), 0);
    const std::string mp4 = folder + "again.mp4";
    ASSERT_EQ(ConvertAndWait(again, 0, 10000, mp4).back(), std::make_pair(1, 0));
    // The size is read from the mp4 made out of the copy. ffprobe prints one "name=value" line per
    // entry, width first.
    EXPECT_EQ(testsupport::RunTool({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                    "stream=width,height", "-of", "default=nw=1", mp4})
                  .out,
              "width=704\nheight=576\n");
    // One second at 40 ms a picture. The count alone is compared here, not the numbers in the
    // composed pictures.
    EXPECT_EQ(DecodedNumbers(mp4).size(), 25u);

    // A stop closes the module's writer and leaves nothing.
    const std::string stopped = folder + "H20160305-101500P3N110.264";
    // The range is the whole 6 s source, to make it likely that the conversion is still running
    // when the stop arrives.
    ASSERT_EQ(AVPLAY_StartConvert(handle, 0, 6000, stopped.c_str(), 0, 0), 0);
    // The files are looked for straight after this call, so the stop must not return before the
    // writer is closed and its partial file removed.
    ASSERT_EQ(AVPLAY_StopConvert(handle), 0);
    EXPECT_FALSE(Exists(stopped));
    EXPECT_FALSE(Exists(folder + "H20160305-101500P3N110.part.264"));

    // The test module writes no ".264".
    int test = kUnset;
    // This handle reads the fixture's own group through another module, so the refusal below
    // depends on the source's module and not on the output name alone.
    ASSERT_EQ(OpenConvert(FirstPositions(Group(), 1), &test), 0);
    const std::string refused = OutputFolder() + "test.264";
    // Refused at the start with status 1, and without creating even the ".part" file.
    EXPECT_EQ(AVPLAY_StartConvert(test, 0, 1000, refused.c_str(), 0, 0), 1);
    EXPECT_FALSE(Exists(refused));
    EXPECT_FALSE(Exists(OutputFolder() + "test.part.264"));
}

}  // namespace
}  // namespace playbacktest
