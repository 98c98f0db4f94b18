// The seek and volume bar: range and position rules, clicks and drags with
// their notices, the hover wait, and what it paints from solid bitmaps.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTest>

#include "app/setting.h"
#include "tests/ui/toolkit_test_support.h"
#include "tests/ui/ui_test_support.h"
#include "ui/layout/dlg_ctrl_id.h"
#include "ui/skin/static_progress.h"
#include "ui/layout/toolkit_messages.h"

namespace {

using uitest::MessageLog;
using uitest::PixelAt;
using uitest::Posted;

// The rules differ between the calls. Equal ends fall back to 1..100 and reversed ends are
// swapped, but SetRange leaves the position alone, even outside the new range (70 in 0..50).
// SetPos limits at both ends. OffsetPos limits at the upper end and then returns FALSE, while
// below the minimum it stores the value as it is: 10 - 20 gives -10. A step of 0 is refused and
// the old step stays.
TEST(StaticProgressTest, RangePositionStepAndOffsetRules) {
    enum Op { Range, Pos, Step, Offset };
    struct Case {
        const char* what;
        int startPos;  // set on 0..100 before the operation
        Op op;
        int a, b;
        BOOL result;  // ignored for Range
        int minimum, maximum, position, step;
    };
    const Case cases[] = {
        {"equal ends", 0, Range, 5, 5, TRUE, 1, 100, 0, 1},
        {"reversed ends", 0, Range, 100, 0, TRUE, 0, 100, 0, 1},
        {"range keeps position", 70, Range, 0, 50, TRUE, 0, 50, 70, 1},
        {"position above", 0, Pos, 1000, 0, TRUE, 0, 100, 100, 1},
        {"position below", 50, Pos, -3, 0, TRUE, 0, 100, 0, 1},
        {"step of 0", 0, Step, 0, 0, FALSE, 0, 100, 0, 1},
        {"step of 7", 0, Step, 7, 0, TRUE, 0, 100, 0, 7},
        {"offset past the end", 0, Offset, 150, 0, FALSE, 0, 100, 100, 1},
        {"offset below the start", 10, Offset, -20, 0, TRUE, 0, 100, -10, 1},
    };
    for (const Case& c : cases) {
        CStaticProgress bar;
        bar.SetRange(0, 100);
        bar.SetPos(c.startPos);
        BOOL result = TRUE;
        switch (c.op) {
            case Range: bar.SetRange(c.a, c.b); break;
            case Pos: result = bar.SetPos(c.a); break;
            case Step: result = bar.SetStep(c.a); break;
            case Offset: result = bar.OffsetPos(c.a); break;
        }
        int minimum = 0, maximum = 0;
        bar.GetRange(&minimum, &maximum);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(minimum, c.minimum) << c.what;
        EXPECT_EQ(maximum, c.maximum) << c.what;
        EXPECT_EQ(bar.GetPos(), c.position) << c.what;
        // StepIt moves by the step now held.
        const int before = bar.GetPos();
        // Widened so that StepIt is not stopped at an end: from 100 with step 1 it must reach 101.
        // This works because SetRange does not move the position.
        bar.SetRange(-1000, 1000);
        bar.StepIt();
        EXPECT_EQ(bar.GetPos(), before + c.step) << c.what;
    }
}

class SeekBarTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // With 200 pixels for 0..100, one position is two pixels wide, so the expected positions
        // are x / 2 rounded down.
        bar.resize(200, 20);
        bar.SetRange(0, 100);
        // The id comes back as the first parameter of each notice, followed by the position.
        SetDlgCtrlID(&bar, 507);
        bar.SetNotifyWnd(log.Target());
    }
    // Declared before the bar, so it is destroyed after it and the bar's notify target outlives
    // the bar.
    MessageLog log{WM_PROGRESS_SEEKED, WM_PROGRESS_SEEKING, WM_PROGRESS_HOVER};
    CStaticProgress bar;
};

TEST_F(SeekBarTest, PressMovesTheThumbDragPostsPositionsReleasePostsTheEnd) {
    // The last pixel gives 99, as 199 * 100 / 200 is 99.5 and is cut. The end of the range is
    // reached by dragging past the edge.
    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(199, 5));
    EXPECT_EQ(bar.GetPos(), 99);
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(199, 5));
    // A press and release without a move posts the end notice alone, with no position notices
    // before it.
    EXPECT_EQ(log.Take(), (std::vector<Posted>{{WM_PROGRESS_SEEKED, 507, 99}}));

    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(100, 5));
    EXPECT_EQ(bar.GetPos(), 50);
    EXPECT_TRUE(bar.IsDragging());
    EXPECT_TRUE(log.Take().empty());
    QTest::mouseMove(&bar, QPoint(200, 5));
    // Points outside the bar are held to the range, 260 to 100 and -30 to 0. A move that leaves
    // the position unchanged is posted all the same, hence two notices with 100.
    QTest::mouseMove(&bar, QPoint(260, 5));
    QTest::mouseMove(&bar, QPoint(-30, 5));
    // A leave does not end a drag.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&bar, &leave);
    QTest::mouseMove(&bar, QPoint(30, 5));
    // The release reports the position, not the release point.
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(190, 5));
    EXPECT_EQ(log.Take(), (std::vector<Posted>{{WM_PROGRESS_SEEKING, 507, 100},
                                               {WM_PROGRESS_SEEKING, 507, 100},
                                               {WM_PROGRESS_SEEKING, 507, 0},
                                               {WM_PROGRESS_SEEKING, 507, 15},
                                               {WM_PROGRESS_SEEKED, 507, 15}}));
    EXPECT_FALSE(bar.IsDragging());
}

TEST_F(SeekBarTest, WithoutANotifyWindowTheThumbMovesAndNothingIsPosted) {
    CStaticProgress alone;
    alone.resize(200, 20);
    alone.SetRange(0, 100);
    QTest::mousePress(&alone, Qt::LeftButton, {}, QPoint(40, 5));
    QTest::mouseMove(&alone, QPoint(120, 5));
    QTest::mouseRelease(&alone, Qt::LeftButton, {}, QPoint(120, 5));
    // A hover timer call must also do no harm when there is no window to notify.
    alone.OnTimer(CStaticProgress::kHoverTimerId);
    EXPECT_EQ(alone.GetPos(), 60);
    EXPECT_TRUE(log.Take().empty());
}

// Counts key presses, to show that the bar watching for input neither swallows a key meant for
// another widget nor delivers it twice.
class KeyCounter : public QWidget {
public:
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++presses; }
};

TEST_F(SeekBarTest, ARestingPointerIsReportedOnceAndAnyInputEndsTheWait) {
    uitest::HoverMove(bar, QPoint(20, 5));
    EXPECT_TRUE(bar.IsHoverWaiting());
    // A second move restarts the wait; only its point counts.
    uitest::HoverMove(bar, QPoint(150, 5));
    EXPECT_TRUE(bar.IsHoverWaiting());
    // Handling the events already queued must not end the wait.
    QCoreApplication::processEvents();
    EXPECT_TRUE(bar.IsHoverWaiting());
    // The timer handler is called by hand to avoid real waiting. The first call posts the notice
    // and ends the wait, so the second finds nothing to report.
    bar.OnTimer(CStaticProgress::kHoverTimerId);
    bar.OnTimer(CStaticProgress::kHoverTimerId);
    EXPECT_EQ(log.Take(), (std::vector<Posted>{{WM_PROGRESS_HOVER, 507, 75}}));
    EXPECT_FALSE(bar.IsHoverWaiting());

    // A key press anywhere ends the wait and still reaches its widget once.
    KeyCounter other;
    uitest::HoverMove(bar, QPoint(60, 5));
    // The key goes to another widget, so the bar has to notice input that is not its own.
    QTest::keyPress(&other, Qt::Key_A);
    bar.OnTimer(CStaticProgress::kHoverTimerId);
    EXPECT_EQ(other.presses, 1);
    EXPECT_TRUE(log.Take().empty());
    EXPECT_FALSE(bar.IsHoverWaiting());

    // So does leaving the bar.
    uitest::HoverMove(bar, QPoint(60, 5));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&bar, &leave);
    bar.OnTimer(CStaticProgress::kHoverTimerId);
    EXPECT_TRUE(log.Take().empty());
}

// Columns of row y in the colour.
int CountColour(const QImage& image, int y, COLORREF colour) {
    int count = 0;
    for (int x = 0; x < image.width(); ++x) count += PixelAt(image, x, y) == colour;
    return count;
}

TEST_F(SeekBarTest, FillCoversTheFractionAndTheThumbStaysInside) {
    const QString track = uitest::WriteSolidPicture("track.bmp", {10, 20}, QColor(0, 0, 255));
    const QString fill = uitest::WriteSolidPicture("fill.bmp", {10, 20}, QColor(255, 0, 0));
    const QString thumb = uitest::WriteSolidPicture("thumb.bmp", {10, 10}, QColor(0, 255, 0));
    bar.SetBarImages(track, fill);
    bar.SetThumbImage(thumb);
    // Expected columns on a bar 200 wide with a thumb 10 wide. At 50 the fill is 100 columns and
    // the thumb stands centred on its edge, at 95 to 104. At 100 the thumb is held inside, at 190
    // and not at 195.
    struct Case {
        int position;
        int filled;
        int thumbLeft;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{50, 100, 95}, Case{100, 200, 190}}) {
        bar.SetPos(c.position);
        const QImage picture = uitest::Grab(bar);
        // Row 1 is above the thumb, which keeps its own height, centred.
        EXPECT_EQ(CountColour(picture, 1, RGB(255, 0, 0)), c.filled) << c.position;
        EXPECT_EQ(CountColour(picture, 1, RGB(0, 0, 255)), 200 - c.filled) << c.position;
        // The thumb is 10 high in a bar of 20, so it covers rows 5 to 14; rows 4 and 15 lie just
        // outside.
        EXPECT_EQ(CountColour(picture, 4, RGB(0, 255, 0)), 0) << c.position;
        EXPECT_EQ(CountColour(picture, 5, RGB(0, 255, 0)), 10) << c.position;
        EXPECT_EQ(CountColour(picture, 15, RGB(0, 255, 0)), 0) << c.position;
        EXPECT_EQ(PixelAt(picture, c.thumbLeft, 10), RGB(0, 255, 0)) << c.position;
        EXPECT_EQ(PixelAt(picture, c.thumbLeft + 9, 10), RGB(0, 255, 0)) << c.position;
    }
    // Below the minimum: the stored value stays, the picture shows no fill.
    bar.SetPos(10);
    bar.OffsetPos(-20);
    EXPECT_EQ(bar.GetPos(), -10);
    EXPECT_EQ(CountColour(uitest::Grab(bar), 1, RGB(0, 0, 255)), 200);

    // A thumb as high as the bar is stretched to its height; a failed thumb
    // load keeps the thumb.
    bar.SetThumbImage(uitest::WriteSolidPicture("tall.bmp", {10, 40}, QColor(0, 255, 0)));
    // The order matters: the tall thumb is loaded first, so the 10 green columns in row 1 show
    // both that it was fitted to the bar and that the failed load did not remove it.
    bar.SetThumbImage(QString::fromStdString(testsupport::HomeRoot()) + "/missing.bmp");
    bar.SetPos(50);
    EXPECT_EQ(CountColour(uitest::Grab(bar), 1, RGB(0, 255, 0)), 10);
}

TEST_F(SeekBarTest, MissingBitmapsLeaveThePlainGround) {
    bar.SetBarImages(QStringLiteral("/nowhere/a.bmp"), QStringLiteral("/nowhere/b.bmp"));
    bar.SetPos(50);
    const QImage picture = uitest::Grab(bar);
    // The position is 50, yet without bitmaps no fill is drawn and the whole row keeps the ground
    // colour.
    EXPECT_EQ(CountColour(picture, 10, RGB(242, 242, 242)), 200);
    bar.SetTooltipText(QStringLiteral("Volume"));
    bar.SetTooltipText(QString());
    // An empty text is ignored and the earlier tooltip stays.
    EXPECT_EQ(bar.toolTip(), QStringLiteral("Volume"));
}

TEST_F(SeekBarTest, ResourceBitmapsComeFromTheThemeResourceFolder) {
    const QString folder = CSetting::GetInstance()->GetThemeFolder() + "res/";
    QDir().mkpath(folder);
    const QString red = uitest::WriteSolidPicture("r.bmp", {4, 20}, QColor(255, 0, 0));
    const QString green = uitest::WriteSolidPicture("g.bmp", {4, 20}, QColor(0, 255, 0));
    // QFile::copy does not overwrite, so a file left by an earlier run would make it fail.
    QFile::remove(folder + "90001.bmp");
    QFile::remove(folder + "90002.bmp");
    ASSERT_TRUE(QFile::copy(red, folder + "90001.bmp"));
    ASSERT_TRUE(QFile::copy(green, folder + "90002.bmp"));
    // The track comes first and the fill second, so the track is green and the fill red.
    bar.SetBarBitmaps(90002, 90001);
    bar.SetThumbBitmap(90002);
    bar.SetPos(50);
    QImage picture = uitest::Grab(bar);
    // The fill is 100 columns wide, but the thumb is as high as the bar and covers the columns 98
    // and 99 of it. The green count is the 100 columns of track plus those two, since the thumb is
    // green as well.
    EXPECT_EQ(CountColour(picture, 1, RGB(255, 0, 0)), 98);  // thumb 4 wide at 98..101
    EXPECT_EQ(CountColour(picture, 1, RGB(0, 255, 0)), 102);
    // A missing resource leaves the thumb empty.
    bar.SetThumbBitmap(90009);
    picture = uitest::Grab(bar);
    EXPECT_EQ(CountColour(picture, 1, RGB(255, 0, 0)), 100);
    QFile::remove(folder + "90001.bmp");
    QFile::remove(folder + "90002.bmp");
    // rmdir removes an empty folder and nothing else, so other resources of the theme would stay
    // in place.
    QDir().rmdir(folder);
}

}  // namespace
