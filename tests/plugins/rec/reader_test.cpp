// Reading a record file through the module's exports: file information,
// wave format, terminal texts and input names, every frame, seeks and
// key-frame steps, and the damaged files the reader survives.
#include <cstring>

#include <gtest/gtest.h>

#include "media_source/ext_info.h"
#include "tests/plugins/rec/rec_test_support.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/test_time.h"

namespace rectest {
namespace {

using recfixture::RecordFileBuilder;
using recfixture::RecordFileSpec;
using recfixture::RecordName;

// Written on the first call and shared by the tests that open the standard file, which only read
// it. FreshFolder deletes what it finds, so another call with "reader" would take this file away
// while the cached path still names it.
const std::string& StandardFile() {
    static const std::string path = Write(FreshFolder("reader"), RecordName('H', 14, 5, 9, 3, 1, 'B'));
    return path;
}

TEST(ReaderTest, FileInformationIsTheFilesLengthAndStartUnderAnyZone) {
    // The file is opened anew inside the loop, so the start time is worked out while the zone in
    // question is set. "CST-8" is POSIX notation for eight hours ahead of UTC; a reader that went
    // through local time would shift the start or the PTS under one of the two zones.
    for (const char* zone : {"CST-8", testsupport::kSummerTimeZone}) {
        SCOPED_TRACE(zone);
        testsupport::ScopedTimeZone timeZone(zone);
        OpenedFile file(StandardFile());
        ASSERT_EQ(file.Result(), 0);
        const ZIDERO_FILE_INFO info = file.Info();
        EXPECT_EQ(testsupport::SystemTimeText(info.start),
                  testsupport::SystemTimeText(testsupport::MakeSystemTime(2016, 6, 23, 14, 5, 9)));
        // 50 pictures, 40 ms apart, make 2000 ms. The last picture starts at 1960 ms, so lastPts
        // below is the start plus the whole duration and not the PTS of the last picture.
        EXPECT_EQ(info.durationMs, 2000u);
        // The text's time is counted as if it were UTC: 16975 days of 86400 s plus 50709 s for
        // 14:05:09 give 1466690709 s.
        EXPECT_EQ(uint64_t{info.firstPts}, kStandardStartUs);
        EXPECT_EQ(uint64_t{info.lastPts}, kStandardStartUs + 2000000);
        EXPECT_EQ(info.alarmFlag, 1u);
        EXPECT_EQ(info.recordType, 11u);
    }
}

TEST(ReaderTest, WaveFormatTerminalTextsAndInputNamesAreHandedOut) {
    RecordFileSpec spec;
    spec.audioRate = 16000;
    OpenedFile file(Write(FreshFolder("reader_texts"), RecordName('M', 1, 2, 3, 1), RecordFileBuilder(spec)));
    ASSERT_EQ(file.Result(), 0);
    ZIDERO_WAVE_FORMAT format{};
    int frameBytes = 0, audioType = 0, audioExtra = 0;
    EXPECT_EQ(Module().ZIDERO_FEGetWaveFormat(file.Handle(), &format, &frameBytes, &audioType, &audioExtra), 0);
    EXPECT_EQ(audioType, ZIDERO_AUDIO_TYPE_G726);
    EXPECT_EQ(format.channels, 1);
    EXPECT_EQ(format.samplesPerSec, 16000u);
    EXPECT_EQ(format.bitsPerSample, 16);
    EXPECT_EQ(format.blockAlign, 2);
    // 1280 bytes are 640 samples of 2 bytes, which is 40 ms at 16000 samples per second. The size
    // therefore follows the rate set in the spec above.
    EXPECT_EQ(frameBytes, 1280);
    EXPECT_EQ(audioExtra, 1);

    // Both are filled, yet reported as absent, as the family always did.
    ZIDERO_TERMINAL_INFO terminal{};
    EXPECT_EQ(Module().ZIDERO_FEGetTerminalInfo(file.Handle(), &terminal), 1);
    EXPECT_STREQ(terminal.texts[0], "UNIT-0042");
    EXPECT_STREQ(terminal.texts[1], "PLATE-48");
    EXPECT_STREQ(terminal.texts[2], "DRIVER-16");
    EXPECT_STREQ(terminal.texts[3], "ROUTE-32");
    EXPECT_STREQ(terminal.text5, "Z9");
    ZIDERO_IO_NAME names{};
    EXPECT_EQ(Module().ZIDERO_FEGetIOName(file.Handle(), &names), 1);
    ASSERT_EQ(names.count, 8u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(std::string(names.names[i]), "IO_" + std::to_string(i + 1));
}

// Walks the frames in file order with one running index, so a missing, extra or swapped frame
// throws off the comparisons after it. The total of 152 is 50 pictures, two audio frames after
// each picture, and an information frame for pictures 0 and 25.
TEST(ReaderTest, EveryFrameComesWithItsTypePtsAndBytes) {
    const RecordFileBuilder builder;
    OpenedFile file(StandardFile());
    const std::vector<FrameCopy> frames = file.ReadAll();
    ASSERT_EQ(frames.size(), 152u);
    size_t at = 0;
    for (int picture = 0; picture < 50; ++picture) {
        const FrameCopy video = PictureFrame(builder, picture);
        EXPECT_EQ(frames[at++], video) << picture;
        // Both audio frames carry the PTS of the picture they follow, so a PTS does not identify a
        // frame by itself.
        for (int audio = 0; audio < 2; ++audio) {
            EXPECT_EQ(frames[at].type, ZIDERO_FRAME_AUDIO);
            EXPECT_EQ(frames[at].pts, video.pts);
            EXPECT_EQ(frames[at++].bytes.size(), 104u);
        }
        // Information frames come once in 25 pictures, after the audio of that picture. Skipping
        // the rest here keeps the index on the next picture's video frame.
        if (picture % 25 != 0) continue;
        const FrameCopy& info = frames[at++];
        EXPECT_EQ(info.type, ZIDERO_FRAME_INFO);
        EXPECT_EQ(info.pts, video.pts);
        ExtInfoBlocks blocks;
        ASSERT_TRUE(FindExtInfoBlocks(info.bytes.data(), info.bytes.size(), blocks));
        EXPECT_EQ(info.bytes.size(), 100u);
        EXPECT_EQ(blocks.flags, ZIDERO_EXT_GPS | ZIDERO_EXT_SENSOR | ZIDERO_EXT_EXTRA);
        // The integer division comes first: picture 25 gives 1, hence 22.501, and picture 0 gives
        // 22.5. The sensor and extra values below count up by one in the same way.
        EXPECT_NEAR(blocks.gps.latitude, 22.5 + picture / 25 * 0.001, 2e-7);
        EXPECT_EQ(blocks.sensor.sensorX, 100 + picture / 25);
        EXPECT_EQ(blocks.extra.valueA, 500 + picture / 25);
    }
    // The end is asked for twice because it has to last: a read past it gives -2 again and does
    // not wrap round or turn into another error.
    EXPECT_EQ(file.Next().result, -2);
    EXPECT_EQ(file.Next().result, -2);
}

struct SeekCase {
    const char* name;
    int readBefore;  // frames read before the seek
    // Signed, so that a case can aim before the start.
    int64_t offsetUs;  // from the start
    int picture;     // of the next read
};

TEST(ReaderTest, SeekLandsOnTheKeyFrameAtOrBeforeTheTimeWithinTheFile) {
    const RecordFileBuilder builder;
    // Key frames are 10 pictures or 400 ms apart. 1000000 lies between picture 20 at 800000 and
    // picture 30 at 1200000, so the earlier one is taken. Times outside the file are no error:
    // they are held to the first key frame or to the last, picture 40 at 1600000.
    const SeekCase cases[] = {
        {"before the start, nothing read", 0, -5000000, 0},
        {"on a key frame, nothing read", 0, 400000, 10},
        {"between key frames, nothing read", 0, 1000000, 20},
        {"past the end, nothing read", 0, 10000000, 40},
        {"before the start after reading", 100, -1, 0},
        {"on a key frame after reading", 100, 1200000, 30},
        {"past the end after reading", 20, 2000001, 40},
    };
    for (const SeekCase& test : cases) {
        SCOPED_TRACE(test.name);
        OpenedFile file(StandardFile());
        // Moves the reader away from the start, so that the seek has to leave a real position.
        // Picture 0 takes four reads and a plain picture three, so 20 reads end in picture 6 and
        // 100 in picture 32; the seek to picture 30 thus goes backwards.
        for (int i = 0; i < test.readBefore; ++i) file.Next();
        // The sum is unsigned, so a negative offset is converted and wraps round to the right
        // value: -1 gives one microsecond before the start.
        EXPECT_EQ(Module().ZIDERO_FESeekIFrame(file.Handle(), kStandardStartUs + test.offsetUs), 0);
        EXPECT_EQ(file.Next(), PictureFrame(builder, test.picture));
    }
}

TEST(ReaderTest, BackwardStepGoesEarlierAndForwardLaterAndSeekBeginRestarts) {
    const RecordFileBuilder builder;
    OpenedFile file(StandardFile());
    // The steps below depend on one another, as each starts from the key frame read last. After
    // picture 20 has been read, a backward step gives 10 and not 20 again, and a forward step from
    // there returns to 20.
    ASSERT_EQ(Module().ZIDERO_FESeekIFrame(file.Handle(), kStandardStartUs + 800000), 0);
    EXPECT_EQ(file.Next(), PictureFrame(builder, 20));
    EXPECT_EQ(file.Next(Module().ZIDERO_FEBackwardIFrame), PictureFrame(builder, 10));
    EXPECT_EQ(file.Next(Module().ZIDERO_FEForwardIFrame), PictureFrame(builder, 20));
    EXPECT_EQ(file.Next(Module().ZIDERO_FEForwardIFrame), PictureFrame(builder, 30));
    EXPECT_EQ(Module().ZIDERO_FESeekBegin(file.Handle()), 0);
    EXPECT_EQ(file.Next(), PictureFrame(builder, 0));
    // With no key frame before picture 0 the step returns 1, which differs from the -2 that a
    // plain read gives at the end.
    EXPECT_EQ(file.Next(Module().ZIDERO_FEBackwardIFrame).result, 1);
}

TEST(ReaderTest, AFrameLargerThanTheBufferComesWhole) {
    RecordFileSpec spec;
    spec.pictures = 10;
    RecordFileBuilder builder(spec);
    std::vector<uint8_t> large(600000);
    // The product repeats every 256 bytes, and the second term moves each block of 256 on by one.
    // A chunk that was copied twice or dropped would therefore show up in the comparison.
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<uint8_t>(i * 7 + i / 256);
    // Added after the builder's own frames at the time of the last picture, number 9 of 10, which
    // makes it the last frame that ReadAll returns.
    builder.Asf().Audio(builder.PictureTimeMs(9), large);
    OpenedFile file(Write(FreshFolder("large"), RecordName('H', 1, 0, 0, 1), builder));
    const std::vector<FrameCopy> frames = file.ReadAll();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back().bytes, large);
    EXPECT_EQ(frames.back().type, ZIDERO_FRAME_AUDIO);
}

TEST(ReaderTest, AFileWithoutAStartTimeCountsPtsFromItsFirstFrame) {
    const RecordFileBuilder standard;
    struct Case {
        const char* name;
        std::optional<std::string> text;
        size_t length;
    };
    // The first three cases spoil the start text, by absence, by values out of range and by a form
    // that is no date. The last keeps a good text but sets the length to 60 in place of 100, and
    // the start is then not taken either.
    const Case cases[] = {
        {"no text", std::nullopt, 100},
        {"lying text", "2016-13-45 99:99:99", 100},
        {"not a date", "--", 100},
        {"no terminal block", "2016-06-23 14:05:09", 60},
    };
    int index = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        RecordFileSpec spec;
        spec.terminal.startText = test.text;
        spec.terminal.length = test.length;
        OpenedFile file(Write(FreshFolder("no_start" + std::to_string(index++)), RecordName('H', 9, 8, 7, 1),
                              RecordFileBuilder(spec)));
        ASSERT_EQ(file.Result(), 0);
        const ZIDERO_FILE_INFO info = file.Info();
        // Without a start the file still opens. The year is left at 0, which tells a caller that
        // the time is unknown, and the PTS run from 0 to the duration.
        EXPECT_EQ(info.start.wYear, 0);
        EXPECT_EQ(uint64_t{info.firstPts}, 0u);
        EXPECT_EQ(uint64_t{info.lastPts}, 2000000u);
        EXPECT_EQ(file.Next(), PictureFrame(standard, 0, 0));
        // Seek times are on the same scale as the PTS handed out, so here 400000 without any start
        // added is picture 10.
        EXPECT_EQ(Module().ZIDERO_FESeekIFrame(file.Handle(), 400000), 0);
        EXPECT_EQ(file.Next(), PictureFrame(standard, 10, 0));
    }
}

TEST(ReaderTest, ShortInformationFramesGiveAnEmptyRecord) {
    const std::vector<uint8_t> flagged = recfixture::EncodeFlaggedInfo({});
    const std::vector<uint8_t> fixed = recfixture::EncodeFixedInfo({});
    RecordFileSpec spec;
    spec.pictures = 2;
    // Turns off the builder's own information frames, so the three added below are the only ones
    // in the file.
    spec.info = false;
    RecordFileBuilder builder(spec);
    // Three ways of being too short: a flagged record without its last byte, the first 47 bytes of
    // a fixed one, and a single byte with nothing behind it.
    builder.Asf().RawInfo(0, std::vector<uint8_t>(flagged.begin(), flagged.end() - 1));
    builder.Asf().RawInfo(0, std::vector<uint8_t>(fixed.begin(), fixed.begin() + 47));
    builder.Asf().RawInfo(0, std::vector<uint8_t>{0x08});
    OpenedFile file(Write(FreshFolder("short_info"), RecordName('F', 1, 0, 0, 1, 0, '0', ".ASF"), builder));
    ASSERT_EQ(file.Result(), 0);
    int empty = 0;
    for (const FrameCopy& frame : file.ReadAll()) {
        if (frame.type != ZIDERO_FRAME_INFO) continue;
        // A record that is cut short is neither dropped nor an error. It comes as four zero bytes,
        // and reading goes on to the next frame.
        EXPECT_EQ(frame.bytes, std::vector<uint8_t>(4, 0));
        ++empty;
    }
    // Guards the loop above, which would pass without a single check if no information frame came
    // at all.
    EXPECT_EQ(empty, 3);
}

TEST(ReaderTest, FilesThatAreNoRecordFilesDoNotOpen) {
    RecordFileSpec audioFirst;
    audioFirst.audioFirst = true;
    const std::string folder = FreshFolder("refused");
    // The first file exists but starts with audio; the second path is only named and never
    // written. Both have a valid record name, so the name cannot be what refuses them.
    const std::string paths[] = {Write(folder, RecordName('H', 1, 0, 0, 1), RecordFileBuilder(audioFirst)),
                                 folder + RecordName('H', 2, 0, 0, 1)};
    for (const std::string& path : paths) {
        // A marker that is never dereferenced. It shows that a failed open leaves the caller's
        // handle as it was, on which OpenedFile relies: its handle stays null and its destructor
        // closes nothing.
        void* handle = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(Module().ZIDERO_FEOpenFile(path.c_str(), 0, nullptr, 0, 0, &handle), 1) << path;
        EXPECT_EQ(handle, reinterpret_cast<void*>(0x1));
    }
    EXPECT_EQ(Module().ZIDERO_FECloseFile(nullptr), 1);
}

}  // namespace
}  // namespace rectest
