// What the engine draws for the wall's cells: mirroring, the drag-to-zoom
// rectangle and crop, the texts on the picture; and the lamps the status
// records set.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/setting.h"
#include "tests/fixtures/playback_group/frame_number_reader.h"
#include "tests/workspace/wall_fixture.h"
#include "ui/skin/wnd_static_io.h"
#include "workspace/wall/dlg_ctrl_bar.h"
#include "workspace/base/player_messages.h"
#include "workspace/wall/wnd_video.h"

namespace {

using playbacktest::PlaybackGroup;
using walltest::Group;

// Lists two slots on the base fixture's wall and judges its cells by the pictures their views give
// when grabbed. Running pictures are judged by frame number, against the one the group holds for
// that cell at the time advanced since the slot opened. Paused pictures are compared whole, which
// works because both grabs follow a seek to the same millisecond. The lamp test plays nothing and
// hands its records straight to the wall.
class WallPictureTest : public walltest::WallTest {
protected:
    void SetUp() override {
        WallTest::SetUp();
        ListSlots({&First(), &Second()});
    }
    static const PlaybackGroup& First() { return Group(4, 100); }
    static const PlaybackGroup& Second() { return Group(4, 100, 30); }

    QImage CellPicture(int cell) { return Wall().GetCell(cell)->View()->grab().toImage(); }
    // Paused at `ms`, drawn again.
    QImage PausedPicture(int cell, int ms) {
        // The seek goes to the player and not to one cell, so after this call another cell can be
        // grabbed with CellPicture at the same play time.
        Wall().Player().SetPlayTime(ms);
        Settle();
        return CellPicture(cell);
    }
};

// A mirrored picture shows the 16 bits of its frame number in the opposite order, so bit 0 is read
// as bit 15 and so on: 6 (bits 1 and 2) becomes 24576 (bits 14 and 13). Bits above 15 are dropped.
int BitReversed(int number) {
    int reversed = 0;
    for (int bit = 0; bit < 16; ++bit)
        if (number & (1 << bit)) reversed |= 1 << (15 - bit);
    return reversed;
}

int RedPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60) ++count;
        }
    return count;
}

TEST_F(WallPictureTest, MirroringOneCellOrAllCarriesToTheNextSlot) {
    ASSERT_EQ(Wall().PlayFileByIndex(0, true), 1);
    Advance(2400);
    Wall().ToggleMirror(1);
    EXPECT_TRUE(Wall().IsMirrored(1));
    EXPECT_FALSE(Wall().IsAllMirrored());
    Advance(200);
    EXPECT_EQ(CellFrame(0), First().FrameAt(0, 2600));
    EXPECT_EQ(CellFrame(1), BitReversed(First().FrameAt(1, 2600)));

    // Cell 1 is mirrored already and must stay so: switching all on sets the cells rather than
    // flipping each one.
    Wall().ToggleMirrorAll();
    EXPECT_TRUE(Wall().IsAllMirrored());
    Advance(200);
    for (int cell = 0; cell < 4; ++cell) EXPECT_EQ(CellFrame(cell), BitReversed(First().FrameAt(cell, 2800))) << cell;

    Wall().PlayNext();
    Advance(2400);
    EXPECT_TRUE(Wall().IsAllMirrored());
    for (int cell = 0; cell < 4; ++cell) EXPECT_EQ(CellFrame(cell), BitReversed(Second().FrameAt(cell, 2400))) << cell;
    Wall().ToggleMirrorAll();
    Advance(200);
    EXPECT_EQ(CellFrame(2), Second().FrameAt(2, 2600));
}

TEST_F(WallPictureTest, ADragDrawsTheRectangleTheReleaseZoomsAndTheNextDragRestores) {
    ASSERT_EQ(Wall().PlayFileByIndex(0, true), 1);
    Advance(1000);
    CWndView* view = Wall().GetCell(0)->View();
    const int w = view->width();
    const int h = view->height();
    const auto drag = [&](QPoint from, QPoint to, bool drawWhileHeld) {
        QTest::mousePress(view, Qt::LeftButton, {}, from);
        QTest::mouseMove(view, to);
        if (drawWhileHeld) {
            Advance(200);
            // The top and bottom edges give about twice the dragged width; the sides take the
            // count above it.
            EXPECT_GT(RedPixels(CellPicture(0)), 2 * (to.x() - from.x()));
        }
        QTest::mouseRelease(view, Qt::LeftButton, {}, to);
        Advance(200);
    };
    // Below the number's band: the crop carries no number.
    drag(QPoint(10, h / 2), QPoint(w - 10, h - 10), true);
    EXPECT_EQ(RedPixels(CellPicture(0)), 0);
    EXPECT_EQ(CellFrame(0), -1);
    // 1000 before the drag, 200 while held and 200 after the release make 1400; zooming cell 0
    // leaves cell 1 as it was.
    EXPECT_EQ(CellFrame(1), First().FrameAt(1, 1400));
    // This drag starts in a zoomed cell, so its own rectangle is not cropped: the whole picture
    // comes back, with its number.
    drag(QPoint(20, 20), QPoint(w / 2, h / 2), false);
    EXPECT_EQ(CellFrame(0), First().FrameAt(0, 1600));

    // A zoom does not outlive the slot.
    drag(QPoint(10, h / 2), QPoint(w - 10, h - 10), false);
    // Shows that the zoom is in force before the stop; without it the last check would prove
    // nothing.
    EXPECT_EQ(CellFrame(0), -1);
    Wall().StopPlay();
    ASSERT_EQ(Wall().PlayFileByIndex(0, true), 1);
    Advance(400);
    EXPECT_EQ(CellFrame(0), First().FrameAt(0, 400));
}

TEST_F(WallPictureTest, DriverAndPositionTextsChangeThePictureOnlyWhenOn) {
    CSetting& setting = *CSetting::GetInstance();
    setting.SetDriverOsd(0);
    setting.SetShowGps(0);
    ASSERT_EQ(Wall().PlayFileByIndex(0, false), 1);
    const QImage plain = PausedPicture(0, 2000);
    // Rules out a blank picture, with which the equal comparisons below would pass for nothing.
    ASSERT_EQ(playbacktest::ReadFrameNumber(plain), First().FrameAt(0, 2000));

    setting.SetDriverOsd(1);
    Wall().ShowTerminalOsd();
    EXPECT_NE(PausedPicture(0, 2000), plain);
    setting.SetDriverOsd(0);
    Wall().ShowTerminalOsd();
    EXPECT_EQ(PausedPicture(0, 2000), plain);

    Wall().SetGpsText(QStringLiteral("-0.1276000"), QStringLiteral("51.5072000"), 0);
    EXPECT_EQ(PausedPicture(0, 2000), plain);
    setting.SetShowGps(1);
    Wall().SetGpsText(QStringLiteral("-0.1276000"), QStringLiteral("51.5072000"), 0);
    EXPECT_NE(PausedPicture(0, 2000), plain);
}

TEST_F(WallPictureTest, TheColourMessageCarriesItsOwnValuesToTheFlaggedChannels) {
    ASSERT_EQ(Wall().PlayFileByIndex(0, false), 1);
    const QImage plain0 = PausedPicture(0, 2000);
    const QImage plain1 = CellPicture(1);
    VideoParamRecord record;
    record.channels = {1, 0, 0, 0, 0, 0, 0, 0};
    record.colour.brightness = 200;
    ASSERT_TRUE(PostAppMessage(Wall().Target(), WM_PLAYER_APPLY_VIDEOPARAM, 0, 0,
                               MakePayload<VideoParamRecord>(record)));
    Settle();
    EXPECT_NE(PausedPicture(0, 2000), plain0);
    EXPECT_EQ(CellPicture(1), plain1);
    // Without a record the message is still answered with 1.
    EXPECT_EQ(SendAppMessage(Wall(), WM_PLAYER_APPLY_VIDEOPARAM, 0, 0), 1);
}

TEST_F(WallPictureTest, StatusBlocksSetTheHiddenLamps) {
    struct Case {
        uint8_t inputBits;
        uint8_t brake;
        uint8_t turns;
        std::array<bool, 5> lit;  // alarm 1, alarm 2, brake, left, right
    };
    // Input bit 0x20 lights alarm 1, turn bit 0x02 both alarm 2 and left, 0x04 right. The last row
    // sets other bits only and lights nothing. The rows share one wall, so a lamp lit by one row
    // must go out again in the next.
    const Case cases[] = {
        {0x00, 0, 0x00, {false, false, false, false, false}},
        {0x20, 0, 0x00, {true, false, false, false, false}},
        {0x00, 1, 0x00, {false, false, true, false, false}},
        {0x00, 0, 0x02, {false, true, false, true, false}},
        {0x00, 0, 0x04, {false, false, false, false, true}},
        {0x1f, 0, 0xf9, {false, false, false, false, false}},
    };
    const int lamps[] = {CDlgCtrlBar::kLampAlarm1, CDlgCtrlBar::kLampAlarm2, CDlgCtrlBar::kLampBrake,
                         CDlgCtrlBar::kLampLeft, CDlgCtrlBar::kLampRight};
    for (const Case& c : cases) {
        // Packs the three bytes into one number that names the failing row: input 0x20 alone gives
        // 32 * 65536 = 2097152.
        SCOPED_TRACE(int(c.inputBits) * 65536 + c.brake * 256 + c.turns);
        ZIDERO_EXTRA_INFO extra{};
        extra.inputBits = c.inputBits;
        extra.statusBytes[1] = c.brake;
        extra.statusBytes[2] = c.turns;
        Wall().SetLamps(extra);
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(Wall().CtrlBar()->Lamp(lamps[i])->GetState(), c.lit[i]) << i;
            EXPECT_FALSE(Wall().CtrlBar()->Lamp(lamps[i])->isVisible());
        }
    }
}

}  // namespace
