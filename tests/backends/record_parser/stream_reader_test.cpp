// The reader's control commands on the standard file, as one table: where
// the reader stands before the command, the command, its result and the
// frame the next read gives.
#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include "backends/record_parser/h264_stream_rder.h"
#include "tests/backends/record_parser/recolt_test_files.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"

namespace recolttest {
namespace {

// Reads up to and including the video frame of `picture`.
void ReadThroughPicture(CH264Stream_Rder& reader, int picture) {
    const FrameRead wanted = Picture(picture);
    // The bound turns a picture that never comes into a failure instead of an endless loop. The
    // standard file holds 50 * 3 + 2 = 152 frames, as the end-of-file test counts them, so 400
    // reads cover it from any position.
    for (int i = 0; i < 400; ++i)
        if (ReadOne(reader) == wanted) return;
    // FAIL leaves only this helper. The calling test goes on after it, so a missing picture is
    // usually followed by further failures of the same case.
    FAIL() << "picture " << picture << " never came";
}

struct CommandCase {
    const char* name;
    int readThrough;  // -1: nothing read yet
    // A plain number rather than one of the reader's constants, so that the table can also hold
    // values the reader does not know, such as 10 and -1.
    int command;
    std::optional<int64_t> argument;  // none: a null argument
    int result;
    // The next read: a picture, or -1 for "what the reader would have read
    // anyway" (the audio frame after the picture read through).
    int nextPicture;
};

TEST(StreamReaderTest, CommandsMoveOrRefuseAsTheirTableSays) {
    constexpr int kUnchanged = -1;
    // Successful moves land on key frames, which are every tenth picture here: one second ahead of
    // picture 0 gives 20, and one second back from 35 gives 10. The two kinds of move treat the
    // end differently. A relative step that reaches it is refused (2 s ahead of picture 0), while
    // an absolute position there is accepted and gives the last key frame, 40. One unit further,
    // second 13 or time 12001, is refused.
    const CommandCase cases[] = {
        {"start after reading", 30, 4, 0, 0, 0},
        {"back from a key frame just read", 20, 0, std::nullopt, 0, 10},
        {"back from between key frames", 25, 0, std::nullopt, 0, 20},
        {"forward from a key frame just read", 20, 1, std::nullopt, 0, 30},
        {"ahead 1 s", 0, 2, 1, 0, 20},
        {"ahead to exactly the end", 0, 2, 2, -1, kUnchanged},
        {"back 1 s", 35, 3, 1, 0, 10},
        {"back to exactly the first time", 25, 3, 1, -1, kUnchanged},
        {"to second 0", 30, 5, 0, 0, 0},
        {"to exactly the end in seconds", 0, 5, 12, 0, 40},
        {"to a second past the end", 0, 5, 13, -1, kUnchanged},
        {"to a negative second", 0, 5, -1, -1, kUnchanged},
        {"to a time between key frames", 0, 6, 10800, 0, 20},
        {"to exactly the end time", 0, 6, 12000, 0, 40},
        {"to time 0", 0, 6, 0, -1, kUnchanged},
        {"to a time past the end", 0, 6, 12001, -1, kUnchanged},
        {"unknown command 10", 0, 10, 0, -1, kUnchanged},
        {"unknown command -1", 0, -1, 0, -1, kUnchanged},
        {"ahead without argument", 0, 2, std::nullopt, -1, kUnchanged},
        {"back without argument", 35, 3, std::nullopt, -1, kUnchanged},
        {"seconds without argument", 0, 5, std::nullopt, -1, kUnchanged},
        {"time without argument", 0, 6, std::nullopt, -1, kUnchanged},
    };
    for (const CommandCase& test : cases) {
        SCOPED_TRACE(test.name);
        // A new reader for each row keeps the position left by one command from deciding the next
        // row's result.
        CH264Stream_Rder reader;
        ASSERT_EQ(reader.Open(StandardFile().c_str()), 0);
        if (test.readThrough >= 0) ReadThroughPicture(reader, test.readThrough);
        // Command 6 is handed a 64-bit time and the other commands an int, so both forms are
        // prepared. The negative argument belongs to command 5 and therefore travels through the
        // int.
        int seconds = static_cast<int>(test.argument.value_or(0));
        uint64_t timeMs = static_cast<uint64_t>(test.argument.value_or(0));
        // The cast to void* gives the inner choice a common type, since uint64_t* and int* have
        // none. A row without an argument passes null, which the steps and seeks that need a value
        // must refuse.
        void* argument = !test.argument ? nullptr : test.command == 6 ? static_cast<void*>(&timeMs) : &seconds;
        EXPECT_EQ(reader.Control(test.command, argument), test.result);
        // The read is made after refused commands too, because a return value of -1 alone would
        // not show that the position stayed where it was.
        const FrameRead next = ReadOne(reader);
        if (test.nextPicture == kUnchanged) {
            // The audio frame that follows a picture carries the picture's own time, so type and
            // time together identify the place in the file.
            const FrameRead picture = Picture(test.readThrough);
            EXPECT_EQ(next.type, QAN_RP_FRAME_AUDIO);
            EXPECT_EQ(next.timeMs, picture.timeMs);
        } else {
            EXPECT_EQ(next, Picture(test.nextPicture));
        }
    }
}

// Open has to look at the first frame to refuse a file that starts otherwise. This makes sure that
// the look does not use the frame up.
TEST(StreamReaderTest, FirstReadGivesTheKeyFrameTheOpenChecked) {
    CH264Stream_Rder reader;
    ASSERT_EQ(reader.Open(StandardFile().c_str()), 0);
    EXPECT_EQ(ReadOne(reader), Picture(0));
    EXPECT_EQ(ReadOne(reader).type, QAN_RP_FRAME_AUDIO);
    EXPECT_EQ(ReadOne(reader).type, QAN_RP_FRAME_AUDIO);
    EXPECT_EQ(ReadOne(reader).type, QAN_RP_FRAME_OTHER);
    EXPECT_EQ(ReadOne(reader), Picture(1));
}

TEST(StreamReaderTest, KeyFramesOnlyModeSkipsEverythingElseUntilTheEnd) {
    CH264Stream_Rder reader;
    ASSERT_EQ(reader.Open(StandardFile().c_str()), 0);
    EXPECT_EQ(reader.Control(CH264Stream_Rder::kReadKeyFramesOnly, nullptr), 0);
    for (const int picture : {0, 10, 20, 30, 40}) EXPECT_EQ(ReadOne(reader), Picture(picture));
    // Pictures 41 to 49 still follow key frame 40, but none of them is a key frame, so this read
    // runs through them to the end.
    EXPECT_EQ(ReadOne(reader).result, -2);
    // The seek comes first because the reader stands at the end; without it the read-all mode
    // would have nothing left to show.
    EXPECT_EQ(reader.Control(CH264Stream_Rder::kSeekStart, nullptr), 0);
    EXPECT_EQ(reader.Control(CH264Stream_Rder::kReadAll, nullptr), 0);
    ReadOne(reader);
    EXPECT_EQ(ReadOne(reader).type, QAN_RP_FRAME_AUDIO);
}

TEST(StreamReaderTest, EndOfFileGivesMinusTwoAgainAndAgain) {
    CH264Stream_Rder reader;
    ASSERT_EQ(reader.Open(StandardFile().c_str()), 0);
    int frames = 0;
    while (ReadOne(reader).result == 0) ++frames;
    // 152 frames, counting video, audio and other frames alike.
    EXPECT_EQ(frames, 50 * 3 + 2);
    EXPECT_EQ(ReadOne(reader).result, -2);
    EXPECT_EQ(reader.Control(CH264Stream_Rder::kSeekEnd, nullptr), 0);
    EXPECT_EQ(ReadOne(reader).result, -2);
    // From the end, a step back finds the last key frame and makes the reader usable again after
    // its end result.
    EXPECT_EQ(reader.Control(CH264Stream_Rder::kStepBackward, nullptr), 0);
    EXPECT_EQ(ReadOne(reader), Picture(40));
}

TEST(StreamReaderTest, AClosedReaderRefusesEverything) {
    CH264Stream_Rder reader;
    ASSERT_EQ(reader.Open(StandardFile().c_str()), 0);
    // A second Open without a Close in between is refused and leaves the reader open, as the
    // successful Close shows.
    EXPECT_EQ(reader.Open(StandardFile().c_str()), -1);
    EXPECT_EQ(reader.Close(), 0);
    int seconds = 0;
    // The argument is a valid pointer, so a refusal comes from the closed reader and not from a
    // missing argument. The range takes in the unknown commands at both ends.
    for (int command = -1; command <= 10; ++command) EXPECT_EQ(reader.Control(command, &seconds), -1) << command;
    EXPECT_EQ(ReadOne(reader).result, -1);
    // A closed reader can be opened again and starts from the first picture.
    EXPECT_EQ(reader.Open(StandardFile().c_str()), 0);
    EXPECT_EQ(ReadOne(reader), Picture(0));
}

TEST(StreamReaderTest, OpenRefusesFilesThatDoNotStartWithAVideoKeyFrame) {
    recfixture::RecordFileSpec audioFirst;
    audioFirst.audioFirst = true;
    recfixture::RecordFileSpec notKey;
    notKey.firstNotKey = true;
    // The file exists and has content, so it tests the format check, unlike the missing path
    // further down.
    testsupport::WriteFile(testsupport::HomeRoot() + "/not_asf.264", std::string(4096, 'x'));
    const std::string paths[] = {WriteRecordFile("audio_first.264", audioFirst),
                                 WriteRecordFile("not_key.264", notKey), testsupport::HomeRoot() + "/not_asf.264",
                                 testsupport::HomeRoot() + "/missing.264"};
    for (const std::string& path : paths) {
        CH264Stream_Rder reader;
        EXPECT_EQ(reader.Open(path.c_str()), -1) << path;
        // A failed Open leaves the reader behaving like a closed one: -1, not the -2 of a file's
        // end.
        EXPECT_EQ(ReadOne(reader).result, -1);
        QAN_RP_FILE_INFO info{};
        char terminal[QAN_RP_TERMINAL_SIZE];
        // The static query works without a reader object and must refuse the same files as Open
        // does.
        EXPECT_EQ(CH264Stream_Rder::ReadFileInfoOf(path.c_str(), &info, terminal), -1) << path;
    }
}

}  // namespace
}  // namespace recolttest
