// What an open answers and what it leaves: protected channels, missing
// files, the group's file information, device texts and the first position
// fix read beside a playing handle.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/outside/zentho/engine_test_support.h"
#include "tests/outside/zentho_playback/playback_fixture.h"
#include "tests/support/test_home.h"
#include "tests/support/test_time.h"

namespace playbacktest {
namespace {

// The tests check three things about an open: its status, whether the caller's handle is written,
// and whether readers stay open afterwards. Status 0 means opened, 1 that no file could be opened,
// and 2 that a protected channel lacks its key. Reader counts come from the test module's call
// log, read before and after an open and subtracted. Later tests query an open handle and read a
// position fix beside running playback. This value is put into a handle variable beforehand, so a
// failed open that wrote to it would show.
constexpr int kUnset = -7;

// Readers the test module opened and closed, from its call log.
struct ReaderCalls {
    // The initialisers run when an object is created, so each ReaderCalls is a snapshot taken
    // where it is declared. The log keeps growing, so only differences between two snapshots mean
    // anything.
    int opened = enginetest::CountLogLines("avsrc_test", "ZIDERO_FEOpenFile");
    int closed = enginetest::CountLogLines("avsrc_test", "ZIDERO_FECloseFile");
};

std::string MissingPath(int channel) {
    return testsupport::HomeRoot() + "/missing/T20160307-120000-0" + std::to_string(channel) + "N.tst";
}

class OpenOutcomeTest : public PlaybackTest {};

TEST_F(OpenOutcomeTest, ProtectedChannelNeedsTheKeyAndAFailedOpenLeavesNothingOpen) {
    GroupOptions options;
    options.protectLast = true;
    const PlaybackGroup& group = CachedGroup(options);
    struct Case {
        const char* what;
        std::vector<std::string> keys;
        int status;
    };
    // The third row shows that a wrong key does not end the search: the keys after it are still
    // tried.
    const Case cases[] = {
        {"no keys", {}, 2},
        {"a wrong key", {"public"}, 2},
        {"the key after a wrong one", {"public", kGroupKey}, 0},
        {"the key", {kGroupKey}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReaderCalls before;
        int handle = kUnset;
        ASSERT_EQ(OpenStatus(group, Views(group.count), 0, &handle, c.keys), c.status);
        if (c.status != 0) {
            EXPECT_EQ(handle, kUnset);
            const ReaderCalls after;
            // The refused open hands out no reader; every other one is closed.
            EXPECT_EQ(after.opened - before.opened, group.count);
            // With four channels the log shows four opens and three closes, because the refused
            // one never gave out a reader to close.
            EXPECT_EQ(after.closed - before.closed, group.count - 1) << "a reader was left open";
            continue;
        }
        ASSERT_EQ(AVPLAY_Play(handle), 0);
        Settle();
        AdvanceInSteps(2400, 200);
        EXPECT_EQ(Sink(3).Numbers().back(), group.FrameAt(3, 2400)) << "the protected channel plays";
        ASSERT_EQ(AVPLAY_CloseFile(handle), 0);
        const ReaderCalls after;
        // For a successful open each reader must be closed again once AVPLAY_CloseFile has
        // returned.
        EXPECT_EQ(after.opened - before.opened, after.closed - before.closed);
    }
    // No handle is open any more. The sinks are cleared of earlier pictures, so anything counted
    // after the clock moves would come from a closed handle.
    for (int position = 0; position < group.count; ++position) Sink(position).Reset();
    Advance(1000);
    for (int position = 0; position < group.count; ++position) EXPECT_EQ(Sink(position).PresentCount(), 0);
}

TEST_F(OpenOutcomeTest, MissingFilesLeaveTheirChannelsEmptyAndAllMissingFails) {
    // A copy, because the path is overwritten while Group() is still used below for the expected
    // pictures.
    PlaybackGroup oneMissing = Group();
    strcpy(oneMissing.paths[1], MissingPath(1).c_str());
    const int handle = Open(oneMissing);
    ASSERT_GT(handle, 0);
    ASSERT_EQ(AVPLAY_Play(handle), 0);
    Settle();
    AdvanceInSteps(3000, 200);
    // The missing file at position 1 must not hold back the other channels.
    for (int position : {0, 2, 3}) EXPECT_EQ(Sink(position).Numbers().back(), Group().FrameAt(position, 3000));
    EXPECT_EQ(Sink(1).PresentCount(), 0);
    EXPECT_EQ(AVPLAY_Stop(handle), 0);
    Settle();
    EXPECT_EQ(Sink(1).ClearCount(), 0) << "a channel that never drew is never cleared";
    // Device texts and input names came only with the missing channel.
    ZIDERO_TERMINAL_INFO terminal;
    // The fill pattern is not zero, so the zeros checked below prove that the call clears the
    // structure even when it answers 1.
    memset(&terminal, 0x55, sizeof terminal);
    EXPECT_EQ(AVPLAY_GetTerminalInfo(handle, &terminal), 1);
    EXPECT_EQ(terminal.texts[0][0], 0);
    EXPECT_EQ(terminal.deviceFlags, 0);

    PlaybackGroup allMissing = Group();
    for (int position = 0; position < allMissing.count; ++position)
        strcpy(allMissing.paths[position], MissingPath(position).c_str());
    int failed = kUnset;
    EXPECT_EQ(OpenStatus(allMissing, Views(allMissing.count), 0, &failed), 1);
    // The failed open left the handle variable as it was.
    EXPECT_EQ(failed, kUnset);
}

TEST_F(OpenOutcomeTest, QueriesDescribeTheGroup) {
    const PlaybackGroup& group = Group();
    const int handle = Open();
    ZIDERO_FILE_INFO info{};
    ASSERT_EQ(AVPLAY_GetFileInfo(handle, &info), 0);
    EXPECT_EQ(testsupport::SystemTimeText(info.start), testsupport::SystemTimeText(group.start));
    EXPECT_EQ(info.durationMs, static_cast<uint32_t>(group.durationMs));
    // Pins the fixture's own length, so the comparison above cannot pass with two equally wrong
    // values.
    EXPECT_EQ(group.durationMs, 22000);
    EXPECT_EQ(static_cast<int64_t>(info.firstPts), group.fileInfoFirstPts);

    ZIDERO_TERMINAL_INFO terminal{};
    ASSERT_EQ(AVPLAY_GetTerminalInfo(handle, &terminal), 0);
    // Compares every byte, including what follows the end of each text.
    EXPECT_EQ(memcmp(&terminal, &group.terminal, sizeof terminal), 0);
    ZIDERO_IO_NAME ioNames{};
    ASSERT_EQ(AVPLAY_GetIOName(handle, &ioNames), 0);
    EXPECT_EQ(memcmp(&ioNames, &group.ioNames, sizeof ioNames), 0);

    EXPECT_EQ(AVPLAY_GetGpsInfo(handle, -1), 0);
    // 999999 is no open handle, so both queries answer 1.
    EXPECT_EQ(AVPLAY_GetFileInfo(999999, &info), 1);
    EXPECT_EQ(AVPLAY_GetGpsInfo(999999, -1), 1);
}

TEST_F(OpenOutcomeTest, FirstFixIsReadBesidePlaybackWithoutDisturbingIt) {
    const PlaybackGroup& group = Group();
    const int handle = Open();
    ASSERT_EQ(AVPLAY_Play(handle), 0);
    Settle();
    AdvanceInSteps(1200, 200);
    // Position and picture count are taken before the fix is read, to show afterwards that reading
    // moved neither.
    const int positionBefore = AVPLAY_GetPlayTime(handle);
    const int presentedBefore = Sink(0).PresentCount();

    ZIDERO_GPS_INFO fix{};
    ASSERT_EQ(AVPLAY_ReadFirstGPSInfo(handle, 0, 500, &fix), 0);
    const ZIDERO_GPS_INFO& expected = group.FirstFix().gps;
    EXPECT_EQ(fix.valid, 1u);
    EXPECT_DOUBLE_EQ(fix.longitude, expected.longitude);
    EXPECT_DOUBLE_EQ(fix.latitude, expected.latitude);
    EXPECT_EQ(fix.speed, expected.speed);
    EXPECT_EQ(fix.heading, expected.heading);
    // Covers the remaining fields; the single checks above name the field that differs.
    EXPECT_EQ(memcmp(&fix, &expected, sizeof fix), 0);
    // The first valid fix lies beyond the first 30 frames of the file.
    ZIDERO_GPS_INFO none{};
    EXPECT_EQ(AVPLAY_ReadFirstGPSInfo(handle, 0, 30, &none), 1);

    EXPECT_EQ(AVPLAY_GetPlayTime(handle), positionBefore);
    EXPECT_EQ(Sink(0).PresentCount(), presentedBefore);
    AdvanceInSteps(400, 40);
    EXPECT_EQ(AVPLAY_GetPlayTime(handle), positionBefore + 400);
    const std::vector<int> numbers = Sink(0).Numbers();
    // 400 ms at 40 ms a picture gives 10 more pictures.
    ASSERT_EQ(numbers.size(), static_cast<size_t>(presentedBefore) + 10);
    // Starts at the first picture after the read and compares it with the last one before, so a
    // gap or repeat at that point is caught too.
    for (size_t i = static_cast<size_t>(presentedBefore); i < numbers.size(); ++i)
        EXPECT_EQ(numbers[i], numbers[i - 1] + 1);
}

}  // namespace
}  // namespace playbacktest
