// CAVPlayer's bookkeeping and pass-through calls on a real open handle of
// the unprotected test group, and its answers without a handle.
#include <gtest/gtest.h>


#include <cstring>
#include <functional>
#include <string>

#include "platform/core/folders.h"
#include "tests/support/test_home.h"
#include "tests/workspace/workspace_test_support.h"

namespace {

// Drives one CAVPlayer at a time through its public calls and compares the answers, the state
// flags and the files it writes with what each command should leave behind. The AvPlayerTest cases
// with a handle open a group first and stop at once if that open does not return 0, because every
// later check builds on the open handle. Within a test the calls share one player, so their order
// matters: each expectation includes what the earlier calls left. The case without a handle runs
// the same kind of calls on a player that was never opened, and the last test uses static calls
// alone.
class AvPlayerTest : public workspacetest::PlayerTest {};

TEST_F(AvPlayerTest, FasterAndSlowerStepToEightAndWrapToZero) {
    struct Direction {
        const char* name;
        // A pointer to member lets one loop body test both directions; sign turns the step count
        // into the expected rate, so step 3 gives 3 or -3.
        BOOL (CAVPlayer::*step)();
        int sign;
    };
    for (const Direction& direction : {Direction{"faster", &CAVPlayer::Faster, 1},
                                       Direction{"slower", &CAVPlayer::Slower, -1}}) {
        SCOPED_TRACE(direction.name);
        CAVPlayer player;
        ASSERT_EQ(Open(player, workspacetest::OpenGroup()), 0);
        // Sets up a pause for the first step to lift. Without it the IsPaused check in the loop
        // would hold even if stepping left a pause in place.
        ASSERT_TRUE(player.Pause(1));
        for (int i = 1; i <= 8; ++i) {
            EXPECT_TRUE((player.*direction.step)());
            EXPECT_EQ(player.GetPlayRate(), direction.sign * i);
            EXPECT_FALSE(player.IsPaused());
        }
        // The ninth step in the same direction: faster runs 1, 2 up to 8 and then 0, slower runs
        // -1 down to -8 and then 0, so neither reaches 9 or -9.
        EXPECT_TRUE((player.*direction.step)());
        EXPECT_EQ(player.GetPlayRate(), 0);
    }
}

TEST_F(AvPlayerTest, TheFlagsFollowEachCommand) {
    struct Flags {
        BOOL open, playing, paused, reverse;
        int rate;
        // The defaulted comparison goes through all five members, so a single EXPECT_EQ per step
        // also catches a flag that the command should have left alone.
        bool operator==(const Flags&) const = default;
    };
    CAVPlayer player;
    ASSERT_EQ(Open(player, workspacetest::OpenGroup()), 0);
    // Captures the player by reference and reads it anew on each call, so the result reflects the
    // command that has just run.
    auto flags = [&] {
        return Flags{player.IsOpen(), player.IsPlaying(), player.IsPaused(), player.IsReverse(), player.GetPlayRate()};
    };
    struct Step {
        const char* name;
        std::function<BOOL()> command;
        Flags after;
    };
    // The rows run in order on the same player, and each expectation carries over from the row
    // before. Pause(1) leaves playing at 1, PlayBack lifts the pause and sets reverse, and
    // PlayIFore clears reverse again. Its rate then survives PlayOneByOne and Play, until Stop
    // puts it back to 0. Moving or removing a row therefore changes what the later rows must
    // expect. The first command does nothing, so that the state straight after the open is checked
    // too.
    const Step steps[] = {
        {"opened", [] { return TRUE; }, {1, 0, 0, 0, 0}},
        {"PlayFirstFrame", [&] { return player.PlayFirstFrame(); }, {1, 0, 1, 0, 0}},
        {"Play", [&] { return player.Play(); }, {1, 1, 0, 0, 0}},
        {"Pause(1)", [&] { return player.Pause(1); }, {1, 1, 1, 0, 0}},
        {"PlayBack(0)", [&] { return player.PlayBack(0); }, {1, 1, 0, 1, 0}},
        {"Pause(1) backwards", [&] { return player.Pause(1); }, {1, 1, 1, 1, 0}},
        {"PlayIFore from reverse", [&] { return player.PlayIFore(); }, {1, 1, 0, 0, AVPLAY_IFORE_RATE}},
        {"PlayOneByOne", [&] { return player.PlayOneByOne(); }, {1, 1, 1, 0, AVPLAY_IFORE_RATE}},
        {"Play again", [&] { return player.Play(); }, {1, 1, 0, 0, AVPLAY_IFORE_RATE}},
        {"Stop", [&] { return player.Stop(); }, {1, 0, 0, 0, 0}},
        {"Close", [&] { return player.Close(); }, {0, 0, 0, 0, 0}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_TRUE(step.command());
        EXPECT_EQ(flags(), step.after);
    }
}

TEST_F(AvPlayerTest, PositionDurationAndSeeking) {
    const auto& group = workspacetest::OpenGroup();
    CAVPlayer player;
    ASSERT_EQ(Open(player, group), 0);
    EXPECT_EQ(player.GetTotalTime(), group.durationMs);
    // SetPlayTime moves the position without marking a seek as pending; SeekPlay below does mark
    // it.
    EXPECT_TRUE(player.SetPlayTime(3000));
    EXPECT_EQ(player.GetPlayTime(), 3000);
    EXPECT_FALSE(player.IsSeekPending());

    // Gives SeekPlay a pause to lift, which the IsPaused check after it relies on.
    ASSERT_TRUE(player.Pause(1));
    EXPECT_TRUE(player.SeekPlay(1000));
    EXPECT_TRUE(player.IsSeekPending());
    EXPECT_FALSE(player.IsPaused());
    // Only a lower bound, because SeekPlay also lifts the pause and the position may have moved
    // past 1000 before it is read.
    EXPECT_GE(player.GetPlayTime(), 1000);
    player.ClearSeekFlag();
    EXPECT_FALSE(player.IsSeekPending());
    // Seeks again to cover the second way the pending mark goes away: ClearSeekFlag dropped it
    // above, Play drops it here.
    EXPECT_TRUE(player.SeekPlay(0));
    EXPECT_TRUE(player.Play());
    EXPECT_FALSE(player.IsSeekPending());
}

TEST_F(AvPlayerTest, AOneChannelGroupWithoutDeviceTextsGivesAZeroedTerminalRecord) {
    playbacktest::GroupOptions options;
    options.count = 1;
    options.frameCount = 50;
    CAVPlayer player;
    ASSERT_EQ(Open(player, workspacetest::CachedGroup(options)), 0);
    ZIDERO_TERMINAL_INFO terminal;
    // Fills the record with a nonzero pattern first. A call that answered TRUE but left bytes
    // untouched would leave 0x5A behind and fail the comparison with zero.
    std::memset(&terminal, 0x5A, sizeof terminal);
    EXPECT_TRUE(player.GetTerminalInfo(&terminal));
    const ZIDERO_TERMINAL_INFO zero{};
    EXPECT_EQ(std::memcmp(&terminal, &zero, sizeof terminal), 0);
}

TEST_F(AvPlayerTest, PathsThatDoNotFitAreRefusedWithoutWritingAnything) {
    const std::string folder = testsupport::HomeRoot() + "/captures/";
    ASSERT_TRUE(core::MakeFolders(folder, 0700));
    CAVPlayer player;
    ASSERT_EQ(Open(player, workspacetest::OpenGroup()), 0);
    ASSERT_TRUE(player.Play());
    // Waits until a picture has been presented, so that the refusals below cannot come from having
    // nothing to capture yet.
    ASSERT_TRUE(workspacetest::PumpUntil([&] { return Sink(0).PresentCount() > 0; }));
    // Pads the name so that folder, letters and the four characters of the extension add up to
    // 300. A folder of 40 characters gets 256 letters: 40 + 256 + 4 = 300. The folder must stay
    // below 296 characters, since the subtraction is unsigned and would wrap.
    const QString tooLong = QString::fromStdString(folder + std::string(300 - folder.size() - 4, 'a') + ".bmp");
    ASSERT_EQ(tooLong.toUtf8().size(), 300);
    EXPECT_FALSE(player.CaptureBMP(0, tooLong));
    EXPECT_FALSE(player.GetFirstFrameBmp(tooLong));
    EXPECT_FALSE(player.CaptureBMP(0, QString()));
    EXPECT_FALSE(player.GetFrameBmp(0, tooLong));
    EXPECT_FALSE(player.GetFrameBmp(0, QString()));
    // Looked at once after all five refusals; a partly written or truncated file name from any of
    // them would show up here.
    EXPECT_TRUE(workspacetest::FilesBelow(folder).empty());

    // The same three calls with short names succeed and leave one file each, which ties the
    // refusals above to the path and not to the player's state.
    EXPECT_TRUE(player.CaptureBMP(0, QString::fromStdString(folder + "snapshot.bmp")));
    EXPECT_TRUE(player.GetFirstFrameBmp(QString::fromStdString(folder + "first.bmp")));
    EXPECT_TRUE(player.GetFrameBmp(0, QString::fromStdString(folder + "frame.bmp")));
    EXPECT_EQ(workspacetest::FilesBelow(folder).size(), 3u);
}

TEST_F(AvPlayerTest, PassThroughCallsOnAnOpenHandle) {
    const auto& group = workspacetest::OpenGroup();
    CAVPlayer player;
    player.SetOpenParam(group.param);
    EXPECT_EQ(std::memcmp(player.GetOpenParam().moduleName, group.param.moduleName, sizeof group.param), 0);
    std::array<AvView, 16> views = Views(group.count);
    ASSERT_EQ(player.OpenWithoutRetry(group.paths, group.channels, views.data(), group.count, 0), 0);

    // The sound and adjustment calls pass the engine's answer through; here
    // only the bookkeeping around them counts.
    player.SetVolume(40);
    EXPECT_EQ(player.GetVolume(), 40);
    // Choosing a channel also turns the sound on; StopSound then turns it off again.
    player.PlaySound(1);
    EXPECT_EQ(player.GetSoundChannel(), 1);
    EXPECT_FALSE(player.IsSoundOff());
    player.StopSound();
    EXPECT_TRUE(player.IsSoundOff());
    // A null text is refused even though the handle is open.
    EXPECT_FALSE(player.ShowOSDTextA(0, 2, nullptr, 8, 8, 0, 0));
    EXPECT_TRUE(player.SetPlayRate(2));
    EXPECT_EQ(player.GetPlayRate(), 2);

    int width = 0;
    int height = 0;
    EXPECT_TRUE(player.GetVideoSize(0, &width, &height));
    EXPECT_TRUE(player.SetMsgInitDraw(nullptr, 5139));
    // Starts zeroed, so a matching duration has to come from the call itself.
    ZIDERO_FILE_INFO info{};
    EXPECT_TRUE(player.GetFileInfo(&info));
    EXPECT_EQ(info.durationMs, static_cast<uint32_t>(group.durationMs));
    ZIDERO_IO_NAME names{};
    EXPECT_TRUE(player.GetIOName(&names));
    EXPECT_EQ(std::memcmp(&names, &group.ioNames, sizeof names), 0);
}

TEST_F(AvPlayerTest, WithoutAHandleEveryCallAnswersZero) {
    CAVPlayer player;
    int width = 0;
    int height = 0;
    ZIDERO_FILE_INFO info{};
    ZIDERO_TERMINAL_INFO terminal{};
    ZIDERO_IO_NAME names{};
    ZIDERO_GPS_INFO gps{};
    // One int signature covers BOOL answers and numbers alike. The order adds to the test:
    // SetPlayRate(3) comes before GetPlayRate, SetPlayTime(10) before GetPlayTime and SeekPlay(10)
    // before IsSeekPending, so a refused setter that still stored its value would make the later
    // getter answer something other than 0.
    const std::pair<const char*, std::function<int()>> calls[] = {
        {"Close", [&] { return player.Close(); }},
        {"Play", [&] { return player.Play(); }},
        {"Stop", [&] { return player.Stop(); }},
        {"Pause", [&] { return player.Pause(1); }},
        {"PlayBack", [&] { return player.PlayBack(0); }},
        {"Faster", [&] { return player.Faster(); }},
        {"Slower", [&] { return player.Slower(); }},
        {"SetPlayRate", [&] { return player.SetPlayRate(3); }},
        {"GetPlayRate", [&] { return player.GetPlayRate(); }},
        {"SetPlayTime", [&] { return player.SetPlayTime(10); }},
        {"SeekPlay", [&] { return player.SeekPlay(10); }},
        {"PlayIFore", [&] { return player.PlayIFore(); }},
        {"PlayOneByOne", [&] { return player.PlayOneByOne(); }},
        {"PlayFirstFrame", [&] { return player.PlayFirstFrame(); }},
        {"GetPlayTime", [&] { return player.GetPlayTime(); }},
        {"GetTotalTime", [&] { return player.GetTotalTime(); }},
        {"IsOpen", [&] { return player.IsOpen(); }},
        {"IsPaused", [&] { return player.IsPaused(); }},
        {"IsPlaying", [&] { return player.IsPlaying(); }},
        {"IsReverse", [&] { return player.IsReverse(); }},
        {"IsSeekPending", [&] { return player.IsSeekPending(); }},
        {"PlaySound", [&] { return player.PlaySound(0); }},
        {"StopSound", [&] { return player.StopSound(); }},
        {"IsSoundOff", [&] { return player.IsSoundOff(); }},
        {"SetVolume", [&] { return player.SetVolume(50); }},
        {"CaptureBMP", [&] { return player.CaptureBMP(0, QStringLiteral("/tmp/x.bmp")); }},
        {"GetFirstFrameBmp", [&] { return player.GetFirstFrameBmp(QStringLiteral("/tmp/x.bmp")); }},
        {"GetFrameBmp", [&] { return player.GetFrameBmp(0, QStringLiteral("/tmp/x.bmp")); }},
        {"SetPlayRect", [&] { return player.SetPlayRect(0, nullptr); }},
        {"SetVideoSHParam", [&] { return player.SetVideoSHParam({1}, ColourAdjust{10, 0, 0, 0}); }},
        {"ReadFirstGPSInfo", [&] { return player.ReadFirstGPSInfo(0, &gps); }},
        {"ShowOSDTextA", [&] { return player.ShowOSDTextA(0, 0, "x", 0, 0, 0, 0); }},
        {"GetGpsInfo", [&] { return player.GetGpsInfo(); }},
        {"SetMsgInitDraw", [&] { return player.SetMsgInitDraw(nullptr, 5139); }},
        {"GetVideoSize", [&] { return player.GetVideoSize(0, &width, &height); }},
        {"GetFileInfo", [&] { return player.GetFileInfo(&info); }},
        {"GetTerminalInfo", [&] { return player.GetTerminalInfo(&terminal); }},
        {"GetIOName", [&] { return player.GetIOName(&names); }},
    };
    for (const auto& [name, call] : calls) EXPECT_EQ(call(), 0) << name;
    // Nothing is compared for these three calls; they only have to return without a handle.
    player.AdjustedWnd();
    player.SetMirrorMode(0, 1);
    player.SetEndCallBack(nullptr, nullptr);
    // Stays at -1 although PlaySound(0) was called above: the refused call must not record channel
    // 0.
    EXPECT_EQ(player.GetSoundChannel(), -1);
}

class AvPlayerHelpersTest : public workspacetest::WorkspaceTest {};

TEST_F(AvPlayerHelpersTest, SavedListAccessorsSystemLanguageAndCodePage) {
    EXPECT_EQ(CAVPlayer::GetSavedPasswordCount(), static_cast<int>(CAVPlayer::GetSavedPasswords().size()));
    EXPECT_NE(CAVPlayer::GetUserMgr(), nullptr);
    // The tests run under C.UTF-8.
    EXPECT_EQ(CAVPlayer::IsChineseSystem(), 0);
    // The character takes the two bytes D6 D0 and the letter keeps its single byte. The literal is
    // split because a hex escape takes in every hex digit that follows, so an A directly after D0
    // would become part of it.
    EXPECT_EQ(CAVPlayer::ToCodePage936(QStringLiteral("中A")), std::string("\xD6\xD0" "A"));
}

}  // namespace
