// Conversion of one time slot through the C interface: the file written
// (probed by ffprobe, its pictures decoded back to their numbers), progress
// and end callbacks, cancels, and the outputs refused.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/fixtures/media_streams/tone_audio.h"
#include "tests/outside/zentho_playback/convert_fixture.h"
#include "tests/support/test_home.h"
#include "tests/support/tool_run.h"

namespace playbacktest {
namespace {

// Covers what the open hands back: the sizes on success, the status on refusal, and an untouched
// handle when it refuses.
TEST_F(ConvertTest, OpenFillsEachChannelsSizeAndRefusesWhatDoesNotOpen) {
    GroupOptions small;
    small.smallPosition = 1;
    int widths[16];
    int heights[16];
    // Filled with kUnset first, so that an entry the open fails to write shows up in the
    // comparison.
    std::fill(widths, widths + 16, kUnset);
    std::fill(heights, heights + 16, kUnset);
    int handle = kUnset;
    ASSERT_EQ(OpenConvert(CachedGroup(small), &handle, {}, widths, heights), 0);
    EXPECT_GT(handle, 0);
    // Four sizes are named and the other twelve are zero, so the open must also write zeros for
    // the positions without a channel. Position 1 is the small one, at half the width and height.
    const int expectedWidths[16] = {352, 176, 352, 352};
    const int expectedHeights[16] = {288, 144, 288, 288};
    EXPECT_TRUE(std::equal(widths, widths + 16, expectedWidths));
    EXPECT_TRUE(std::equal(heights, heights + 16, expectedHeights));

    GroupOptions protect;
    protect.protectLast = true;
    // A copy of the group with one bad path of four: a single missing channel is enough to refuse
    // the whole open.
    PlaybackGroup missing = Group();
    std::strcpy(missing.paths[2], (testsupport::HomeRoot() + "/missing/T20160307-120000-02N.tst").c_str());
    struct Case {
        const char* what;
        const PlaybackGroup& group;
        std::vector<std::string> keys;
        int status;
    };
    // Status 2 stands for a protected channel without its right key, status 1 for a channel that
    // cannot be opened. Protecting the last channel alone already refuses the group.
    const Case cases[] = {
        {"protected, no keys", CachedGroup(protect), {}, 2},
        {"protected, a wrong key", CachedGroup(protect), {"public"}, 2},
        {"protected, the key", CachedGroup(protect), {kGroupKey}, 0},
        {"a missing channel", missing, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int opened = kUnset;
        ASSERT_EQ(OpenConvert(c.group, &opened, c.keys), c.status);
        if (c.status != 0) {
            // The handle must keep its old value on refusal, so a caller cannot mistake it for an
            // opened one.
            EXPECT_EQ(opened, kUnset);
        }
    }
}

TEST_F(ConvertTest, CopiesOneChannelIntoFilesStandardToolsRead) {
    for (const char* extension : {".mp4", ".avi"}) {
        SCOPED_TRACE(extension);
        Calls calls;
        const int handle = OpenOneChannel(calls);
        ASSERT_EQ(AVPLAY_SetConvertToolTip(handle, "Route 7, morning"), 0);
        ASSERT_EQ(AVPLAY_SetConvertUserName(handle, "inspector"), 0);
        const std::string output = OutputFolder() + "copy" + extension;
        // Asked for in the MP4 round alone, so the two rounds show both the written and the
        // omitted description.
        const bool describe = std::string(extension) == ".mp4";
        const std::string description = OutputFolder() + "copy.txt";
        // Both rounds share this name; left in place, the MP4 round's description would look as if
        // the AVI round had written it.
        unlink(description.c_str());
        ASSERT_EQ(AVPLAY_StartConvert(handle, 2000, 6000, output.c_str(), 0, describe ? 1 : 0), 0);
        ASSERT_TRUE(calls.WaitFor());
        // Returns once the job is done, so the list read next is final.
        ASSERT_EQ(AVPLAY_StopConvert(handle), 0);

        const std::vector<std::pair<int, int>> seen = calls.Seen();
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), std::make_pair(1, 0));
        int last = -1;
        // Leaves out the last entry, which is the end call. The others are progress calls, whose
        // value is a time within the requested range.
        for (size_t i = 0; i + 1 < seen.size(); ++i) {
            EXPECT_EQ(seen[i].first, 0);
            EXPECT_GE(seen[i].second, 2000);
            EXPECT_LE(seen[i].second, 6000);
            // The first progress call has no predecessor to measure its distance from.
            if (i > 0) {
                EXPECT_GE(seen[i].second - last, 200) << "progress closer than 200 ms";
            }
            last = seen[i].second;
        }
        EXPECT_LE(seen.size(), 110u);

        const testsupport::ToolOutput errors = testsupport::RunTool({"ffprobe", "-v", "error", output});
        EXPECT_EQ(errors.exitCode, 0);
        EXPECT_EQ(errors.err, "");
        // The tool tip is expected as the comment tag and the user name as the artist tag, in both
        // containers.
        const testsupport::ToolOutput probe = testsupport::RunTool(
            {"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
             "stream=codec_name,width,height:format_tags=comment,artist", "-of", "default=nw=1", output});
        for (const char* line : {"codec_name=h264", "width=352", "height=288", "TAG:comment=Route 7, morning",
                                 "TAG:artist=inspector"})
            EXPECT_NE(probe.out.find(line), std::string::npos) << line << " in\n" << probe.out;

        // From the key frame at or before 2000 ms to the picture before 6000 ms.
        std::vector<int> expected;
        // A copy can only begin at a key frame, and these come every 25 pictures: 2000 ms is
        // picture 50 and 50 / 25 * 25 stays 50, while picture 60 would go back to 50. With 6000 ms
        // at picture 150, the numbers run from 50 to 149.
        for (int number = Group().FrameAt(0, 2000) / 25 * 25; number < Group().FrameAt(0, 6000); ++number)
            expected.push_back(number);
        EXPECT_EQ(DecodedNumbers(output), expected);
        // The job writes under a name with ".part" before the extension; none may be left after a
        // finished run.
        EXPECT_FALSE(Exists(OutputFolder() + "copy.part" + extension));
        EXPECT_EQ(Exists(description), describe);
        if (describe) {
            const std::string text = Bytes(description);
            const std::string lines[] = {"Source: " + std::string(Group().paths[0]) + ", channel 1\n",
                                         "User: inspector\n", "Comment: Route 7, morning\n"};
            for (const std::string& line : lines)
                EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
        }
    }
}

// MP4 takes the sound as AAC; AVI copies it as coded (G.726 without the
// recorders' block heads).
TEST_F(ConvertTest, SoundGoesIntoTheFileAndDecodesToTheSameTone) {
    GroupOptions sound;
    sound.withSound = true;
    struct Case {
        int position;
        const char* extension;
        const char* codec;  // "" for no sound track
    };
    // The positions differ in how their sound is coded: AVI shows A-law for 0 and G.726 for 1, and
    // MP4 turns both into AAC. Position 3 has no sound.
    const Case cases[] = {
        {0, ".mp4", "aac"}, {1, ".mp4", "aac"}, {3, ".mp4", ""},
        {0, ".avi", "pcm_alaw"}, {1, ".avi", "adpcm_g726"}, {3, ".avi", ""},
    };
    for (const Case& c : cases) {
        const SoundOfPosition expected = kSoundOf[static_cast<size_t>(c.position)];
        SCOPED_TRACE(std::to_string(c.position) + c.extension);
        Calls calls;
        int handle = kUnset;
        int widths[16]{};
        int heights[16]{};
        // OnePosition moves the channel to index 0, so each case converts a group of one whatever
        // position it came from.
        const PlaybackGroup one = OnePosition(CachedGroup(sound), c.position);
        ASSERT_EQ(AVPLAY_OpenConvert(&one.param, one.paths, one.channels, 1, 0, 0, nullptr, 0, widths, heights, 25,
                                     &handle),
                  0);
        ASSERT_EQ(AVPLAY_SetConvertCallBack(handle, &calls, &Calls::Callback), 0);
        const std::string output = OutputFolder() + "sound" + std::to_string(c.position) + c.extension;
        ASSERT_EQ(AVPLAY_StartConvert(handle, 2000, 6000, output.c_str(), 0, 0), 0);
        ASSERT_TRUE(calls.WaitFor());
        // Closed in each round, because this handle was opened past the fixture's list and `calls`
        // ends with the round.
        ASSERT_EQ(AVPLAY_CloseConvert(handle), 0);
        EXPECT_EQ(calls.Seen().back(), std::make_pair(1, 0));

        const testsupport::ToolOutput probe =
            testsupport::RunTool({"ffprobe", "-v", "error", "-select_streams", "a", "-show_entries",
                                  "stream=codec_name,sample_rate,channels", "-of", "default=nw=1", output});
        EXPECT_EQ(probe.err, "");
        // The decode below maps the sound track and ffmpeg would fail without one, so a silent
        // case ends here.
        if (std::string(c.codec).empty()) {
            EXPECT_EQ(probe.out, "") << "a silent channel gives no sound track";
            continue;
        }
        EXPECT_EQ(probe.out, "codec_name=" + std::string(c.codec) + "\nsample_rate=8000\nchannels=1\n");
        const testsupport::ToolOutput pcm = testsupport::RunTool(
            {"ffmpeg", "-v", "error", "-i", output, "-map", "0:a", "-f", "s16le", "-ac", "1", "-ar", "8000", "-"});
        ASSERT_EQ(pcm.exitCode, 0) << pcm.err;
        std::vector<int16_t> samples(pcm.out.size() / 2);
        std::memcpy(samples.data(), pcm.out.data(), samples.size() * 2);
        // Four seconds at 8000 Hz are 32000 samples; the tolerance of 0.3 s allows 2400 more or
        // fewer for the codec's padding and block edges.
        EXPECT_NEAR(static_cast<double>(samples.size()) / 8000, 4.0, 0.3);
        // The middle second, away from the encoder's start and end.
        ASSERT_GT(samples.size(), 24000u);
        // Reads 16000 samples from 8000 on, which is seconds 1 to 3 of the four. The 2% tolerance
        // would allow 20 Hz on a 1000 Hz tone.
        const mediastreams::ToneReading tone = mediastreams::ReadTone(samples.data() + 8000, 16000);
        EXPECT_NEAR(tone.frequencyHz, expected.toneHz, expected.toneHz * 0.02);
    }
}

TEST_F(ConvertTest, RangesAreCheckedAndClamped) {
    // Taken from the group itself, so the clamped case follows the recording's length.
    const int lastPicture = Group().FrameAt(0, Group().durationMs);
    struct Case {
        const char* what;
        int startMs, endMs;
        int status;
        int firstNumber, lastNumber;  // of the output
    };
    // At 40 ms a picture, 2000 ms is number 50 and 19000 ms is number 475. Both are multiples of
    // 25, hence key frames, so the copy starts exactly there and not earlier.
    const Case cases[] = {
        {"start = end converts the one picture there", 2000, 2000, 0, 50, 50},
        {"an end past the duration is clamped", 19000, 60000, 0, 475, lastPicture},
        {"start > end", 3000, 2000, 1, 0, 0},
        {"a negative start", -40, 2000, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Calls calls;
        const int handle = OpenOneChannel(calls);
        const std::string output = OutputFolder() + "range.mp4";
        unlink(output.c_str());
        ASSERT_EQ(AVPLAY_StartConvert(handle, c.startMs, c.endMs, output.c_str(), 0, 0), c.status);
        // A refused start launches no job, so no end call would come and waiting would run into
        // the timeout.
        if (c.status != 0) {
            EXPECT_FALSE(Exists(output));
            continue;
        }
        ASSERT_TRUE(calls.WaitFor());
        EXPECT_EQ(calls.Seen().back(), std::make_pair(1, 0));
        const std::vector<int> numbers = DecodedNumbers(output);
        ASSERT_FALSE(numbers.empty());
        EXPECT_EQ(numbers.front(), c.firstNumber);
        EXPECT_EQ(numbers.back(), c.lastNumber);
    }
}

// Copies a channel with a hole before picture 100 under three limits and measures the hole in the
// packet times.
TEST_F(ConvertTest, AGapLimitShortensLongerGapsAndShiftsWhatFollows) {
    GroupOptions hole;
    hole.count = 1;
    hole.holeBeforeFrame = 100;
    struct Case {
        int limitUs;
        int64_t gapMs;  // between pictures 99 and 100
    };
    // The limit is in microseconds: 300000 cuts the gap to 300 ms, 0 sets no limit, and 10000000,
    // or 10 s, is longer than the hole and so changes nothing.
    for (const Case c : {Case{300000, 300}, Case{0, kHoleMs + kFrameIntervalMs}, Case{10000000, kHoleMs + 40}}) {
        SCOPED_TRACE(c.limitUs);
        Calls calls;
        int handle = kUnset;
        ASSERT_EQ(OpenConvert(CachedGroup(hole), &handle), 0);
        ASSERT_EQ(AVPLAY_SetConvertCallBack(handle, &calls, &Calls::Callback), 0);
        const std::string output = OutputFolder() + "gap.mp4";
        unlink(output.c_str());
        // The end lies past the recording and is clamped, so all 500 pictures are copied.
        ASSERT_EQ(AVPLAY_StartConvert(handle, 0, 60000, output.c_str(), c.limitUs, 0), 0);
        ASSERT_TRUE(calls.WaitFor());
        const std::vector<int64_t> times = VideoPacketTimesMs(output);
        // Must stop the test on failure, because the lines below index up to 499.
        ASSERT_EQ(times.size(), 500u);
        EXPECT_EQ(times[0], 0);
        EXPECT_EQ(times[99], 99 * kFrameIntervalMs);
        // Picture 99 stands at 99 * 40 = 3960 ms; under the 300 ms limit picture 100 follows at
        // 4260 ms.
        EXPECT_EQ(times[100] - times[99], c.gapMs);
        // Later pictures keep their spacing, so the shortening moves them as a block.
        EXPECT_EQ(times[499] - times[100], 399 * kFrameIntervalMs);
    }
}

TEST_F(ConvertTest, OutputsThatCannotBeWrittenAreRefusedAndInputsStayAsTheyWere) {
    const PlaybackGroup group = FirstPositions(Group(), 1);
    const std::string input = group.paths[0];
    // Kept to compare at the end: a start that opened the output for writing before refusing it
    // would have emptied the recording.
    const std::string before = Bytes(input);
    const std::string symlinkPath = OutputFolder() + "linked.mp4";
    // A hard link has its own path and even another extension, so comparing names cannot reveal
    // that it is the input.
    const std::string hardLinkPath = OutputFolder() + "hard.avi";
    unlink(symlinkPath.c_str());
    unlink(hardLinkPath.c_str());
    ASSERT_EQ(symlink(input.c_str(), symlinkPath.c_str()), 0);
    ASSERT_EQ(link(input.c_str(), hardLinkPath.c_str()), 0);
    // Swaps the four characters of the recording's extension for ".mp4", to check later that no
    // output appeared beside the input under its own name.
    const std::string inputAsMp4 = input.substr(0, input.size() - 4) + ".mp4";

    Calls calls;
    const int handle = OpenOneChannel(calls);
    // The first three all lead to the input file, the fourth has no folder to go to and the fifth
    // has an extension that is not taken.
    for (const std::string& output :
         {input, symlinkPath, hardLinkPath, OutputFolder() + "no/such/folder.mp4", OutputFolder() + "copy.mkv"}) {
        SCOPED_TRACE(output);
        EXPECT_EQ(AVPLAY_StartConvert(handle, 0, 1000, output.c_str(), 0, 0), 1);
    }
    // 300 characters exceed the 255 that common Linux file systems allow in a name.
    const std::string tooLong = OutputFolder() + std::string(300, 'x') + ".mp4";
    EXPECT_EQ(AVPLAY_StartConvert(handle, 0, 1000, tooLong.c_str(), 0, 0), 1);
    EXPECT_EQ(Bytes(input), before);
    // A refusal is told by the return value alone; the callback hears nothing.
    EXPECT_TRUE(calls.Seen().empty());
    EXPECT_FALSE(Exists(inputAsMp4));

    // A handle of one kind is no handle of the other.
    const int playback = Open();
    const std::string output = OutputFolder() + "kind.mp4";
    EXPECT_EQ(AVPLAY_StartConvert(playback, 0, 1000, output.c_str(), 0, 0), 1);
    EXPECT_EQ(AVPLAY_StopConvert(playback), 1);
    // The same the other way round: a conversion handle is refused by the playback calls.
    EXPECT_EQ(AVPLAY_Play(handle), 1);
    EXPECT_EQ(AVPLAY_CloseFile(handle), 1);
    EXPECT_FALSE(Exists(output));
}

// A file-size limit makes the writes fail part-way: the end says so and no
// file is left. In a child process, whose limit goes with it.
TEST_F(ConvertTest, AFailedWriteEndsWithFailureAndLeavesNoFile) {
    // In this style the child starts the test program afresh and runs this test up to the death
    // check, instead of going on from a fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string output = OutputFolder() + "limited.mp4";
    const std::string temporary = OutputFolder() + "limited.part.mp4";
    auto child = [&] {
            Calls calls;
            const int handle = OpenOneChannel(calls);  // the group is written first
            // The signal's default action would kill the child at the limit; ignored, the write
            // returns an error that the conversion can report.
            signal(SIGXFSZ, SIG_IGN);
            // 64 KiB, less than the 19 s of video need, so the job gets going and fails on the
            // way.
            const rlimit limit{64 * 1024, 64 * 1024};
            setrlimit(RLIMIT_FSIZE, &limit);
            const bool ended = AVPLAY_StartConvert(handle, 0, 19000, output.c_str(), 0, 0) == 0 && calls.WaitFor();
            // Value 1 in the end call means failure. WaitFor has to succeed first, or the list
            // could be empty and have no last entry.
            const bool failed = ended && calls.Seen().back() == std::make_pair(1, 1);
            // Leaves at once without destructors or the fixture's clean-up, and packs all the
            // checks into the exit status, which is all the parent sees.
            _exit(failed && !Exists(output) && !Exists(temporary) ? 0 : 1);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

TEST_F(ConvertTest, AStopJoinsTheJobAndLeavesNoFile) {
    Calls calls;
    // Each progress call now takes 20 ms, which holds the job back long enough for the stop to
    // meet it running.
    calls.slow = true;
    const int handle = OpenOneChannel(calls);
    const std::string output = OutputFolder() + "cancelled.mp4";
    ASSERT_EQ(AVPLAY_StartConvert(handle, 0, 19000, output.c_str(), 0, 0), 0);
    EXPECT_EQ(AVPLAY_StartConvert(handle, 0, 19000, output.c_str(), 0, 0), 1) << "a start while running";
    // Waits for the first call of any kind, so the stop hits a job that is really under way.
    ASSERT_TRUE(calls.WaitFor(true));
    ASSERT_EQ(AVPLAY_StopConvert(handle), 0);
    // Raised only after the stop has returned; from here on Callback notes any further call as
    // late, and the sleep gives such a call 100 ms to show up.
    calls.stopReturned = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(calls.calledAfterStop);
    for (const auto& call : calls.Seen()) EXPECT_EQ(call.first, 0) << "a cancel sends no end";
    EXPECT_FALSE(Exists(output));
    EXPECT_FALSE(Exists(OutputFolder() + "cancelled.part.mp4"));
}

TEST_F(ConvertTest, AStopFromTheCallbackIsRefused) {
    Calls calls;
    const int handle = OpenOneChannel(calls);
    // Set before the start, so that each callback of the run, from the first on, tries to stop its
    // own handle.
    calls.handle = handle;
    const std::string output = OutputFolder() + "own.mp4";
    ASSERT_EQ(AVPLAY_StartConvert(handle, 0, 1000, output.c_str(), 0, 0), 0);
    ASSERT_TRUE(calls.WaitFor());
    // The stop waits for the job's thread, and on that very thread it would wait for itself; it is
    // therefore refused with 1, and the run goes on to a normal end.
    EXPECT_EQ(calls.stopFromCallback, 1);
    EXPECT_EQ(calls.Seen().back(), std::make_pair(1, 0));
}

TEST_F(ConvertTest, RoundsOfOpenStartStopCloseAndAnUninitialiseDuringAJob) {
    const PlaybackGroup group = FirstPositions(Group(), 1);
    const std::string output = OutputFolder() + "rounds.mp4";
    // Repeats the whole life of a handle to catch races between starting and stopping. Odd rounds
    // give the job 1 ms to get going, even rounds stop it at once.
    for (int round = 0; round < 50; ++round) {
        int handle = kUnset;
        // The two size arrays are temporaries that last until the end of this statement, which
        // covers the call. No callback is set, so the job also has to run without one.
        ASSERT_EQ(AVPLAY_OpenConvert(&group.param, group.paths, group.channels, 1, 0, 0, nullptr, 0,
                                     std::array<int, 16>{}.data(), std::array<int, 16>{}.data(), 25, &handle),
                  0);
        ASSERT_EQ(AVPLAY_StartConvert(handle, 0, 19000, output.c_str(), 0, 0), 0);
        if (round % 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(AVPLAY_StopConvert(handle), 0);
        ASSERT_EQ(AVPLAY_CloseConvert(handle), 0);
        // The handle is already gone, so a second close is refused.
        EXPECT_EQ(AVPLAY_CloseConvert(handle), 1);
        // A round whose job beat the stop may have left a finished file.
        unlink(output.c_str());
    }
    Calls calls;
    const int handle = OpenOneChannel(calls);
    calls.slow = true;
    ASSERT_EQ(AVPLAY_StartConvert(handle, 0, 19000, output.c_str(), 0, 0), 0);
    ASSERT_TRUE(calls.WaitFor(true));
    // Shuts the engine down in the middle of a job: it has to end the job as a stop would, leaving
    // neither the output nor its temporary file.
    ASSERT_EQ(AVPLAY_UnInitialize(), 0);
    calls.stopReturned = true;
    EXPECT_FALSE(Exists(output));
    EXPECT_FALSE(Exists(OutputFolder() + "rounds.part.mp4"));
    EXPECT_EQ(AVPLAY_StopConvert(handle), 1) << "the handle went with the engine";
    ASSERT_EQ(AVPLAY_Initialize(), 0);  // for the fixture's own end
}

}  // namespace
}  // namespace playbacktest
