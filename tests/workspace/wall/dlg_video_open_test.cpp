// The video wall opening and playing slots: layouts by channel count, the
// pictures of every cell against the clock, the tick, playing by index,
// name and time, the ends of slots, failed opens and the wall's lifetime.
#include <gtest/gtest.h>

#include <QLineEdit>

#include <thread>

#include "app/language.h"
#include "app/operation_code.h"
#include "app/setting.h"
#include "foundation/time_format.h"
#include "tests/fixtures/playback_group/frame_number_reader.h"
#include "tests/support/scoped_message_box_answers.h"
#include "tests/support/test_time.h"
#include "tests/workspace/wall_fixture.h"
#include "ui/skin/cx_button.h"
#include "ui/skin/static_progress.h"
#include "workspace/wall/dlg_ctrl_bar.h"
#include "workspace/base/player_messages.h"
#include "workspace/wall/wnd_video.h"

namespace {

using playbacktest::PlaybackGroup;
using walltest::Group;

// Tests on this fixture list their own slots, unlike those on WallTimeTest further down, which
// start with three slots already listed.
class WallOpenTest : public walltest::WallTest {};

// Opens one group per channel count and compares the layout picked, the stored setting and the
// picture in each shown cell. Counts between two layouts take the larger one: 6 and 8 channels
// both give mode 30, the same as 9.
TEST_F(WallOpenTest, ChannelCountsChooseTheLayoutAndOnlyTheirCellsShowPictures) {
    struct Case {
        int count;
        int mode;
    };
    for (const Case& c : {Case{1, 10}, Case{4, 20}, Case{6, 30}, Case{8, 30}, Case{9, 30}, Case{16, 40}}) {
        SCOPED_TRACE(c.count);
        const PlaybackGroup& group = Group(c.count, 100);
        ListSlots({&group});
        ASSERT_EQ(Wall().PlayFileByIndex(0, true), 1);
        // Moving off the start matters: at 2500 ms a cell still stuck on its opening picture would
        // not match FrameAt.
        Advance(2500);
        EXPECT_EQ(Wall().Arrange().CurrentMode(), c.mode);
        EXPECT_EQ(CSetting::GetInstance()->GetWndNum(), c.mode);
        const int shown = CArrangeWindow::GetLayout(c.mode);
        // The loop runs over the cells of the layout, not over the channels. With six channels in
        // mode 30, cells 0 to 5 must show frames and the remaining ones must stay on the
        // background.
        for (int cell = 0; cell < shown; ++cell) {
            SCOPED_TRACE(cell);
            ASSERT_TRUE(Wall().GetCell(cell)->isVisible());
            if (cell < c.count) {
                EXPECT_EQ(CellFrame(cell), group.FrameAt(cell, 2500));
            } else {
                EXPECT_TRUE(CellShowsBackground(cell));
            }
        }
        Wall().StopPlay();
    }
}

// The slot is paused at 3000 ms and the test never advances the clock again, so a correct picture
// after each layout change has to come from drawing the held frame anew at the cell's new size.
TEST_F(WallOpenTest, LayoutButtonsRelayAnOpenSlotAndDrawAPausedOneAgain) {
    ListSlots({&Group()});
    ASSERT_EQ(Wall().PlayFileByIndex(0, true), 1);
    Advance(3000);
    Wall().PlayPause();
    Settle();
    ASSERT_TRUE(Wall().Player().IsPaused());
    struct Case {
        int id;
        int mode;
        int row;
    };
    for (const Case& c : {Case{CDlgCtrlBar::kWnd1, 10, kOpOneView}, Case{CDlgCtrlBar::kWnd4, 20, kOpFourViews},
                          Case{CDlgCtrlBar::kWnd9, 30, kOpNineViews}, Case{CDlgCtrlBar::kWnd42, 21, kOpFifthLayout},
                          Case{CDlgCtrlBar::kWnd2, 81, kOpTwoViews}}) {
        SCOPED_TRACE(c.id);
        Wall().OnCtrlBarCommand(c.id);
        Settle();
        EXPECT_EQ(Wall().Arrange().CurrentMode(), c.mode);
        // Each layout button also logs its own operation code, so the last row identifies the
        // button that was handled.
        EXPECT_EQ(RowCodes().back(), c.row);
        const QSize size = Wall().GetCell(0)->View()->size();
        const QImage picture = Wall().GetCell(0)->View()->grab().toImage();
        // The frame number is read back from the grabbed pixels, so this proves what is on screen
        // and not merely what the player reports.
        EXPECT_EQ(playbacktest::ReadFrameNumber(picture), Group().FrameAt(0, 3000));
        EXPECT_EQ(picture.size(), size);
    }
}

// The setting is changed before the second wall is constructed and no slot is opened, so mode 81
// can only come from the stored value.
TEST_F(WallOpenTest, TheStoredModeStartsTheWall) {
    CSetting::GetInstance()->SetWndNum(81);
    DestroyWall();
    CDlgVideo wall;
    EXPECT_EQ(wall.Arrange().CurrentMode(), 81);
}

TEST_F(WallOpenTest, EveryCellFollowsTheClockAndTheTickShowsThePosition) {
    const PlaybackGroup& group = Group();
    ListSlots({&group});
    ASSERT_EQ(Wall().PlayFileByIndex(0, true), 1);
    EXPECT_EQ(RowCodes(), std::vector<int>{kOpPlayTimeSlot});
    EXPECT_EQ(RowTexts().back(), walltest::FirstPath(group));
    // The order is part of the check: the host shows the first position before it is told that the
    // file has opened.
    EXPECT_EQ(Host().calls, (std::vector<std::string>{"ShowFirstPosition", "OnFileOpened"}));
    EXPECT_EQ(Host().pickerItems, std::vector<int>{0});
    EXPECT_TRUE(Wall().IsTicking());
    Settle();
    // Each pass checks the state at time t and only then advances the clock, so the first pass
    // covers the opening pictures at 0 ms, before any time has gone by.
    for (int64_t t = 0; t <= 10000; t += playbacktest::kFrameIntervalMs) {
        SCOPED_TRACE(t);
        for (int cell = 0; cell < group.count; ++cell) {
            const int due = group.FrameAt(cell, t);
            // A negative frame number means the channel has nothing to show at this time, and its
            // cell must then fall back to the background instead of keeping an older picture.
            if (due < 0) {
                ASSERT_TRUE(CellShowsBackground(cell)) << cell;
            } else {
                ASSERT_EQ(CellFrame(cell), due) << cell;
            }
        }
        // Positions are compared on whole seconds, where the texts change. At t = 3000 the seek
        // bar reads 3000 and both the bar's clock and the panel cell end in 12:00:03.
        if (t % 1000 == 0) {
            Wall().OnTick();
            EXPECT_EQ(Wall().CtrlBar()->SeekBar()->GetPos(), t);
            EXPECT_TRUE(Wall().CtrlBar()->PositionText().startsWith(FormatSecondsHms(uint32_t(t / 1000))));
            EXPECT_TRUE(Wall().CtrlBar()->ClockText().endsWith(QString::asprintf("12:00:%02d", int(t / 1000))));
            EXPECT_EQ(Host().panel.CellText(1), QString::asprintf("12:00:%02d", int(t / 1000)));
        }
        Advance(playbacktest::kFrameIntervalMs);
    }
}

TEST_F(WallOpenTest, PauseResumeAndBackwardPlay) {
    const PlaybackGroup& group = Group();
    ListSlots({&group});
    // A separate control bar put into known button states supplies the expected tooltips, so the
    // test holds no wording of its own and works in whatever language is loaded.
    CDlgCtrlBar reference;
    reference.SetPlayButtonState(true);
    const QString playTip = reference.Button(CDlgCtrlBar::kPlay)->toolTip();
    reference.SetBackButtonState(true);
    const QString backPlayTip = reference.Button(CDlgCtrlBar::kBackward)->toolTip();
    const auto playTipShown = [&] { return Wall().CtrlBar()->Button(CDlgCtrlBar::kPlay)->toolTip(); };
    const auto backTipShown = [&] { return Wall().CtrlBar()->Button(CDlgCtrlBar::kBackward)->toolTip(); };

    ASSERT_EQ(Wall().PlayFileByIndex(0, true), 1);
    EXPECT_NE(playTipShown(), playTip);
    Advance(6000);
    Wall().PlayPause();
    // Two seconds pass while paused and must not count: the cell stays on the frame of 6000 ms,
    // and one second after resuming it shows 7000 ms, not 9000.
    Advance(2000);
    EXPECT_TRUE(Wall().Player().IsPaused());
    EXPECT_EQ(playTipShown(), playTip);
    EXPECT_EQ(CellFrame(0), group.FrameAt(0, 6000));
    Wall().PlayPause();
    Advance(1000);
    EXPECT_EQ(CellFrame(0), group.FrameAt(0, 7000));

    Wall().PlayBackward();
    EXPECT_TRUE(Wall().Player().IsReverse());
    // Only the button of the running direction leaves its play state, so during backward play the
    // forward button offers play again.
    EXPECT_EQ(playTipShown(), playTip);
    EXPECT_NE(backTipShown(), backPlayTip);
    std::vector<int> seen;
    for (int i = 0; i < 6; ++i) {
        Advance(500);
        seen.push_back(CellFrame(0));
    }
    // Neighbouring samples may be equal, because backward play shows only frames whose number is a
    // multiple of gop and two samples 500 ms apart can land on the same one. The first and last
    // samples must still differ.
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i], seen[i - 1]);
    EXPECT_LT(seen.back(), seen.front());
    for (int frame : seen) EXPECT_EQ(frame % group.files[0].gop, 0) << frame;
    Wall().PlayBackward();
    EXPECT_TRUE(Wall().Player().IsPaused());
    EXPECT_EQ(backTipShown(), backPlayTip);
    // Pressing backward once more leaves the pause, so the play press below meets a slot running
    // in reverse. There it must turn the direction round and not pause.
    Wall().PlayBackward();

    // Play from reverse: forward again at the same place.
    const int at = Wall().GetPlayTime();
    Wall().PlayPause();
    EXPECT_FALSE(Wall().Player().IsReverse());
    EXPECT_FALSE(Wall().Player().IsPaused());
    EXPECT_EQ(Wall().GetPlayTime(), at);
}

TEST_F(WallOpenTest, AStepShowsOneSecondOnAndAtTheEndOpensTheNextSlotUnplayed) {
    const PlaybackGroup& first = Group(4, 100);
    const PlaybackGroup& second = Group(4, 100, 30);
    ListSlots({&first, &second});
    ASSERT_EQ(Wall().PlayFileByIndex(0, false), 1);
    EXPECT_FALSE(Wall().IsTicking());
    Settle();
    Wall().StepForward();
    Settle();
    EXPECT_EQ(Wall().GetPlayTime(), 1000);
    EXPECT_EQ(CellFrame(0), first.FrameAt(0, 1000));
    EXPECT_EQ(Wall().CtrlBar()->SeekBar()->GetPos(), 1000);
    EXPECT_EQ(Host().positionsShown, std::vector<int>{1000});

    // Placing the player at its end directly makes the next step cross into the following slot
    // without playing the first one through.
    Wall().Player().SetPlayTime(first.durationMs);
    // The row count is taken and the picker list cleared here so the checks below can show that a
    // slot opened by stepping adds no log row and does not move the picker.
    const size_t rows = RowCodes().size();
    Host().pickerItems.clear();
    Wall().StepForward();
    Settle();
    EXPECT_EQ(Wall().GetCurrentIndex(), 1);
    EXPECT_TRUE(Wall().IsOpen());
    EXPECT_EQ(Wall().GetPlayTime(), 0);
    EXPECT_FALSE(Wall().IsTicking());
    EXPECT_EQ(RowCodes().size(), rows);
    EXPECT_TRUE(Host().pickerItems.empty());

    // Played from there, the position ticks again (the unplayed slot counts
    // as running: the first press pauses it).
    Wall().PlayPause();
    EXPECT_FALSE(Wall().IsTicking());
    Wall().PlayPause();
    EXPECT_TRUE(Wall().IsTicking());
    Advance(2000);
    Wall().OnTick();
    EXPECT_EQ(Wall().CtrlBar()->SeekBar()->GetPos(), 2000);
    EXPECT_EQ(Host().positionsShown.back(), 2000);
}

TEST_F(WallOpenTest, EndsMoveOnForwardAndBackward) {
    const PlaybackGroup& first = Group(4, 100);
    const PlaybackGroup& second = Group(4, 100, 30);
    ListSlots({&first, &second});
    ASSERT_EQ(Wall().PlayFileByIndex(0, true), 1);
    Settle();
    // Running 200 ms beyond the duration makes sure the end is crossed. The wall should then open
    // slot 1 by itself and move the picker to it.
    AdvanceInSteps(first.durationMs + 200, 200);
    EXPECT_EQ(Wall().GetCurrentIndex(), 1);
    EXPECT_TRUE(Wall().IsOpen());
    EXPECT_EQ(Host().pickerItems.back(), 1);
    // Slot 1 is the last in the list, so its end closes the wall and puts the seek bar back to 0.
    AdvanceInSteps(second.durationMs + 200, 200);
    EXPECT_FALSE(Wall().IsOpen());
    EXPECT_EQ(Wall().CtrlBar()->SeekBar()->GetPos(), 0);

    // Backward from slot 1 plays slot 0 forward; backward at slot 0 stops.
    ASSERT_EQ(Wall().PlayFileByIndex(1, true), 1);
    Advance(1000);
    Wall().PlayBackward();
    AdvanceInSteps(3000, 200);
    EXPECT_EQ(Wall().GetCurrentIndex(), 0);
    EXPECT_TRUE(Wall().IsOpen());
    EXPECT_FALSE(Wall().Player().IsReverse());
    Advance(1000);
    Wall().PlayBackward();
    AdvanceInSteps(3000, 200);
    EXPECT_FALSE(Wall().IsOpen());
    EXPECT_EQ(Wall().GetCurrentIndex(), 0);
}

class WallTimeTest : public walltest::WallTest {
protected:
    // Slots at 12:00:00, 12:00:30 and 12:10:00, each 20 s long.
    void SetUp() override {
        WallTest::SetUp();
        ListSlots({&Group(4, 500), &Group(4, 500, 30), &Group(4, 500, 600)});
    }
    // Turns a time of day on the recordings' date into seconds, the form PlayAtTime takes.
    static int64_t At(int hour, int minute, int second) {
        return SystemTimeToTimeT(testsupport::MakeSystemTime(2016, 3, 7, hour, minute, second));
    }
};

// Covers a time inside a slot, in a gap, a little early and far too early. A time 200 s before a
// slot opens it at its start, while 400 s before the first one finds nothing.
TEST_F(WallTimeTest, PlayAtTimeFindsTheSlotAndItsOffset) {
    struct Case {
        const char* name;
        int64_t time;
        int result;
        int index;
        int positionMs;
    };
    // The duration is rounded up to whole seconds, so a length of 19,960 ms, for example, would
    // count as 20 s and a time exactly 20 s after the start would still belong to the slot.
    const int64_t rounded = At(12, 10, 0) + (Group(4, 500, 600).durationMs + 999) / 1000;
    const Case cases[] = {
        {"200 s before the last slot", At(12, 10, 0) - 200, 1, 2, 0},
        {"400 s before the first slot", At(12, 0, 0) - 400, 0, -1, 0},
        {"between two slots: the later candidate", At(12, 0, 26), 1, 1, 0},
        {"the rounded end is inside", rounded, 1, 2, int(rounded - At(12, 10, 0)) * 1000},
        {"an offset", At(12, 0, 35), 1, 1, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Closing first means that IsOpen below reflects this case alone and not a slot left open
        // by the one before.
        Wall().StopPlay();
        // Checked before the events run: at the rounded end the slot ends at once.
        EXPECT_EQ(Wall().PlayAtTime(c.time), c.result);
        EXPECT_EQ(bool(Wall().IsOpen()), c.result == 1);
        if (c.result == 0) continue;
        EXPECT_EQ(Wall().GetCurrentIndex(), c.index);
        // At the rounded end the two positions can differ: the play time is capped at the real
        // duration, while the seek bar keeps the whole-second value that was asked for.
        EXPECT_EQ(Wall().GetPlayTime(), std::min(c.positionMs, Group().durationMs));
        EXPECT_EQ(Wall().CtrlBar()->SeekBar()->GetPos(), c.positionMs);
        Settle();
        if (c.positionMs == 5000) {
            EXPECT_EQ(CellFrame(0), Group().FrameAt(0, 5000));
        }
    }
}

// Message 1033 carries a list index and 1034 a time in seconds. Each step starts from the slot the
// previous one left open, so a rejected request shows as an unchanged index.
TEST_F(WallTimeTest, SystemTimesChannelRecordsAndNames) {
    EXPECT_EQ(Wall().PlayAtSystemTime(testsupport::MakeSystemTime(2016, 3, 7, 12, 10, 4)), 1);
    EXPECT_EQ(Wall().GetCurrentIndex(), 2);
    EXPECT_EQ(Wall().GetPlayTime(), 4000);

    Wall().OnChannelRecord(1033, 1);
    EXPECT_EQ(Wall().GetCurrentIndex(), 1);
    // Cut down to 32 bits this value would be 0 and open slot 0, so the index staying at 1 shows
    // that the full width is checked.
    Wall().OnChannelRecord(1033, LPARAM(1) << 32);  // no wrap into the list
    EXPECT_EQ(Wall().GetCurrentIndex(), 1);
    Wall().OnChannelRecord(1034, At(12, 0, 3));
    EXPECT_EQ(Wall().GetCurrentIndex(), 0);
    EXPECT_EQ(Wall().GetPlayTime(), 3000);

    // The path belongs to the third channel and is in upper case, so the lookup has to search
    // beyond the first channel and ignore case.
    const QString upper = QString::fromUtf8(Group(4, 500, 30).paths[2]).toUpper();
    EXPECT_EQ(Wall().PlayFileByName(upper), 1);
    EXPECT_EQ(Wall().GetCurrentIndex(), 1);
    EXPECT_EQ(Wall().PlayFileByName(QStringLiteral("/nowhere/ch01.tst")), 0);
    EXPECT_EQ(Wall().PlayFileByName(QString()), 0);
    EXPECT_EQ(Wall().GetCurrentIndex(), 1);
}

// A jump inside the open slot seeks and logs kOpSeek, a jump into another slot opens it and logs
// kOpPlayTimeSlot, and a jump that matches no slot changes nothing and logs nothing.
TEST_F(WallTimeTest, TheJumpTypedInTheBarSeeksOrOpensBySecondOfTheDay) {
    const auto jump = [&](int hour, int minute, int second) {
        Wall().CtrlBar()->Edit(CDlgCtrlBar::kHourEdit)->setText(QString::number(hour));
        Wall().CtrlBar()->Edit(CDlgCtrlBar::kMinuteEdit)->setText(QString::number(minute));
        Wall().CtrlBar()->Edit(CDlgCtrlBar::kSecondEdit)->setText(QString::number(second));
        Wall().OnCtrlBarCommand(CDlgCtrlBar::kJump);
        Settle();
    };
    ASSERT_EQ(Wall().PlayFileByIndex(0, true), 1);
    Host().trims.clear();
    jump(12, 0, 7);
    EXPECT_EQ(Wall().GetPlayTime(), 7000);
    EXPECT_EQ(RowCodes().back(), kOpSeek);
    // The host receives the target as a second of the day: 12:00:07 is 12 * 3600 + 7 = 43207.
    EXPECT_EQ(Host().trims, std::vector<int>{12 * 3600 + 7});
    EXPECT_EQ(CellFrame(0), Group().FrameAt(0, 7000));
    // The slot's first second belongs to it, so this is still a seek and not a new open.
    jump(12, 0, 0);
    EXPECT_EQ(Wall().GetPlayTime(), 0);
    EXPECT_EQ(RowCodes().back(), kOpSeek);

    const size_t rows = RowCodes().size();
    jump(12, 10, 9);
    EXPECT_EQ(Wall().GetCurrentIndex(), 2);
    EXPECT_EQ(Wall().GetPlayTime(), 9000);
    EXPECT_EQ(RowCodes().size(), rows + 1);
    EXPECT_EQ(RowCodes().back(), kOpPlayTimeSlot);

    jump(13, 0, 0);
    EXPECT_EQ(Wall().GetCurrentIndex(), 2);
    EXPECT_EQ(Wall().GetPlayTime(), 9000);
    EXPECT_EQ(RowCodes().size(), rows + 1);

    // A slot a day later matches by its time of day.
    Wall().StopPlay();
    // This slot starts at 12:02:00 on the following day, so 12:02:05 typed without a date has to
    // land 5000 ms into it.
    ListSlots({&Group(4, 500, 86400 + 120)});
    jump(12, 2, 5);
    EXPECT_TRUE(Wall().IsOpen());
    EXPECT_EQ(Wall().GetPlayTime(), 5000);
}

TEST_F(WallOpenTest, FailedOpensLeaveTheWallClosed) {
    // The group is copied before its paths are overwritten, so the one that Group hands to other
    // tests keeps its real files.
    PlaybackGroup missing = Group(4, 100);
    std::strcpy(missing.paths[0], "/nowhere/a.tst");
    std::strcpy(missing.paths[1], "/nowhere/b.tst");
    missing.count = 2;
    ListSlots({&missing});
    {
        testsupport::ScopedMessageBoxAnswers boxes({IDOK, IDOK});
        EXPECT_EQ(Wall().PlayFileByIndex(0, true), 0);
        // Asserting the count first keeps the indexing below within bounds. The two boxes must
        // also come in this order.
        ASSERT_EQ(boxes.Questions().size(), 2u);
        EXPECT_EQ(boxes.Questions()[0].text, CLanguage::GetString(11081));
        EXPECT_EQ(boxes.Questions()[1].text, CLanguage::GetString(10501));
    }
    EXPECT_FALSE(Wall().IsOpen());
    // The attempt is logged even though the open fails.
    EXPECT_EQ(RowCodes(), std::vector<int>{kOpPlayTimeSlot});

    // Seventeen channels: a failed open that touches no cell.
    const int modeBefore = Wall().Arrange().CurrentMode();
    RecordFileEntry many = playbacktest::MakeRecordFileEntry(Group(16, 100));
    // Only the count is raised, one above the sixteen channels of the largest layout tested here.
    // The open has to be refused before the layout is chosen, so the mode stays as it was and a
    // single box appears.
    many.group.count = 17;
    Wall().SetFileList({many});
    {
        testsupport::ScopedMessageBoxAnswers boxes({IDOK});
        EXPECT_EQ(Wall().PlayFileByIndex(0, true), 0);
        EXPECT_EQ(boxes.Questions().size(), 1u);
    }
    EXPECT_EQ(Wall().Arrange().CurrentMode(), modeBefore);

    // No channel at all: the one-cell layout and a failed open.
    many.group.count = 0;
    Wall().SetFileList({many});
    {
        testsupport::ScopedMessageBoxAnswers boxes({IDOK, IDOK});
        EXPECT_EQ(Wall().PlayFileByIndex(0, true), 0);
        ASSERT_FALSE(boxes.Questions().empty());
        EXPECT_EQ(boxes.Questions().back().text, CLanguage::GetString(10501));
    }
    EXPECT_EQ(Wall().Arrange().CurrentMode(), 10);
    EXPECT_FALSE(Wall().IsOpen());

    // The list holds one entry, so -1 and 1 are the nearest indexes outside it on either side.
    EXPECT_EQ(Wall().PlayFileByIndex(-1, true), 0);
    EXPECT_EQ(Wall().PlayFileByIndex(1, true), 0);
}

TEST_F(WallOpenTest, AProtectedSlotAsksForThePassword) {
    ListSlots({&workspacetest::ProtectedGroup()});
    {
        // Cancelling the prompt fails the open after asking once. The script's scope ends before
        // the next one begins, so the second attempt gets only its own answer.
        workspacetest::PromptScript script({workspacetest::PromptScript::Cancel()});
        testsupport::ScopedMessageBoxAnswers boxes;
        EXPECT_EQ(Wall().PlayFileByIndex(0, true), 0);
        EXPECT_EQ(script.Shown(), 1);
    }
    {
        workspacetest::PromptScript script({workspacetest::PromptScript::Type("secret", false)});
        EXPECT_EQ(Wall().PlayFileByIndex(0, true), 1);
    }
    EXPECT_TRUE(Wall().IsOpen());
}

// A second thread keeps the clock moving while this one opens and closes slots, so callbacks can
// fall due at any point of a session's opening, closing or destruction.
TEST_F(WallOpenTest, NoCallbackOutlivesItsSessionOrTheWall) {
    const PlaybackGroup& group = Group(4, 100);
    ListSlots({&group});
    std::atomic<bool> running{true};
    std::thread ticker([&] {
        while (running) {
            Clock().Advance(40'000);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    for (int round = 0; round < 30; ++round) {
        ASSERT_EQ(Wall().PlayFileByIndex(0, true), 1);
        // Events are run both while the slot is open and after it is closed, so calls queued by
        // the ended session are delivered when it is already gone.
        QCoreApplication::processEvents();
        Wall().StopPlay();
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(Wall().PlayFileByIndex(0, true), 1);
    // The wall is destroyed with a slot open and the clock still running. Stopping the ticker
    // first would take away the overlap this test is about.
    DestroyWall();
    running = false;
    ticker.join();
    // With the ticker joined, a last round of events delivers whatever was still queued for the
    // destroyed wall.
    QCoreApplication::processEvents();
}

}  // namespace
