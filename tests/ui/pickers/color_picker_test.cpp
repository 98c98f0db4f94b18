// The colour picker and its palette: the palette's cells, hit test,
// placement and eyedropper cursor as tables, then the picker driven with
// mouse events under the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QTest>
#include <QTimer>

#include <set>

#include "tests/ui/recording_receiver.h"
#include "tests/ui/ui_test_support.h"
#include "ui/pickers/color_palette.h"
#include "ui/pickers/color_palette_layout.h"
#include "ui/pickers/color_picker.h"
#include "ui/pickers/screen_pixel.h"

namespace {

using uitest::PixelAt;
using uitest::RecordingReceiver;

// Column 0 is a grey ramp from white in row 0 to black in row 11, for example 255 * 10 / 11 =
// 231.8, rounded to 232 in row 1. The other columns hold colours whose channels are multiples of
// 51.
TEST(ColorPaletteLayoutTest, CellColours) {
    struct Case {
        int row, column;
        COLORREF colour;
    };
    const Case cases[] = {
        {0, 0, RGB(255, 255, 255)},  {1, 0, RGB(232, 232, 232)}, {10, 0, RGB(23, 23, 23)},
        {11, 0, RGB(0, 0, 0)},       {0, 1, RGB(0, 0, 0)},       {5, 6, RGB(0, 255, 255)},
        {0, 13, RGB(102, 0, 0)},     {6, 1, RGB(153, 0, 0)},     {11, 18, RGB(255, 255, 255)},
        {5, 18, RGB(102, 255, 255)}, {6, 13, RGB(255, 0, 0)},    {2, 2, RGB(0, 51, 102)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PaletteCellColor(c.row * kPaletteColumns + c.column), c.colour)
            << "row " << c.row << " column " << c.column;
}

// Without the grey column there are 18 * 12 = 216 cells, as many as 6 * 6 * 6 channel
// combinations. The set drops duplicates, so it reaches 216 only if no colour repeats.
TEST(ColorPaletteLayoutTest, CubeHoldsEveryColourOnce) {
    std::set<COLORREF> cube;
    for (int index = 0; index < kPaletteCellCount; ++index)
        if (index % kPaletteColumns != 0) cube.insert(PaletteCellColor(index));
    EXPECT_EQ(cube.size(), 216u);
}

// Cells repeat every 10 pixels, and the tenth pixel is a gap that hits nothing: x = 8 is cell 0, 9
// is -1 and 10 is cell 1. The point (15, 25) is column 1 of row 2, so 2 * 19 + 1 = 39.
TEST(ColorPaletteLayoutTest, HitTest) {
    struct Case {
        QPoint client;
        int cell;
    };
    const Case cases[] = {
        {{0, 0}, 0},       {{8, 8}, 0},        {{9, 0}, -1},   {{0, 9}, -1},   {{10, 0}, 1},
        {{15, 25}, 39},    {{188, 118}, 227},  {{189, 5}, -1}, {{190, 5}, -1}, {{5, 119}, -1},
        {{5, 120}, -1},    {{-1, 0}, -1},      {{0, -1}, -1},  {{179, 110}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PaletteCellAt(c.client), c.cell) << c.client.x() << "," << c.client.y();
}

TEST(ColorPaletteLayoutTest, PlacementKeepsThePaletteOnScreen) {
    const QSize screen(800, 600);
    struct Case {
        QRect picker;
        QPoint palette;
    };
    // The palette is 191 by 150 and starts on the picker's last line, 10 + 20 - 1 = 29. At the
    // right edge x becomes 800 - 191 = 609. A picker at y = 431 gives 450 + 150 = 600, which still
    // fits; at 432 the sum is 601, so the palette moves up by its height, 451 - 150 = 301.
    const Case cases[] = {
        {{10, 10, 40, 20}, {10, 29}},     // below, overlapping the picker's last row
        {{780, 10, 20, 20}, {609, 29}},   // right edge: shifted left, fully on screen
        {{-5, 10, 40, 20}, {0, 29}},      // left edge
        {{10, 570, 40, 20}, {10, 439}},   // bottom edge: above the picker
        {{10, 431, 40, 20}, {10, 450}},   // just fits
        {{10, 432, 40, 20}, {10, 301}},
    };
    for (const Case& c : cases) EXPECT_EQ(PalettePosition(c.picker, screen), c.palette) << c.picker.x() << "," << c.picker.y();
}

TEST(ColorPaletteLayoutTest, DropperCursorRows) {
    const auto rows = DropperCursorRows();
    EXPECT_EQ(rows[0], (CursorRow{0x000E, 0x000E}));
    EXPECT_EQ(rows[8], (CursorRow{0x0440, 0x07C0}));
    EXPECT_EQ(rows[15], (CursorRow{0xC000, 0xC000}));
    const QCursor cursor = MakeDropperCursor();
    // The hot spot lies in column 0 of row 15, the last row checked above, although the bitmap
    // itself is 32 by 32.
    EXPECT_EQ(cursor.hotSpot(), QPoint(0, 15));
    EXPECT_EQ(cursor.bitmap().size(), QSize(32, 32));
}

// A picker in a shown owner window, with a fixed screen reader.
class ColorPickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reader is shared beyond this fixture, so the one it replaces is kept and put back in
        // TearDown. Otherwise later tests would read this fixed colour.
        previousReader_ = SetScreenPixelReader([](QPoint) { return std::optional<COLORREF>(kScreenColour); });
        owner.resize(300, 300);
        picker.setGeometry(20, 20, 40, 22);
        // This id comes back in the command message, where Command() expects it.
        picker.SetDlgCtrlID(1033);
        picker.SetMessageTarget(owner.Target());
        owner.show();
        QApplication::setActiveWindow(&owner);
    }
    void TearDown() override {
        SetScreenPixelReader(std::move(previousReader_));
        // Leave no pointer over the spot where later tests show their windows.
        QCursor::setPos(-10000, -10000);
    }

    std::vector<RecordingReceiver::Seen> Commands() {
        return {owner.Delivered().begin(), owner.Delivered().end()};
    }
    // The command a colour change sends: the control id alone in the first parameter, with nothing
    // in its high word, and the picker's address in the second. Comparing against a list of one
    // also proves that it was sent once.
    RecordingReceiver::Seen Command() const {
        return {WM_COMMAND, 1033, reinterpret_cast<LPARAM>(&picker)};
    }
    // Leaves whatever cell an earlier palette left hovered.
    static void MoveOntoGrid(CColorPalette& palette) { QTest::mouseMove(&palette, QPoint(9, 9)); }

    // Neither a grey nor made of multiples of 51, so it matches no palette cell and can come only
    // from the reader.
    static constexpr COLORREF kScreenColour = RGB(1, 2, 3);
    // Declared before the picker, which is its child. Members are destroyed in reverse order, so
    // the picker goes first and leaves its parent; the other way round, the owner would try to
    // delete a member.
    RecordingReceiver owner{WM_COMMAND};
    CColorPicker picker{&owner};

private:
    ScreenPixelReader previousReader_;
};

TEST_F(ColorPickerTest, PressAndReleaseKeepTheOpenPaletteThenACellIsPicked) {
    EXPECT_EQ(picker.GetColor(), RGB(255, 0, 0));
    // The press alone opens the palette. The release that ends the same click goes to the picker
    // and must not close it again.
    QTest::mousePress(&picker, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(picker.IsPaletteOpen());
    CColorPalette* palette = picker.Palette();
    EXPECT_EQ(palette->windowTitle(), "Palatte");
    EXPECT_EQ(palette->size(), QSize(191, 150));
    EXPECT_EQ(palette->CurrentColor(), RGB(255, 0, 0));
    QTest::mouseRelease(&picker, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(picker.IsPaletteOpen());

    // (9, 9) is in the gap between cells, so no cell is hovered and the next move onto a cell is a
    // real change.
    MoveOntoGrid(*palette);
    QTest::mouseMove(palette, QPoint(15, 25));
    EXPECT_EQ(palette->HoveredCell(), 39);
    EXPECT_EQ(palette->CurrentColor(), PaletteCellColor(39));
    // The click on a cell does three things at once: it closes the palette, takes the colour over
    // and posts one command.
    QTest::mouseClick(palette, Qt::LeftButton, {}, QPoint(15, 25));
    EXPECT_FALSE(picker.IsPaletteOpen());
    EXPECT_EQ(picker.GetColor(), PaletteCellColor(39));
    EXPECT_EQ(Commands(), std::vector{Command()});
}

TEST_F(ColorPickerTest, ReleaseOverTheLowerBandKeepsTheColourAndPostsNothing) {
    QTest::mousePress(&picker, Qt::LeftButton, {}, QPoint(10, 10));
    CColorPalette* palette = picker.Palette();
    ASSERT_NE(palette, nullptr);
    MoveOntoGrid(*palette);
    // Hovers a cell first, so that the palette shows another colour and the return to red below
    // can be seen.
    QTest::mouseMove(palette, QPoint(45, 45));
    EXPECT_NE(palette->CurrentColor(), RGB(255, 0, 0));
    // The grid ends at y = 119, and y = 135 is in the band below it but still inside the 150 pixel
    // high palette. There the colour the picker came with is shown again.
    QTest::mouseMove(palette, QPoint(60, 135));
    EXPECT_EQ(palette->CurrentColor(), RGB(255, 0, 0));
    QTest::mouseRelease(palette, Qt::LeftButton, {}, QPoint(60, 135));
    EXPECT_FALSE(picker.IsPaletteOpen());
    EXPECT_EQ(picker.GetColor(), RGB(255, 0, 0));
    EXPECT_TRUE(Commands().empty());
}

TEST_F(ColorPickerTest, DragOutsideThePalettePicksTheScreenPixel) {
    QTest::mousePress(&picker, Qt::LeftButton, {}, QPoint(10, 10));
    CColorPalette* palette = picker.Palette();
    ASSERT_NE(palette, nullptr);
    // Negative coordinates are outside the palette, so the colour comes from the screen reader
    // instead of a cell.
    QTest::mouseMove(palette, QPoint(-40, -60));
    EXPECT_EQ(palette->CurrentColor(), kScreenColour);
    QTest::mouseRelease(palette, Qt::LeftButton, {}, QPoint(-40, -60));
    EXPECT_FALSE(picker.IsPaletteOpen());
    EXPECT_EQ(picker.GetColor(), kScreenColour);
    EXPECT_EQ(Commands(), std::vector{Command()});
}

TEST_F(ColorPickerTest, NoScreenPixelKeepsTheCurrentColour) {
    // Replaces the fixture's reader for this test with one that finds no pixel. The returned
    // reader can be dropped, because TearDown restores the one saved in SetUp.
    SetScreenPixelReader([](QPoint) { return std::optional<COLORREF>(); });
    QTest::mousePress(&picker, Qt::LeftButton, {}, QPoint(10, 10));
    CColorPalette* palette = picker.Palette();
    ASSERT_NE(palette, nullptr);
    QTest::mouseMove(palette, QPoint(-40, -60));
    EXPECT_EQ(palette->CurrentColor(), RGB(255, 0, 0));
    QTest::mouseRelease(palette, Qt::LeftButton, {}, QPoint(-40, -60));
    EXPECT_FALSE(picker.IsPaletteOpen());
    // The palette closes as usual, but the colour did not change, so no command is posted.
    EXPECT_TRUE(Commands().empty());
}

TEST_F(ColorPickerTest, SetColorFromTheOwnerPostsAsWell) {
    // A colour set from code posts the same command as one picked with the mouse.
    picker.SetColor(RGB(0, 128, 255));
    EXPECT_EQ(picker.GetColor(), RGB(0, 128, 255));
    EXPECT_EQ(Commands(), std::vector{Command()});
}

TEST_F(ColorPickerTest, DisabledPickerOpensNothing) {
    picker.setEnabled(false);
    QTest::mouseClick(&picker, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(picker.IsPaletteOpen());
    EXPECT_TRUE(Commands().empty());
}

TEST_F(ColorPickerTest, FullDialogSetsItsColour) {
    QTest::mouseClick(&picker, Qt::LeftButton, {}, QPoint(10, 10));
    CColorPalette* palette = picker.Palette();
    ASSERT_NE(palette, nullptr);
    MoveOntoGrid(*palette);
    QTest::mouseMove(palette, QPoint(15, 25));  // the palette shows another colour meanwhile
    bool answered = false;
    // The click on the dialog button returns only once the dialog is closed, so the answer has to
    // be queued before it. The timer then fires from the dialog's own event loop.
    QTimer::singleShot(0, [&answered] {
        // The test has no pointer to the dialog, so it looks for a visible one among the top-level
        // windows. The flag shows that one was found.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QColorDialog*>(window); dialog && dialog->isVisible()) {
                dialog->setCurrentColor(QColor(10, 20, 30));
                dialog->accept();
                answered = true;
            }
    });
    QTest::mouseClick(palette->DialogButton(), Qt::LeftButton);
    EXPECT_TRUE(answered);
    EXPECT_FALSE(picker.IsPaletteOpen());
    // The dialog's colour wins over the cell hovered before, and one command is posted for it.
    EXPECT_EQ(picker.GetColor(), RGB(10, 20, 30));
    EXPECT_EQ(Commands(), std::vector{Command()});
}

TEST_F(ColorPickerTest, PaintsSwatchMarkAndRaisedEdgeOnlyWhileClosed) {
    // Blue differs from the initial red, so the swatch pixels prove that the set colour is drawn.
    picker.SetColor(RGB(0, 0, 255));
    const QImage closed = uitest::Grab(picker);
    EXPECT_EQ(PixelAt(closed, 10, 10), RGB(0, 0, 255));
    EXPECT_EQ(PixelAt(closed, 0, 0), RGB(255, 255, 255));
    // The mark's first line, one pixel inside its little box at the bottom right.
    EXPECT_EQ(PixelAt(closed, 40 - 3 - 5 + 1, 22 - 3 - 3 + 1), RGB(0, 0, 0));
    QTest::mousePress(&picker, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(picker.IsPaletteOpen());
    const QImage open = uitest::Grab(picker);
    // The white corner belongs to the raised edge, which is gone while the palette is open; the
    // swatch stays the same.
    EXPECT_NE(PixelAt(open, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(open, 10, 10), RGB(0, 0, 255));
    const QImage palette = uitest::Grab(*picker.Palette());
    // (4, 4) is inside cell 0, which is white, and x = 9 is the gap next to it, which is drawn
    // black.
    EXPECT_EQ(PixelAt(palette, 4, 4), RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(palette, 9, 4), RGB(0, 0, 0));
    EXPECT_EQ(PixelAt(palette, 20, 135), RGB(0, 0, 255));  // preview swatch
    QTest::mouseRelease(&picker, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(picker.IsPaletteOpen());
    // The enlarged pictures are for looking at by eye and are saved only if UI_GRAB_DIR is set; no
    // check depends on them.
    if (qEnvironmentVariableIsSet("UI_GRAB_DIR")) {
        const QString dir = qEnvironmentVariable("UI_GRAB_DIR");
        closed.scaled(closed.size() * 4).save(dir + "/picker_closed.png");
        open.scaled(open.size() * 4).save(dir + "/picker_open.png");
        palette.scaled(palette.size() * 3).save(dir + "/palette.png");
    }
}

}  // namespace
