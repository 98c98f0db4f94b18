// Combining the same channel position of several groups into one file, and
// converting several groups in a row, through the C interface: the files
// read back, their callbacks, cancels and the outputs refused.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/fixtures/media_streams/numbered_h264.h"
#include "tests/outside/zentho_playback/convert_fixture.h"
#include "tests/support/test_home.h"
#include "tests/support/tool_run.h"

namespace playbacktest {
namespace {

using Outputs = std::array<std::array<char, 260>, 16>;

// Views the nested arrays as the 16 rows of 260 characters the C calls take; the elements of a
// std::array lie one after another, so the layouts match. The result points into `outputs` and
// owns nothing. A temporary from OutputsOf lives only to the end of the full expression, so use
// the result inside that same call.
const char (*Table(const Outputs& outputs))[260] { return reinterpret_cast<const char(*)[260]>(outputs.data()); }

// Between the sizes of the two outputs of the failing test.
constexpr rlim_t kOutputLimitBytes = 100 << 10;

// Two channels of 100 pictures, both starting with the group.
GroupOptions ShortPair() {
    GroupOptions options;
    options.count = 2;
    // At 40 ms a picture this is 4 seconds, so two such parts joined last 8 seconds, the length
    // the sound test expects.
    options.frameCount = 100;
    options.staggeredStarts = false;
    return options;
}

// The source pictures of a part as they were encoded.
std::vector<std::string> PicturesOf(const GroupChannel& file) {
    // Encodes the numbered pictures again from the size, key frame interval and count recorded for
    // the file. This matches the stored bytes only while the encoder is repeatable and the group
    // was made with the other video options at their defaults, so a group with B-pictures does not
    // fit here.
    mediastreams::H264Options video;
    video.width = file.width;
    video.height = file.height;
    video.gop = file.gop;
    std::vector<std::string> bytes;
    for (const auto& picture : mediastreams::NumberedH264Pictures(file.frameCount, video))
        bytes.emplace_back(picture.bytes.begin(), picture.bytes.end());
    return bytes;
}

// The picture numbers 0 to count - 1. Each part starts again at 0, so a joined file is expected to
// read as one such run after another.
std::vector<int> Numbers(int count) {
    std::vector<int> numbers(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) numbers[static_cast<size_t>(i)] = i;
    return numbers;
}

// Drives combine jobs through the C interface: NewCombine makes a handle that reports to a Calls,
// Add puts groups on it in the order they are to be joined, and OutputsOf with Table names one
// output for each channel position. A test then starts the job and waits on its Calls. TearDown
// closes the handles.
class CombineTest : public PlaybackTest {
protected:
    int NewCombine(Calls& calls) {
        const int handle = AVPLAY_NewMultiCombine();
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_GT(handle, 0);
        combines_.push_back(handle);
        // The job is given the address of `calls`, which is a local of the test, while the handle
        // is closed only in TearDown. A job must therefore have ended or been stopped before the
        // test body returns.
        EXPECT_EQ(AVPLAY_SetCombineMultiCallBack(handle, &calls, &Calls::Callback), 0);
        // Gives the callback the stop call that belongs to this kind of handle, for the test that
        // stops a job from the job's own thread.
        calls.stop = AVPLAY_StopMultiCombine;
        return handle;
    }
    // Returns the library's status: the tests see 0 for a group that was added, 1 for a refusal
    // and 2 for a protected group given without its key. Without `key` both the key table and its
    // count are passed as none.
    static int Add(int handle, const PlaybackGroup& group, const char* key = nullptr) {
        ZIDERO_KEY keys[1]{};
        if (key) std::strcpy(keys[0], key);
        return AVPLAY_OpenMultiCombine(handle, &group.param, group.paths, group.channels, group.count,
                                       key ? keys : nullptr, key ? 1 : 0);
    }
    static Outputs OutputsOf(const std::vector<std::string>& paths) {
        // Zeroed first, so each position past the end of `paths` holds an empty name, which asks
        // for no output there. The index in `paths` is the channel position; there may be at most
        // 16 paths, each shorter than 260 characters.
        Outputs outputs{};
        for (size_t q = 0; q < paths.size(); ++q) std::strcpy(outputs[q].data(), paths[q].c_str());
        return outputs;
    }
    void TearDown() override {
        // Runs before the base fixture ends the engine. The status is ignored because a handle may
        // already be gone, as after the test that ends the engine itself.
        for (const int handle : combines_) AVPLAY_CloseMultiCombine(handle);
        PlaybackTest::TearDown();
    }

private:
    std::vector<int> combines_;
};

// Position 0 copies; position 1 is 176x144 in the second group, so both its
// parts are encoded again at the first part's size.
TEST_F(CombineTest, JoinsEachPositionOfTheGroupsWithContinuousTimes) {
    GroupOptions small = ShortPair();
    // Only position 1 gets the smaller size, so within one job position 0 can be copied while
    // position 1 cannot.
    small.smallPosition = 1;
    const PlaybackGroup& first = Group();
    const PlaybackGroup& second = CachedGroup(small);
    Calls calls;
    const int handle = NewCombine(calls);
    ASSERT_EQ(Add(handle, first), 0);
    ASSERT_EQ(Add(handle, second), 0);
    // The second group has just two channels, so only positions 0 and 1 can be joined; the other
    // names stay empty.
    const std::vector<std::string> paths = {OutputFolder() + "joined0.avi", OutputFolder() + "joined1.mp4", "", ""};
    // Removes what an earlier run may have left, so that an old file cannot satisfy the checks
    // below.
    for (const std::string& path : paths) unlink(path.c_str());
    ASSERT_EQ(AVPLAY_StartMultiCombine(handle, Table(OutputsOf(paths))), 0);
    ASSERT_TRUE(calls.WaitFor());

    const auto seen = calls.Seen();
    // The two calls checked next must exist: the last progress call (0, 100) and then the end call
    // (1, 0). The first number tells progress from end, the second is the percent or the result.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.back(), std::make_pair(1, 0));
    EXPECT_EQ(seen[seen.size() - 2], std::make_pair(0, 100));
    // Stops before the last entry, which is the end call. Percents may skip values but must rise
    // strictly, so 10, 10 fails just as 10, 9 does.
    for (size_t i = 0; i + 1 < seen.size(); ++i) {
        EXPECT_EQ(seen[i].first, 0);
        if (i > 0) EXPECT_GT(seen[i].second, seen[i - 1].second) << "a percent told twice or going back";
    }

    for (int q = 0; q < 2; ++q) {
        SCOPED_TRACE(paths[static_cast<size_t>(q)]);
        const std::string& path = paths[static_cast<size_t>(q)];
        const testsupport::ToolOutput probe = testsupport::RunTool(
            {"ffprobe", "-v", "error", "-show_entries", "stream=codec_name,width,height", "-of", "default=nw=1", path});
        EXPECT_EQ(probe.err, "");
        // Position 1 gives the same size as position 0 although its second part is 176x144,
        // because the first part sets the size of the output.
        EXPECT_EQ(probe.out, "codec_name=h264\nwidth=352\nheight=288\n");
        if (q == 0) {
            // The parts' pictures in order, copied as they were encoded (an
            // AVI keeps them in Annex B as read).
            std::vector<std::string> expected = PicturesOf(first.files[0]);
            const std::vector<std::string> secondPart = PicturesOf(second.files[0]);
            expected.insert(expected.end(), secondPart.begin(), secondPart.end());
            // Compared inside EXPECT_TRUE so that a mismatch does not print the binary packets of
            // 600 pictures.
            EXPECT_TRUE(VideoPackets(path) == expected) << "packets not copied as they were";
        }
        // Expected numbers run 0 to 499 and then 0 to 99. A picture lost or doubled at the join
        // would shift everything after it and show here.
        std::vector<int> numbers = Numbers(500);
        const std::vector<int> secondNumbers = Numbers(100);
        numbers.insert(numbers.end(), secondNumbers.begin(), secondNumbers.end());
        EXPECT_EQ(DecodedNumbers(path), numbers);
        // The second part follows one frame interval after the first's last picture.
        const std::vector<int64_t> times = VideoPacketTimesMs(path);
        ASSERT_EQ(times.size(), 600u);
        // The step at i = 500 goes from the last picture of the first part to the first of the
        // second, so the join is held to the same 40 ms as every other step.
        for (size_t i = 1; i < times.size(); ++i) ASSERT_EQ(times[i] - times[i - 1], kFrameIntervalMs) << i;
    }
    EXPECT_FALSE(Exists(OutputFolder() + "joined0.part.avi"));
}

// A part with B-pictures, stored in decoding order, beside a part of another
// size: both are encoded again, every picture once and in display order.
TEST_F(CombineTest, PicturesOfAPartWithBPicturesAreEncodedAgainInDisplayOrder) {
    GroupOptions withBPictures = ShortPair();
    withBPictures.frameCount = 150;
    withBPictures.bPictures = true;
    GroupOptions small = ShortPair();
    // The smaller size at position 0 keeps the parts from being copied, which forces the
    // B-pictures through decoding and encoding.
    small.smallPosition = 0;
    Calls calls;
    const int handle = NewCombine(calls);
    ASSERT_EQ(Add(handle, CachedGroup(withBPictures)), 0);
    ASSERT_EQ(Add(handle, CachedGroup(small)), 0);
    const std::string path = OutputFolder() + "b_joined.mp4";
    unlink(path.c_str());
    ASSERT_EQ(AVPLAY_StartMultiCombine(handle, Table(OutputsOf({path}))), 0);
    ASSERT_TRUE(calls.WaitFor());
    EXPECT_EQ(calls.Seen().back(), std::make_pair(1, 0));
    std::vector<int> numbers = Numbers(150);
    const std::vector<int> secondNumbers = Numbers(100);
    numbers.insert(numbers.end(), secondNumbers.begin(), secondNumbers.end());
    EXPECT_EQ(DecodedNumbers(path), numbers);
}

// Sound goes in when every part shares its coding: A-law copied into an
// AVI, also beside pictures encoded again, G.726 as AAC into MP4; a part
// without sound leaves the output silent.
TEST_F(CombineTest, SoundIsKeptWhenEveryPartHasTheSameSound) {
    GroupOptions sound = ShortPair();
    sound.withSound = true;
    // This reference is kept while further groups are requested below, so the cache must leave its
    // groups in place as it grows. `sound` is changed only afterwards, which makes the next group
    // differ in the size of position 0 alone.
    const PlaybackGroup& sounding = CachedGroup(sound);
    sound.smallPosition = 0;
    const PlaybackGroup& smallSounding = CachedGroup(sound);
    const PlaybackGroup& silent = CachedGroup(ShortPair());
    struct Case {
        std::vector<const PlaybackGroup*> groups;
        std::string output;
        const char* codec;  // "" for no sound track
    };
    const Case cases[] = {
        {{&sounding, &sounding}, OutputFolder() + "alaw.avi", "pcm_alaw"},
        {{&sounding, &smallSounding}, OutputFolder() + "encoded.avi", "pcm_alaw"},
        {{&sounding, &sounding}, OutputFolder() + "aac.mp4", "aac"},
        {{&sounding, &silent}, OutputFolder() + "silent.avi", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        Calls calls;
        const int handle = NewCombine(calls);
        for (const PlaybackGroup* group : c.groups) ASSERT_EQ(Add(handle, *group), 0);
        // A-law is the sound of position 0, G.726 of position 1.
        const bool aac = std::string(c.codec) == "aac";
        // The slot of the name selects the channel position: the AAC case passes {"", output} to
        // join position 1, the others pass {output, ""} to join position 0.
        ASSERT_EQ(AVPLAY_StartMultiCombine(handle, Table(OutputsOf({aac ? "" : c.output, aac ? c.output : ""}))), 0);
        ASSERT_TRUE(calls.WaitFor());
        EXPECT_EQ(calls.Seen().back(), std::make_pair(1, 0));
        const testsupport::ToolOutput probe = testsupport::RunTool(
            {"ffprobe", "-v", "error", "-select_streams", "a", "-show_entries", "stream=codec_name", "-of",
             "default=nw=1", c.output});
        EXPECT_EQ(probe.err, "");
        if (std::string(c.codec).empty()) {
            EXPECT_EQ(probe.out, "");
            // There is no track to decode, and ffmpeg would fail on mapping one.
            continue;
        }
        EXPECT_EQ(probe.out, "codec_name=" + std::string(c.codec) + "\n");
        // Decodes to 16-bit mono at 8000 samples a second, so bytes / 2 / 8000 is the length in
        // seconds. Two parts of 4 seconds give about 128000 bytes; the sound of one part alone
        // would come to only 4 seconds.
        const testsupport::ToolOutput pcm = testsupport::RunTool(
            {"ffmpeg", "-v", "error", "-i", c.output, "-map", "0:a", "-f", "s16le", "-ac", "1", "-ar", "8000", "-"});
        ASSERT_EQ(pcm.exitCode, 0) << pcm.err;
        EXPECT_NEAR(static_cast<double>(pcm.out.size()) / 2 / 8000, 8.0, 0.3) << "the sound of both parts";
    }
}

// A file-size limit makes the second output fail part-way: the job ends
// with failure, that output goes and the first, finished, stays. In a child
// process, whose limit goes with it.
TEST_F(CombineTest, AFailingOutputEndsTheJobAndKeepsTheFinishedOnes) {
    // In this style the child starts the test program afresh and runs this test from its
    // beginning, instead of forking a process whose engine threads would be missing. Everything
    // above EXPECT_EXIT therefore runs in both processes.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    GroupOptions small = ShortPair();
    small.smallPosition = 0;  // the first output's pictures are a quarter of the second's
    // A folder of its own: the child runs the test again and writes the
    // group again, where it must not overwrite another test's group.
    const PlaybackGroup group = WritePlaybackGroup(testsupport::HomeRoot() + "/combine_limit/", small);
    const std::vector<std::string> paths = {OutputFolder() + "kept.avi", OutputFolder() + "failed.avi"};
    for (const std::string& path : paths) unlink(path.c_str());
    auto child = [&] {
        Calls calls;
        const int handle = NewCombine(calls);
        const bool added = Add(handle, group) == 0 && Add(handle, group) == 0;
        // By default this signal kills a process that writes past its file-size limit. Ignored, it
        // lets the write fail with an error, which the job can then report.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{kOutputLimitBytes, kOutputLimitBytes};
        // Set only after the groups are written and added, and only in the child, since the limit
        // holds for every file the process writes from here on.
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool ended = added && AVPLAY_StartMultiCombine(handle, Table(OutputsOf(paths))) == 0 && calls.WaitFor();
        // An end call with result 100 is the failure; a finished job reports (1, 0).
        const bool failed = ended && calls.Seen().back() == std::make_pair(1, 100);
        const bool kept = DecodedNumbers(paths[0]).size() == 200;
        // The verdict travels as the exit code, because the parent sees nothing else of these
        // checks. _exit leaves at once, without TearDown or static destructors.
        _exit(failed && kept && !Exists(paths[1]) && !Exists(OutputFolder() + "failed.part.avi") ? 0 : 1);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

TEST_F(CombineTest, RefusesWhatCannotBeWrittenAndLeavesTheInputsAlone) {
    GroupOptions protect = ShortPair();
    protect.protectLast = true;
    const PlaybackGroup& locked = CachedGroup(protect);
    const PlaybackGroup& group = CachedGroup(ShortPair());
    const std::string input = group.paths[0];
    const std::string before = Bytes(input);
    Calls calls;
    // One Calls serves both handles of this test, so the check that nothing was reported covers
    // every refused start on either.
    const int empty = NewCombine(calls);
    EXPECT_EQ(AVPLAY_StartMultiCombine(empty, Table(OutputsOf({OutputFolder() + "none.avi"}))), 1) << "no group";
    EXPECT_EQ(Add(empty, locked), 2);
    EXPECT_EQ(AVPLAY_StartMultiCombine(empty, Table(OutputsOf({OutputFolder() + "none.avi"}))), 1)
        << "the protected group was not added";
    EXPECT_EQ(Add(empty, locked, kGroupKey), 0);

    const int handle = NewCombine(calls);
    ASSERT_EQ(Add(handle, group), 0);
    const std::string out = OutputFolder() + "refused.avi";
    // In turn: no output at all, one file for two positions, the same file spelled differently, an
    // input as output at the first and at the second position, a missing folder, an unknown
    // extension, and a recorder file beside a good name. One bad name refuses the whole start,
    // even when the first name is usable.
    const std::vector<std::vector<std::string>> refused = {
        {"", ""},
        {out, out},
        {out, OutputFolder() + "./refused.avi"},
        {input},
        {OutputFolder() + "first.avi", input},
        {OutputFolder() + "no/such/folder.avi"},
        {OutputFolder() + "refused.mkv"},
        {out, OutputFolder() + "refused.264"},  // the test module writes no recorder file
    };
    for (const auto& paths : refused) {
        SCOPED_TRACE(paths.front());
        EXPECT_EQ(AVPLAY_StartMultiCombine(handle, Table(OutputsOf(paths))), 1);
    }
    EXPECT_EQ(Bytes(input), before);
    EXPECT_FALSE(Exists(out));
    EXPECT_TRUE(calls.Seen().empty());

    // A handle of one kind is no handle of another.
    const int playback = Open();
    int widths[16]{};
    int heights[16]{};
    EXPECT_EQ(Add(playback, group), 1);
    EXPECT_EQ(AVPLAY_StartMultiCombine(playback, Table(OutputsOf({out}))), 1);
    EXPECT_EQ(AVPLAY_OpenMultiConvert(playback, &group.param, group.paths, group.channels, 1, 1, 0, nullptr, 0,
                                      widths, heights, 25, -1),
              1);
    // The other direction: a combine handle that already holds a group is given to the calls of
    // the other kinds.
    EXPECT_EQ(AVPLAY_StartMultiConvert(handle, OutputFolder().c_str()), 1);
    EXPECT_EQ(AVPLAY_StartConvert(handle, 0, 1000, out.c_str(), 0, 0), 1);
    EXPECT_EQ(AVPLAY_Play(handle), 1);
    EXPECT_FALSE(Exists(out));
}

TEST_F(CombineTest, AStopOrTheEnginesEndJoinsTheJobAndLeavesNoFile) {
    Calls calls;
    calls.slow = true;
    const int handle = NewCombine(calls);
    ASSERT_EQ(Add(handle, Group()), 0);
    ASSERT_EQ(Add(handle, Group()), 0);
    const std::string out = OutputFolder() + "stopped.mp4";
    ASSERT_EQ(AVPLAY_StartMultiCombine(handle, Table(OutputsOf({out}))), 0);
    // The start has returned while the job runs on a thread of its own, so this call meets it at
    // work.
    EXPECT_EQ(Add(handle, Group()), 1) << "no group joins a running job";
    // The stop has to meet a job that has already reported something, so this wait cannot be for
    // the end, which a cancelled job never sends.
    ASSERT_TRUE(calls.WaitFor(true));
    ASSERT_EQ(AVPLAY_StopMultiCombine(handle), 0);
    // Set only once the stop has returned; any callback after this point counts as late. The pause
    // that follows gives such a callback time to show itself.
    calls.stopReturned = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(calls.calledAfterStop);
    for (const auto& call : calls.Seen()) EXPECT_EQ(call.first, 0) << "a cancel sends no end";
    EXPECT_FALSE(Exists(out));
    EXPECT_FALSE(Exists(OutputFolder() + "stopped.part.mp4"));

    Calls own;
    const int second = NewCombine(own);
    // Set before the start, since the callback may run as soon as the job does. It makes the
    // callback stop its own job: that call answers 1 instead of waiting for its own thread, and
    // the job goes on to its normal end.
    own.handle = second;
    ASSERT_EQ(Add(second, CachedGroup(ShortPair())), 0);
    ASSERT_EQ(AVPLAY_StartMultiCombine(second, Table(OutputsOf({OutputFolder() + "own.avi"}))), 0);
    ASSERT_TRUE(own.WaitFor());
    EXPECT_EQ(own.stopFromCallback, 1) << "a stop from the job's own thread";
    EXPECT_EQ(own.Seen().back(), std::make_pair(1, 0));

    // The engine's end cancels and joins a combining job before its modules go.
    Calls ending;
    ending.slow = true;
    const int third = NewCombine(ending);
    ASSERT_EQ(Add(third, Group()), 0);
    ASSERT_EQ(Add(third, Group()), 0);
    ASSERT_EQ(AVPLAY_StartMultiCombine(third, Table(OutputsOf({out}))), 0);
    ASSERT_TRUE(ending.WaitFor(true));
    ASSERT_EQ(AVPLAY_UnInitialize(), 0);
    ending.stopReturned = true;
    EXPECT_FALSE(Exists(out));
    EXPECT_FALSE(Exists(OutputFolder() + "stopped.part.mp4"));
    // Asked before the engine is started again, so the answer concerns the handle that the
    // engine's end removed.
    EXPECT_EQ(AVPLAY_StopMultiCombine(third), 1) << "the handle went with the engine";
    ASSERT_EQ(AVPLAY_Initialize(), 0);  // for the fixture's own end
    EXPECT_FALSE(ending.calledAfterStop);
}

// Drives jobs that convert several groups in a row under one handle, each group into a file of its
// own. Add may be called repeatedly before the start; the handles are closed in TearDown before
// the engine ends.
class MultiConvertTest : public PlaybackTest {
protected:
    void TearDown() override {
        for (const int handle : handles_) AVPLAY_CloseMultiConvert(handle);
        PlaybackTest::TearDown();
    }
    int NewMultiConvert(Calls& calls) {
        const int handle = AVPLAY_NewMultiConvert();
        EXPECT_GT(handle, 0);
        handles_.push_back(handle);
        EXPECT_EQ(AVPLAY_SetConvertMultiCallBack(handle, &calls, &Calls::Callback), 0);
        return handle;
    }
    // The channel at `position` of the default group as a group of its own.
    int Add(int handle, int position, int widths[16], int heights[16]) {
        // Copies one path and its channel number into the first slot and passes a count of 1, so
        // the call sees a group of a single channel. The call fills `widths` and `heights` with
        // the size of the pictures.
        const PlaybackGroup& group = Group();
        char paths[16][260]{};
        std::strcpy(paths[0], group.paths[position]);
        const int channels[16] = {group.channels[position]};
        return AVPLAY_OpenMultiConvert(handle, &group.param, paths, channels, 1, 1, 0, nullptr, 0, widths, heights,
                                       25, -1);
    }

private:
    std::vector<int> handles_;
};

TEST_F(MultiConvertTest, ConvertsEachGroupIntoItsOwnFileAndEndsOnce) {
    Calls calls;
    const int handle = NewMultiConvert(calls);
    int widths[16]{};
    int heights[16]{};
    ASSERT_EQ(Add(handle, 0, widths, heights), 0);
    EXPECT_EQ(widths[0], 352);
    EXPECT_EQ(heights[0], 288);
    ASSERT_EQ(Add(handle, 2, widths, heights), 0);
    // The name ends up as the artist tag of every MP4 the job writes, where ffprobe reads it back
    // below.
    ASSERT_EQ(AVPLAY_SetMultiConvertUserName(handle, "inspector"), 0);
    const std::string folder = OutputFolder() + "batch";
    // The job does not create its folder; a missing one is refused. The result is ignored because
    // the folder may remain from an earlier run.
    mkdir(folder.c_str(), 0755);
    ASSERT_EQ(AVPLAY_StartMultiConvert(handle, folder.c_str()), 0);
    ASSERT_TRUE(calls.WaitFor());
    const auto seen = calls.Seen();
    EXPECT_EQ(seen.back(), std::make_pair(1, 0));
    for (size_t i = 0; i + 1 < seen.size(); ++i) EXPECT_EQ(seen[i].first, 0) << "one end only";

    for (const int position : {0, 2}) {
        const std::string name = Group().files[static_cast<size_t>(position)].path;
        // Takes the name without folder and extension: the 5 stands for the slash and a dot with
        // three letters. For "/a/rec.264" the size is 10 and the slash is at 2, so 10 - 2 - 5 = 3
        // characters are kept, "rec".
        const std::string base = name.substr(name.rfind('/') + 1, name.size() - name.rfind('/') - 5);
        const std::string output = folder + "/" + base + ".mp4";
        SCOPED_TRACE(output);
        const testsupport::ToolOutput probe = testsupport::RunTool(
            {"ffprobe", "-v", "error", "-show_entries", "stream=codec_name:format_tags=artist", "-of",
             "default=nw=1", output});
        EXPECT_EQ(probe.err, "");
        EXPECT_EQ(probe.out, "codec_name=h264\nTAG:artist=inspector\n");
        EXPECT_EQ(DecodedNumbers(output), Numbers(500));
    }

    // Two groups named alike would write one file.
    Calls twice;
    const int same = NewMultiConvert(twice);
    ASSERT_EQ(Add(same, 0, widths, heights), 0);
    ASSERT_EQ(Add(same, 0, widths, heights), 0);
    // Output names come from the input names, so adding one channel twice yields the same name
    // twice. Each Add succeeds, and the clash is refused only at the start.
    EXPECT_EQ(AVPLAY_StartMultiConvert(same, folder.c_str()), 1);
    EXPECT_EQ(AVPLAY_StartMultiConvert(same, (folder + "/missing").c_str()), 1);
}

}  // namespace
}  // namespace playbacktest
