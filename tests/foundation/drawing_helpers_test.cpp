/*
 * Checks the drawing helpers against exact pixels, sizes and coordinates: fonts, fills and
 * outlines, text measuring, value mapping, window placement and bitmap files. Painting tests draw
 * through a gui::Dc onto a small white canvas, then compare it as a text map (Ink), as the bounds
 * of what differs from the background (InkBounds) or pixel by pixel. Measuring tests use a gui::Dc
 * with no image behind it. Window tests act on real QWidget objects that are not shown, and bitmap
 * tests write their own files under the test home folder.
 */
#include "foundation/drawing_helpers.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <string>

#include "platform/gui/dc.h"
#include "platform/gui/gdi_types.h"
#include "platform/gui/window_helpers.h"
#include "tests/platform/gui/image_pixels.h"
#include "tests/support/test_home.h"

namespace {

using testpixels::Canvas;
using testpixels::HasColour;
using testpixels::Ink;
using testpixels::InkBounds;
using testpixels::kBlue;
using testpixels::kGreen;
using testpixels::kRed;
using testpixels::kWhite;

// ---------------------------------------------------------------- fonts

TEST(DrawingFontsTest, IconTitleFontIsTheSystemFamilyAtAPixelSize) {
    // The first argument is the pixel size and the second the weight, where 700 comes out as
    // QFont::Bold and 400 as QFont::Normal.
    const QFont font = CreateIconTitleFont(12, 700);
    EXPECT_EQ(font.family(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    EXPECT_EQ(font.pixelSize(), 12);
    EXPECT_EQ(font.weight(), QFont::Bold);
    EXPECT_EQ(CreateIconTitleFont(19, 400).weight(), QFont::Normal);
}

TEST(DrawingFontsTest, FaceFontFollowsTheHeightSignRule) {
    // Without a face name, null or empty, the caller gets no font at all instead of a default one,
    // so the result has to be checked before use.
    EXPECT_FALSE(CreateFaceFont(14, QString(), 400).has_value());
    EXPECT_FALSE(CreateFaceFont(14, "", 400).has_value());

    // Face names are cut to 31 characters, the room a Windows LOGFONT has beside its terminator:
    // of the 40 letters the first 31 remain.
    const QString longFace(40, QChar('F'));
    EXPECT_EQ(CreateFaceFont(-14, longFace, 400)->family(), longFace.left(31));

    // A negative height is the character height, so -14 becomes a pixel size of 14 directly.
    const QFont character = *CreateFaceFont(-14, "DejaVu Sans", 700);
    EXPECT_EQ(character.pixelSize(), 14);
    EXPECT_EQ(character.weight(), QFont::Bold);

    // A positive height is the cell: ascent and descent together.
    const QFont cell = *CreateFaceFont(30, "DejaVu Sans", 400);
    const QFontMetricsF metrics(cell);
    // Ascent and descent together exceed the pixel size in this font, so a 30 pixel cell needs a
    // smaller size. The tolerance of 1.5 is there because whole pixel sizes cannot hit every cell
    // height exactly.
    EXPECT_LT(cell.pixelSize(), 30);
    EXPECT_NEAR(metrics.ascent() + metrics.descent(), 30.0, 1.5);
}

// ---------------------------------------------------------------- fills and outlines

// Draws with each helper on a context whose every setting is unusual, and
// checks that none of them is changed afterwards.
TEST(DrawingHelpersTest, HelpersLeaveTheContextAsTheyFoundIt) {
    // The name is used for the failure trace. The missing bitmap covers the path where nothing can
    // be drawn, and the measuring size of 19 differs from the 23 selected below, so a font left
    // behind would show.
    const std::pair<const char*, std::function<void(gui::Dc&)>> helpers[] = {
        {"FillRectColor", [](gui::Dc& dc) { FillRectColor(dc, RECT{1, 1, 9, 9}, kRed); }},
        {"FrameRectColor", [](gui::Dc& dc) { FrameRectColor(dc, 1, 1, 9, 9, kRed); }},
        {"FillRoundRectColor", [](gui::Dc& dc) { FillRoundRectColor(dc, 1, 1, 9, 9, 4, 4, kRed); }},
        {"FillRoundRectColor RECT",
         [](gui::Dc& dc) { FillRoundRectColor(dc, RECT{1, 1, 9, 9}, 4, 4, kRed); }},
        {"FrameRoundRectColor", [](gui::Dc& dc) { FrameRoundRectColor(dc, 1, 1, 9, 9, 4, 4, kRed); }},
        {"FrameRoundRectColor RECT",
         [](gui::Dc& dc) { FrameRoundRectColor(dc, RECT{1, 1, 9, 9}, 4, 4, kRed); }},
        {"DrawRectangle", [](gui::Dc& dc) { DrawRectangle(dc, 1, 1, 9, 9); }},
        {"DrawArcColor", [](gui::Dc& dc) { DrawArcColor(dc, kRed, 5, 5, 3, 0.0f, 270.0f); }},
        {"DrawCornerMarks",
         [](gui::Dc& dc) { DrawCornerMarks(dc, 1, 1, 9, 9, kRed, true, true, true, true); }},
        {"MeasureText", [](gui::Dc& dc) { MeasureText(dc, "text", 4); }},
        {"MeasureCString", [](gui::Dc& dc) { MeasureCString(dc, "text"); }},
        {"MeasureTextWithFont", [](gui::Dc& dc) { MeasureTextWithFont(dc, 19, "text", 4); }},
        {"DrawBitmapFile", [](gui::Dc& dc) { DrawBitmapFile(dc, "missing.bmp", RECT{0, 0, 4, 4}); }},
    };
    for (const auto& [name, helper] : helpers) {
        SCOPED_TRACE(name);
        QImage image = Canvas(10, 10);
        gui::Dc dc(&image);
        dc.SetBkColor(kGreen);
        dc.SetBkMode(gui::TRANSPARENT);
        dc.SetTextColor(kBlue);
        dc.SelectPen(gui::Pen{gui::PenStyle::Dot, 1, kBlue});
        dc.SelectBrush(gui::Brush{false, kGreen});
        dc.SelectFont(CreateIconTitleFont(23, 700));
        // Kept by value, so the helper cannot alter it. The current position is not among the
        // fields compared below; DrawArcColor moves it on purpose.
        const gui::DcState before = dc.State();
        helper(dc);
        const gui::DcState& after = dc.State();
        EXPECT_EQ(after.backgroundColour, before.backgroundColour);
        EXPECT_EQ(after.backgroundMode, before.backgroundMode);
        EXPECT_EQ(after.textColour, before.textColour);
        EXPECT_EQ(after.pen, before.pen);
        EXPECT_EQ(after.brush, before.brush);
        EXPECT_EQ(after.font, before.font);
    }
}

TEST(DrawingHelpersTest, FillRectColorPaintsTheRectangleOnly) {
    QImage image = Canvas(6, 4);
    {
        gui::Dc dc(&image);
        // Right and bottom are excluded: the edges 1, 1, 4, 3 cover columns 1 to 3 and rows 1 to
        // 2.
        FillRectColor(dc, RECT{1, 1, 4, 3}, kRed);
    }
    EXPECT_EQ(Ink(image, kRed),
              "......\n"
              ".###..\n"
              ".###..\n"
              "......\n");
    // QRect takes left, top, width and height here, so the same area reads 1, 1, 3, 2.
    EXPECT_EQ(InkBounds(image, kWhite), QRect(1, 1, 3, 2));
}

TEST(DrawingHelpersTest, FrameRectColorIsAOnePixelOutlineInTheColour) {
    QImage image = Canvas(7, 5);
    {
        gui::Dc dc(&image);
        // The outline lies inside the excluded edges: right 6 puts the last column at 5, and
        // bottom 5 puts the last row at 4.
        FrameRectColor(dc, 1, 1, 6, 5, RGB(255, 0, 0));
    }
    // RGB(255, 0, 0) is red, never blue.
    EXPECT_EQ(image.pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(Ink(image, kRed),
              ".......\n"
              ".#####.\n"
              ".#...#.\n"
              ".#...#.\n"
              ".#####.\n");
}

TEST(DrawingHelpersTest, FillRoundRectColorIsOutlinedWithTheSelectedPen) {
    QImage image = Canvas(12, 12);
    {
        gui::Dc dc(&image);
        // The colour argument sets the inside alone; the border comes from the pen selected in the
        // context. A blue pen with a red fill tells the two apart.
        dc.SelectPen(gui::Pen{.colour = kBlue});
        FillRoundRectColor(dc, 1, 1, 11, 11, 4, 4, kRed);
    }
    EXPECT_TRUE(HasColour(image, 6, 1, kBlue));   // top edge
    EXPECT_TRUE(HasColour(image, 10, 6, kBlue));  // right edge, right - 1
    EXPECT_TRUE(HasColour(image, 6, 6, kRed));    // inside
    EXPECT_FALSE(HasColour(image, 1, 1, kBlue));  // rounded corner
    EXPECT_EQ(InkBounds(image, kWhite), QRect(1, 1, 10, 10));
}

TEST(DrawingHelpersTest, FrameRoundRectColorDrawsTheOutlineOnlyAndBothFormsAgree) {
    QImage fromInts = Canvas(12, 12);
    QImage fromRect = Canvas(12, 12);
    {
        gui::Dc dc(&fromInts);
        FrameRoundRectColor(dc, 1, 1, 11, 11, 6, 6, kRed);
    }
    {
        gui::Dc dc(&fromRect);
        FrameRoundRectColor(dc, RECT{1, 1, 11, 11}, 6, 6, kRed);
    }
    // Both overloads must give the same picture, so the checks after this need just one of the two
    // canvases.
    EXPECT_EQ(fromInts, fromRect);
    EXPECT_TRUE(HasColour(fromInts, 6, 1, kRed));
    EXPECT_TRUE(HasColour(fromInts, 6, 6, kWhite));
    EXPECT_EQ(InkBounds(fromInts, kWhite), QRect(1, 1, 10, 10));
}

TEST(DrawingHelpersTest, CornerMarksAreThreePixelLsAndNothingElse) {
    QImage all = Canvas(9, 7);
    QImage two = Canvas(9, 7);
    {
        gui::Dc dc(&all);
        DrawCornerMarks(dc, 1, 1, 8, 7, kRed, true, true, true, true);
    }
    {
        gui::Dc dc(&two);
        // With the second and third flags set, the marks appear at the top right and the bottom
        // left.
        DrawCornerMarks(dc, 1, 1, 8, 7, kRed, false, true, true, false);
    }
    // The marked area is 7 columns by 6 rows. Two three-pixel arms fill the full height of a side,
    // so the sides look unbroken, while the top and bottom keep a one-pixel gap at column 4.
    EXPECT_EQ(Ink(all, kRed),
              ".........\n"
              ".###.###.\n"
              ".#.....#.\n"
              ".#.....#.\n"
              ".#.....#.\n"
              ".#.....#.\n"
              ".###.###.\n");
    EXPECT_EQ(Ink(two, kRed),
              ".........\n"
              ".....###.\n"
              ".......#.\n"
              ".......#.\n"
              ".#.......\n"
              ".#.......\n"
              ".###.....\n");
    EXPECT_EQ(InkBounds(all, kWhite), QRect(1, 1, 7, 6));
}

TEST(DrawingHelpersTest, ArcStartsWithALineTurnsCounterClockwiseAndEndsThere) {
    QImage image = Canvas(20, 20);
    POINT end{};
    {
        gui::Dc dc(&image);
        // The helper draws a line from the current position to the start of the arc, so this point
        // decides where the lead-in begins.
        dc.MoveTo(2, 10);
        // From 180 degrees (the left) over 90 degrees counter-clockwise on
        // screen: down to the bottom of the circle.
        DrawArcColor(dc, kRed, 10, 10, 5, 180.0f, 90.0f);
        end = dc.GetCurrentPosition();
    }
    // 180 + 90 = 270 degrees points straight down on the screen, so the arc ends one radius below
    // the centre, at (10, 10 + 5), and the current position is left there.
    EXPECT_EQ(end.x, 10);
    EXPECT_EQ(end.y, 15);
    // The lead-in line from (2, 10) to the arc's start (5, 10).
    for (int x = 2; x <= 5; ++x) EXPECT_TRUE(HasColour(image, x, 10, kRed)) << x;
    EXPECT_FALSE(HasColour(image, 1, 10, kRed));
    // On the arc at 225 degrees: (6.46, 13.54).
    EXPECT_TRUE(HasColour(image, 6, 13, kRed) || HasColour(image, 7, 14, kRed) ||
                HasColour(image, 6, 14, kRed) || HasColour(image, 7, 13, kRed));
    // Nothing above the centre line or right of the centre: not clockwise.
    const QRect drawn = InkBounds(image, kWhite);
    // The left bound is the start of the lead-in line, not the circle, whose leftmost point is at
    // 5. The bottom may be row 14 or 15, which leaves room for how the curve is turned into
    // pixels.
    EXPECT_EQ(drawn.left(), 2);
    EXPECT_EQ(drawn.top(), 10);
    EXPECT_LE(drawn.right(), 10);
    EXPECT_GE(drawn.bottom(), 14);
    EXPECT_LE(drawn.bottom(), 15);
}

// ---------------------------------------------------------------- measuring

TEST(DrawingMeasureTest, MeasureTextWritesTheHeightOnlyWhenItMeasures) {
    gui::Dc dc;
    dc.SelectFont(CreateIconTitleFont(12, 400));
    // No measurement gives -7, so finding it again proves that the height was not written when the
    // count is zero or the text is empty or null.
    int height = -7;
    EXPECT_EQ(MeasureText(dc, "abc", 0, &height), 0);
    EXPECT_EQ(MeasureText(dc, "", 3, &height), 0);
    EXPECT_EQ(MeasureText(dc, QString(), 3, &height), 0);
    EXPECT_EQ(height, -7);

    const SIZE ab = dc.GetTextExtent("ab");
    // The count limits the text to its first two characters, so the result must match "ab".
    EXPECT_EQ(MeasureText(dc, "abc", 2, &height), ab.cx);
    EXPECT_EQ(height, ab.cy);
    // A count beyond the end measures the whole text, and the height pointer may be left out.
    EXPECT_EQ(MeasureText(dc, "abc", 99), dc.GetTextExtent("abc").cx);
}

TEST(DrawingMeasureTest, MeasureCStringGivesTheWholeExtent) {
    gui::Dc dc;
    dc.SelectFont(CreateIconTitleFont(14, 400));
    // As with MeasureText, empty text returns 0 and leaves the output untouched, which the -1
    // values make visible.
    SIZE extent{-1, -1};
    EXPECT_EQ(MeasureCString(dc, "", &extent), 0);
    EXPECT_EQ(extent.cx, -1);
    EXPECT_EQ(extent.cy, -1);
    const SIZE expected = dc.GetTextExtent("Channel 12");
    EXPECT_EQ(MeasureCString(dc, "Channel 12", &extent), expected.cx);
    EXPECT_EQ(extent.cx, expected.cx);
    EXPECT_EQ(extent.cy, expected.cy);
    EXPECT_EQ(MeasureCString(dc, "Channel 12"), expected.cx);
}

TEST(DrawingMeasureTest, MeasureTextWithFontUsesTheIconTitleFontOfThatSize) {
    gui::Dc dc;
    // The context holds a large bold font, so a match with the size 10, weight 400 reference can
    // come only from the font the helper picks for itself.
    dc.SelectFont(CreateIconTitleFont(30, 700));
    gui::Dc reference;
    reference.SelectFont(CreateIconTitleFont(10, 400));
    int height = 0;
    EXPECT_EQ(MeasureTextWithFont(dc, 10, "Speed", 5, &height), reference.GetTextExtent("Speed").cx);
    EXPECT_EQ(height, reference.GetTextExtent("Speed").cy);
}

// ---------------------------------------------------------------- geometry

TEST(DrawingGeometryTest, PointsOnEveryEdgeAreInside) {
    // The arguments are left, top, right, bottom, then the point. Unlike the painted rectangles,
    // right and bottom count as inside: (10, 5) is in and (11, 5) is out.
    EXPECT_TRUE(PointInRect(0, 0, 10, 5, 10, 5));
    EXPECT_TRUE(PointInRect(0, 0, 10, 5, 0, 0));
    EXPECT_FALSE(PointInRect(0, 0, 10, 5, 11, 5));
    EXPECT_FALSE(PointInRect(0, 0, 10, 5, 3, -1));
    // One differing coordinate is enough; the two cases below change y alone and x alone.
    EXPECT_FALSE(PositionsDiffer({-1, -1}, {-1, -1}));
    EXPECT_TRUE(PositionsDiffer({0, -1}, {0, 2}));
    EXPECT_TRUE(PositionsDiffer({1, 2}, {0, 2}));
}

TEST(DrawingGeometryTest, ValuesMapOntoPixels) {
    // The area is 100 wide and 50 high. Values grow to the right in x but upwards in y, so the
    // minimum maps to the bottom edge, 70.
    const RECT rect{10, 20, 110, 70};
    struct Case {
        double value, minimum, maximum;
        int x, y;
    };
    // For 33.9, x is 10 + 33.9 = 43.9, cut to 43, and y is 70 - 0.339 * 50 = 53.05, cut to 53.
    // Cutting the y offset first would give 70 - 16 = 54. An empty or reversed range gives a plain
    // 0, not the rectangle's edge.
    const Case cases[] = {
        {0, 0, 100, 10, 70},      // the minimum: left, bottom
        {100, 0, 100, 110, 20},   // the maximum: right, top
        {50, 0, 100, 60, 45},
        {33.9, 0, 100, 43, 53},   // truncated toward zero
        {5, 5, 5, 0, 0},          // minimum = maximum
        {5, 6, 5, 0, 0},          // minimum > maximum
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ValueToX(rect, c.value, c.minimum, c.maximum), c.x) << c.value;
        EXPECT_EQ(ValueToY(rect, c.value, c.minimum, c.maximum), c.y) << c.value;
    }
    // A rectangle with no width, or no height for y, also gives 0 instead of its left or top edge.
    EXPECT_EQ(ValueToX(RECT{10, 20, 10, 70}, 50, 0, 100), 0);
    EXPECT_EQ(ValueToY(RECT{10, 20, 110, 20}, 50, 0, 100), 0);
}

TEST(DrawingGeometryTest, InterpolationAlongALine) {
    // The arguments are two points and then the known coordinate: the line from (10, 0) to (20,
    // 10) has x = 15 at y = 5. Where no single answer exists, a level line for x or an upright
    // line for y, the result is -1.
    EXPECT_EQ(InterpolateX(10, 0, 20, 10, 5), 15);
    EXPECT_EQ(InterpolateX(10, 5, 20, 5, 7), -1);
    EXPECT_EQ(InterpolateX(10, 0, 10, 50, 3), 10);
    EXPECT_EQ(InterpolateX(0, 0, 10, 3, 1), 3);  // 3.33 truncated
    EXPECT_EQ(InterpolateY(10, 0, 10, 50, 3), -1);
    EXPECT_EQ(InterpolateY(0, 7, 10, 7, 3), 7);
    EXPECT_EQ(InterpolateY(0, 0, 10, 20, 5), 10);
    // The direction of the line does not matter: one third of the way from (0, 0) to (-3, 10) is
    // 3.33, cut to 3.
    EXPECT_EQ(InterpolateY(0, 0, -3, 10, -1), 3);
}

TEST(DrawingGeometryTest, RoundingRules) {
    struct Case {
        double value;
        int halfAway;
    };
    // Halves move away from zero on both sides, so 2.5 gives 3 and -2.5 gives -3. The values 87.5
    // and 66.67 are the offsets that the placement table below depends on.
    const Case halfAway[] = {{2.3, 2}, {2.5, 3}, {3.0, 3}, {1.0, 1}, {1.5, 2}, {0.49, 0},
                             {-2.3, -2}, {-2.5, -3}, {-0.5, -1}, {87.5, 88}, {66.67, 67}};
    for (const Case& c : halfAway) EXPECT_EQ(RoundHalfAway(c.value), c.halfAway) << c.value;
    // RoundToInt sends halves to the even neighbour instead: 2.5 gives 2 but 3.5 gives 4. The two
    // functions are therefore not interchangeable.
    EXPECT_EQ(RoundToInt(2.5f), 2);
    EXPECT_EQ(RoundToInt(3.5f), 4);
    EXPECT_EQ(RoundToInt(-2.5f), -2);
    EXPECT_EQ(RoundToInt(2.6f), 3);
}

// ---------------------------------------------------------------- windows

struct Placement {
    // In the table mode 2 fits a 16:9 area and mode 3 a 4:3 area, centred in the given edges;
    // modes 0, 1 and 5 return the edges unchanged.
    int left, top, right, bottom, mode;
    RECT expected;
};

// First row: 400 wide needs 400 * 9 / 16 = 225 in height, the spare 175 halves to 87.5, rounded to
// 88, and the bottom is 88 + 225 = 313. In the second row the right edge is 333, one less than a
// width rounded up to 267 would give.
const Placement kPlacements[] = {
    {0, 0, 400, 400, 2, {0, 88, 400, 313}},    // 16:9, offset 87.5 -> 88
    {0, 0, 400, 200, 3, {67, 0, 333, 200}},    // 4:3, 266.67 wide, offset 66.67 -> 67
    {10, 20, 410, 320, 3, {10, 20, 410, 320}}, // already 4:3
    {5, 5, 105, 105, 3, {5, 18, 105, 93}},     // 75 high, offset 12.5 -> 13
    {0, 0, 400, 400, 0, {0, 0, 400, 400}},
    {0, 0, 400, 400, 1, {0, 0, 400, 400}},
    {3, 7, 307, 211, 5, {3, 7, 307, 211}},
};

TEST(DrawingWindowsTest, KeepAspectPlacementTable) {
    for (const Placement& p : kPlacements) {
        const std::optional<RECT> got = KeepAspectPlacement(p.left, p.top, p.right, p.bottom, p.mode);
        // Fatal, because the result is dereferenced right after.
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(gui::ToQRect(*got), gui::ToQRect(p.expected))
            << p.left << "," << p.top << "," << p.right << "," << p.bottom << " mode " << p.mode;
    }
    // No width, or a bottom above the top, gives no placement, even in mode 1, which otherwise
    // passes the edges through.
    EXPECT_FALSE(KeepAspectPlacement(10, 0, 10, 100, 2).has_value());
    EXPECT_FALSE(KeepAspectPlacement(0, 50, 100, 40, 1).has_value());
}

TEST(DrawingWindowsTest, KeepAspectMovesARealChildWindow) {
    QWidget parent;
    parent.resize(500, 500);
    for (const Placement& p : kPlacements) {
        // A new child for each row keeps the geometry of one case from satisfying the next.
        QWidget child(&parent);
        PlaceWindowKeepAspect(&child, p.left, p.top, p.right, p.bottom, p.mode);
        EXPECT_EQ(child.geometry(), gui::ToQRect(p.expected)) << "mode " << p.mode;
    }
    QWidget child(&parent);
    // A geometry that matches no placement shows that an empty area leaves the window where it
    // was.
    child.setGeometry(1, 2, 3, 4);
    PlaceWindowKeepAspect(&child, 0, 0, 0, 100, 1);
    EXPECT_EQ(child.geometry(), QRect(1, 2, 3, 4));
    // A null window is accepted. There is nothing to compare, so the call passes by returning, as
    // do the other null calls in these window tests.
    PlaceWindowKeepAspect(nullptr, 0, 0, 100, 100, 1);
}

TEST(DrawingWindowsTest, FullScreenTakesThePrimaryScreen) {
    QWidget window;
    MoveWindowFullScreen(&window);
    const SIZE screen = gui::PrimaryScreenSize();
    // Guards the comparison below, which would say little if the screen size were zero.
    EXPECT_GT(screen.cx, 0);
    EXPECT_EQ(window.geometry(), QRect(0, 0, screen.cx, screen.cy));
    MoveWindowFullScreen(nullptr);
}

TEST(DrawingWindowsTest, RoundRegionsLeaveTheCornerPixelsOutside) {
    QWidget window;
    window.resize(60, 40);
    // The region ends before column 50 and row 30, so (49, 15) on the right edge is inside and
    // (50, 15) is outside.
    SetWindowRoundRegion(&window, 0, 0, 50, 30, 8, 8);
    QRegion mask = window.mask();
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    EXPECT_FALSE(mask.contains(QPoint(49, 29)));
    EXPECT_TRUE(mask.contains(QPoint(49, 15)));
    EXPECT_FALSE(mask.contains(QPoint(50, 15)));
    EXPECT_TRUE(mask.contains(QPoint(25, 15)));

    RoundWindowCorners(&window, 6, 6);
    // mask() returns a copy, so it has to be read again after the window changes. This form rounds
    // the whole 60 x 40 window, and (59, 20), which lay outside the first region, shows that the
    // old mask was replaced.
    mask = window.mask();
    for (const QPoint corner : {QPoint(0, 0), QPoint(59, 0), QPoint(0, 39), QPoint(59, 39)}) {
        EXPECT_FALSE(mask.contains(corner)) << corner.x() << "," << corner.y();
    }
    EXPECT_TRUE(mask.contains(QPoint(59, 20)));
    EXPECT_TRUE(mask.contains(QPoint(30, 39)));
    RoundWindowCorners(nullptr, 6, 6);
    SetWindowRoundRegion(nullptr, 0, 0, 1, 1, 1, 1);
}

TEST(DrawingWindowsTest, LayeredAlphaToggles) {
    QWidget window;
    // The call takes no on or off argument: it flips the present state, so the first call makes
    // the window translucent and the second makes it opaque again.
    SetWindowLayeredAlpha(&window);
    EXPECT_TRUE(gui::IsTranslucent(&window));
    SetWindowLayeredAlpha(&window);
    EXPECT_FALSE(gui::IsTranslucent(&window));
    SetWindowLayeredAlpha(nullptr);
}

// ---------------------------------------------------------------- bitmap files

QString HomeFile(const std::string& name) {
    return QString::fromStdString(testsupport::HomeRoot() + "/" + name);
}

QImage Solid(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

TEST(DrawingBitmapTest, OnlyWindowsBitmapsLoad) {
    const QString bmp = HomeFile("only.bmp");
    const QString pngNamedBmp = HomeFile("png_inside.bmp");
    ASSERT_TRUE(Solid(5, 3, Qt::red).save(bmp, "BMP"));
    // PNG content under a .bmp name: the loader goes by the content and returns a null image, the
    // same answer as for an absent file or an empty path.
    ASSERT_TRUE(Solid(5, 3, Qt::red).save(pngNamedBmp, "PNG"));
    const QImage loaded = LoadBitmapFile(bmp);
    EXPECT_EQ(loaded.size(), QSize(5, 3));
    EXPECT_TRUE(LoadBitmapFile(pngNamedBmp).isNull());
    EXPECT_TRUE(LoadBitmapFile(HomeFile("absent.bmp")).isNull());
    EXPECT_TRUE(LoadBitmapFile(QString()).isNull());

    QImage canvas = Canvas(4, 4);
    {
        gui::Dc dc(&canvas);
        DrawBitmapFile(dc, pngNamedBmp, RECT{0, 0, 4, 4});
    }
    // Empty bounds mean that no pixel differs from white, so a file that does not load draws
    // nothing.
    EXPECT_TRUE(InkBounds(canvas, kWhite).isEmpty());
}

TEST(DrawingBitmapTest, BitmapInfoDescribesTheImageAsHeld) {
    const QString bmp = HomeFile("info.bmp");
    ASSERT_TRUE(Solid(5, 3, Qt::red).save(bmp, "BMP"));
    const QImage loaded = LoadBitmapFile(bmp);
    // The pixels stay unset because the test looks at the layout and the buffer address, not at
    // colours.
    const QImage indexed(7, 2, QImage::Format_Indexed8);
    const QImage mono(9, 4, QImage::Format_Mono);
    const struct {
        const char* name;
        // The temporary QImage in the null row lives as long as the array, because brace
        // initialisation binds it directly to this reference.
        const QImage& image;
        LONG width, height, widthBytes;
        WORD planes, bitsPixel;
    } cases[] = {
        {"24-bit file", loaded, 5, 3, 20, 1, 32},
        {"indexed", indexed, 7, 2, 8, 1, 8},
        {"mono", mono, 9, 4, 4, 1, 1},
        {"null", QImage(), 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const BITMAP info = GetBitmapInfo(c.image);
        EXPECT_EQ(info.bmType, 0) << c.name;
        EXPECT_EQ(info.bmWidth, c.width) << c.name;
        EXPECT_EQ(info.bmHeight, c.height) << c.name;
        EXPECT_EQ(info.bmWidthBytes, c.widthBytes) << c.name;
        EXPECT_EQ(info.bmPlanes, c.planes) << c.name;
        EXPECT_EQ(info.bmBitsPixel, c.bitsPixel) << c.name;
        // bmBits points into the image's own buffer and is not a copy, so it must not be used
        // after the image is gone.
        EXPECT_EQ(info.bmBits, c.image.isNull() ? nullptr : c.image.constBits()) << c.name;
    }
}

// Draws the file into a fresh 4 x 2 canvas with the pixel in the middle.
QRgb DrawnCentre(const QString& path) {
    QImage canvas = Canvas(4, 2);
    {
        gui::Dc dc(&canvas);
        DrawBitmapFile(dc, path, RECT{0, 0, 4, 2});
    }
    // The canvas starts white, so a white result means that nothing was drawn.
    return canvas.pixel(2, 1);
}

TEST(DrawingBitmapTest, DrawingFollowsTheFileWhenItChanges) {
    const QString path = HomeFile("theme_strip.bmp");
    ASSERT_TRUE(Solid(2, 2, Qt::red).save(path, "BMP"));
    EXPECT_EQ(DrawnCentre(path), qRgb(255, 0, 0));
    // The file has not changed since the draw above, so a repeated draw must give the same colour.
    EXPECT_EQ(DrawnCentre(path), qRgb(255, 0, 0));

    // Rewritten with the same size: only the file time tells them apart.
    ASSERT_TRUE(Solid(2, 2, Qt::blue).save(path, "BMP"));
    {
        QFile file(path);
        // setFileTime needs an open file, and ReadWrite keeps the contents, whereas WriteOnly
        // alone would empty the bitmap just saved. Moving the time 60 seconds ahead makes it
        // differ from the first save even where file times are coarse.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                     QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(DrawnCentre(path), qRgb(0, 0, 255));

    ASSERT_TRUE(QFile::remove(path));
    // Once the file is gone nothing is drawn, not even the picture shown a moment ago.
    EXPECT_EQ(DrawnCentre(path), qRgb(255, 255, 255));
}

TEST(DrawingBitmapTest, BitmapsStretchSmoothlyIntoTheRectangle) {
    const QString path = HomeFile("two_colours.bmp");
    QImage redBlue(2, 1, QImage::Format_RGB32);
    redBlue.setPixel(0, 0, qRgb(255, 0, 0));
    redBlue.setPixel(1, 0, qRgb(0, 0, 255));
    ASSERT_TRUE(redBlue.save(path, "BMP"));
    QImage canvas = Canvas(10, 3);
    {
        gui::Dc dc(&canvas);
        DrawBitmapFile(dc, path, RECT{1, 1, 9, 2});
    }
    // The target covers columns 1 to 8 of row 1, so each source pixel spreads over four columns,
    // and the outermost ones keep their pure colour.
    EXPECT_EQ(InkBounds(canvas, kWhite), QRect(1, 1, 8, 1));
    EXPECT_TRUE(HasColour(canvas, 1, 1, kRed));
    EXPECT_TRUE(HasColour(canvas, 8, 1, kBlue));
    // Halftone: the colours meet in a blend, not a hard edge.
    EXPECT_FALSE(HasColour(canvas, 4, 1, kRed) || HasColour(canvas, 4, 1, kBlue));
}

}  // namespace
