/*
 * Checks, pixel by pixel, that the drawing context paints on Qt images by GDI's rules: exclusive
 * right and bottom edges, lines without their last pixel, colours with red in the low byte, and
 * text placed by DrawText flags. Most tests paint on a small white canvas inside a block, so that
 * the context is gone before the image is read. The result is then compared as a text picture of
 * one colour or as the bounds of everything that is not white. Further tests cover the state a
 * context carries: saving and restoring it, borrowing a painter, and measuring without an image.
 */
#include "platform/gui/dc.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>

#include <vector>

#include "platform/gui/gdi_types.h"
#include "tests/platform/gui/image_pixels.h"

namespace {

using gui::Dc;
using testpixels::Canvas;
using testpixels::HasColour;
using testpixels::Ink;
using testpixels::InkBounds;
using testpixels::kBlue;
using testpixels::kRed;
using testpixels::kWhite;

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kYellow = RGB(255, 255, 0);

TEST(GdiTypesTest, RectanglesKeepTheirExclusiveEdges) {
    const RECT rect{2, 3, 7, 5};
    // Width is 7 - 2 = 5 and height is 5 - 3 = 2. QRect's own right() gives 2 + 5 - 1 = 6, so the
    // way back must use left plus width, or each round trip would lose a pixel.
    const QRect converted = gui::ToQRect(rect);
    EXPECT_EQ(converted, QRect(2, 3, 5, 2));
    EXPECT_EQ(converted.right(), 6);  // Qt's right edge is the last pixel inside
    const RECT back = gui::ToRECT(converted);
    EXPECT_EQ(back.left, 2);
    EXPECT_EQ(back.top, 3);
    EXPECT_EQ(back.right, 7);
    EXPECT_EQ(back.bottom, 5);
    EXPECT_TRUE(gui::ToQRect(RECT{4, 4, 4, 9}).isEmpty());
}

TEST(GdiTypesTest, ColoursAreBlueGreenRedNotQRgb) {
    EXPECT_EQ(gui::ToQColor(RGB(255, 0, 0)), QColor(255, 0, 0));
    // Blue sits in the third byte, so a value that looks like red in QRgb order is blue here.
    // Passing a COLORREF to Qt as it is would swap the two.
    EXPECT_EQ(gui::ToQColor(0x00FF0000), QColor(0, 0, 255));
    EXPECT_EQ(gui::ToQColor(0xFF0000FF), QColor(255, 0, 0));  // the top byte is not alpha
    EXPECT_EQ(gui::ToCOLORREF(QColor(1, 2, 3)), COLORREF(0x030201));
    // Alpha has no place in a COLORREF and is dropped, so this gives the same value as the opaque
    // colour above.
    EXPECT_EQ(gui::ToCOLORREF(QColor(1, 2, 3, 4)), COLORREF(0x030201));
}

TEST(DcTest, RectangleOutlineCoversLeftToRightMinusOne) {
    QImage image = Canvas(8, 6);
    {
        Dc dc(&image);
        dc.SelectBrush(gui::Brush{.hollow = true});
        // No pen is selected, so this also fixes the default one: solid, black, one pixel wide.
        // The outline takes columns 1 to 5 and rows 1 to 4, leaving out the right and bottom edges
        // 6 and 5.
        dc.Rectangle(RECT{1, 1, 6, 5});
    }
    EXPECT_EQ(Ink(image, kBlack),
              "........\n"
              ".#####..\n"
              ".#...#..\n"
              ".#...#..\n"
              ".#####..\n"
              "........\n");
}

TEST(DcTest, RectangleIsFilledInsideItsOutline) {
    QImage image = Canvas(8, 6);
    {
        Dc dc(&image);
        dc.SelectPen(gui::Pen{.colour = kBlue});
        dc.SelectBrush(gui::Brush{.colour = kRed});
        dc.Rectangle(RECT{1, 1, 6, 5});
    }
    EXPECT_EQ(Ink(image, kRed),
              "........\n"
              "........\n"
              "..###...\n"
              "..###...\n"
              "........\n"
              "........\n");
    // Outline and filling together cover the same 5 x 4 area as the hollow figure, so the filling
    // does not spill over.
    EXPECT_EQ(InkBounds(image, kWhite), QRect(1, 1, 5, 4));
}

TEST(DcTest, RectangleWithoutPenIsOnePixelSmaller) {
    QImage image = Canvas(8, 6);
    {
        Dc dc(&image);
        dc.SelectPen(gui::Pen{.style = gui::PenStyle::Null});
        dc.SelectBrush(gui::Brush{.colour = kRed});
        // Without a pen the filling takes columns 1 to 4 and rows 1 to 3. That is one column and
        // one row less than the outlined figure, and not merely the inside of its outline.
        dc.Rectangle(RECT{1, 1, 6, 5});
    }
    EXPECT_EQ(Ink(image, kRed),
              "........\n"
              ".####...\n"
              ".####...\n"
              ".####...\n"
              "........\n"
              "........\n");
}

TEST(DcTest, CurvedFiguresStayInsideTheOutlineArea) {
    for (const bool rounded : {false, true}) {
        QImage image = Canvas(12, 12);
        {
            Dc dc(&image);
            dc.SelectBrush(gui::Brush{.hollow = true});
            if (rounded) {
                dc.RoundRect(RECT{1, 2, 10, 11}, 6, 6);
            } else {
                dc.Ellipse(RECT{1, 2, 10, 11});
            }
        }
        SCOPED_TRACE(rounded ? "RoundRect" : "Ellipse");
        // The exclusive edges 10 and 11 leave columns 1 to 9 and rows 2 to 10, so the figure is 9
        // x 9 pixels.
        EXPECT_EQ(InkBounds(image, kWhite), QRect(1, 2, 9, 9));
        EXPECT_FALSE(HasColour(image, 1, 2, kBlack));  // the corner is cut off
        EXPECT_TRUE(HasColour(image, 5, 2, kBlack));   // the middle of the top edge
    }
}

TEST(DcTest, LinesLeaveOutTheirLastPixelAndMoveThePosition) {
    QImage image = Canvas(8, 6);
    {
        Dc dc(&image);
        // MoveTo returns the position it replaces, which is the origin in a new context.
        const POINT previous = dc.MoveTo(1, 1);
        EXPECT_EQ(previous.x, 0);
        EXPECT_EQ(previous.y, 0);
        dc.LineTo(6, 1);
        // The corner at (6, 1) was left out by the first line and is painted as the start of this
        // one. That makes six pixels in the top row, while the end at (6, 4) stays white.
        dc.LineTo(6, 4);
        dc.LineTo(6, 4);  // no length, no pixel
        EXPECT_EQ(dc.GetCurrentPosition().x, 6);
        EXPECT_EQ(dc.GetCurrentPosition().y, 4);
    }
    EXPECT_EQ(Ink(image, kBlack),
              "........\n"
              ".######.\n"
              "......#.\n"
              "......#.\n"
              "........\n"
              "........\n");
}

TEST(DcTest, PolylinePaintsWhatTheLineChainPaints) {
    // Steep, shallow, vertical, doubled and single-pixel segments, in both
    // directions, dotted and solid.
    const std::vector<std::vector<QPoint>> shapes = {
        {{1, 1}, {30, 2}, {30, 20}, {2, 39}, {2, 39}, {15, 10}, {16, 10}, {16, 30}},
        {{5, 35}, {6, 5}, {6, 36}, {7, 36}, {39, 0}, {0, 20}, {39, 21}},
        {{20, 20}, {20, 10}, {20, 30}, {20, 15}, {21, 15}, {22, 14}, {22, 14}},
        // Columns side by side, one visited twice, and a vertical run at the end.
        {{10, 5}, {10, 30}, {10, 12}, {11, 12}, {11, 2}, {11, 20}, {12, 25}, {12, 3}, {11, 8}, {11, 35},
         {13, 35}, {13, 36}, {14, 4}, {14, 30}, {14, 20}},
    };
    // A dotted pen shows where the pattern starts anew or carries on at each joint, which a solid
    // pen would hide.
    for (const gui::PenStyle style : {gui::PenStyle::Solid, gui::PenStyle::Dot}) {
        for (const std::vector<QPoint>& points : shapes) {
            QImage chain = Canvas(40, 40);
            QImage polyline = Canvas(40, 40);
            {
                Dc dc(&chain);
                dc.SelectPen({style, 1, kBlack});
                dc.MoveTo(points[0].x(), points[0].y());
                for (std::size_t i = 1; i < points.size(); ++i) dc.LineTo(points[i].x(), points[i].y());
            }
            {
                Dc dc(&polyline);
                dc.SelectPen({style, 1, kBlack});
                // None of the shapes starts at this point, so the checks below notice a Polyline
                // that starts from the current position or moves it.
                dc.MoveTo(3, 4);
                dc.Polyline(points.data(), int(points.size()));
                EXPECT_EQ(dc.GetCurrentPosition().x, 3);
                EXPECT_EQ(dc.GetCurrentPosition().y, 4);
            }
            // Whole pictures are compared, so one pixel too many at a doubled or zero-length
            // segment is enough to fail.
            EXPECT_EQ(Ink(polyline, kBlack), Ink(chain, kBlack)) << int(style);
        }
    }
}

TEST(DcTest, FillSolidRectPaintsExactlyAndKeepsTheBackgroundColour) {
    QImage image = Canvas(8, 4);
    {
        Dc dc(&image);
        dc.FillSolidRect(RECT{2, 1, 5, 3}, kRed);
        // The fill sets the background colour as a side effect and leaves it set, which later
        // opaque text would then use.
        EXPECT_EQ(dc.GetBkColor(), kRed);
        // The empty rectangle lies outside the red one, so a stray blue column would widen the
        // bounds checked below.
        dc.FillSolidRect(RECT{6, 0, 6, 4}, kBlue);  // empty: nothing painted
    }
    EXPECT_EQ(Ink(image, kRed),
              "........\n"
              "..###...\n"
              "..###...\n"
              "........\n");
    EXPECT_EQ(InkBounds(image, kWhite), QRect(2, 1, 3, 2));
}

TEST(DcTest, StateGuardPutsEverythingBack) {
    QImage image = Canvas(4, 4);
    Dc dc(&image);
    const RECT clip{0, 0, 2, 2};
    dc.MoveTo(3, 1);
    // A copy and not a reference, so the changes made inside the block cannot reach it.
    const gui::DcState before = dc.State();
    {
        // The guard takes the state as it is here and puts it back at the end of the block. Each
        // field compared below is changed in between, so a forgotten one shows.
        gui::DcStateGuard guard(dc);
        dc.SetBkColor(kRed);
        dc.SetBkMode(gui::TRANSPARENT);
        dc.SetTextColor(kBlue);
        dc.SelectPen(gui::Pen{gui::PenStyle::Dash, 3, kRed});
        dc.SelectBrush(gui::Brush{true, kBlue});
        QFont font;
        font.setPixelSize(31);
        dc.SelectFont(font);
        dc.SetClipRect(&clip);
        // Moves the current position from (3, 1) to (0, 0), so the position has to be restored as
        // well.
        dc.LineTo(0, 0);
    }
    const gui::DcState& after = dc.State();
    EXPECT_EQ(after.backgroundColour, before.backgroundColour);
    EXPECT_EQ(after.backgroundMode, before.backgroundMode);
    EXPECT_EQ(after.textColour, before.textColour);
    EXPECT_EQ(after.pen, before.pen);
    EXPECT_EQ(after.brush, before.brush);
    EXPECT_EQ(after.font, before.font);
    EXPECT_EQ(after.position.x, 3);
    EXPECT_EQ(after.position.y, 1);
    // No clip was set before, so restoring must remove the new one and not just widen it.
    EXPECT_FALSE(after.clip.has_value());
}

TEST(DcTest, BorrowedPainterGetsItsSettingsBack) {
    QImage image = Canvas(6, 6);
    QPainter painter(&image);
    painter.setPen(QColor(Qt::green));
    painter.setBrush(QColor(Qt::cyan));
    {
        // The context works on a painter that stays active after it, so it must undo the pen and
        // brush it sets there.
        Dc dc(painter);
        dc.SelectPen(gui::Pen{.colour = kRed});
        dc.SelectBrush(gui::Brush{.hollow = true});
        dc.Rectangle(RECT{0, 0, 6, 6});
    }
    EXPECT_EQ(painter.pen().color(), QColor(Qt::green));
    EXPECT_EQ(painter.brush().color(), QColor(Qt::cyan));
    painter.end();
    // The red corner proves that the drawing really went through the borrowed painter.
    EXPECT_TRUE(HasColour(image, 0, 0, kRed));
}

QFont PixelFont(int pixels) {
    QFont font("DejaVu Sans");
    // A size in pixels does not depend on the screen's resolution, which the pixel limits in the
    // text tests rely on.
    font.setPixelSize(pixels);
    return font;
}

// Draws `text` into a white 80 x 40 canvas and gives the bounds of what was drawn.
QRect DrawnTextBounds(const QString& text, const RECT& rect, UINT flags) {
    QImage image = Canvas(80, 40);
    {
        Dc dc(&image);
        // Without a painted background the bounds are those of the glyphs alone.
        dc.SetBkMode(gui::TRANSPARENT);
        dc.SelectFont(PixelFont(12));
        dc.DrawText(text, rect, flags);
    }
    return InkBounds(image, kWhite);
}

TEST(DcTest, DrawTextPlacesSingleLinesByTheAlignmentFlags) {
    const RECT box{0, 0, 80, 40};
    // With no alignment flag the text goes to the top left. The other two calls try the centre and
    // the opposite corner. The limits are loose because the exact ink depends on the glyph shapes.
    const QRect top = DrawnTextBounds("Hg", box, gui::DT_SINGLELINE);
    const QRect middle = DrawnTextBounds("Hg", box, gui::DT_SINGLELINE | gui::DT_VCENTER | gui::DT_CENTER);
    const QRect bottom = DrawnTextBounds("Hg", box, gui::DT_SINGLELINE | gui::DT_BOTTOM | gui::DT_RIGHT);
    EXPECT_LT(top.top(), 6);
    EXPECT_LT(top.left(), 3);
    EXPECT_GT(middle.top(), 10);
    EXPECT_LT(middle.bottom(), 30);
    EXPECT_NEAR(middle.center().x(), 40, 3);
    EXPECT_GT(bottom.bottom(), 33);
    EXPECT_GT(bottom.right(), 75);
}

TEST(DcTest, DrawTextCentresVerticallyOnlyOnASingleLine) {
    // 0x954, the message box's flags: GDI keeps several lines at the top.
    const UINT messageFlags = gui::DT_WORDBREAK | gui::DT_EXPANDTABS | gui::DT_NOCLIP |
                              gui::DT_NOPREFIX | gui::DT_VCENTER;
    // Ties the flag constants to their GDI values, so the combination stands for the same number
    // that a caller may pass as a literal.
    ASSERT_EQ(messageFlags, 0x954u);
    // DT_VCENTER is in the flags but DT_SINGLELINE is not, so the text must stay at the top even
    // though it fills just one line.
    EXPECT_LT(DrawnTextBounds("Hg", RECT{0, 0, 80, 40}, messageFlags).top(), 6);
}

TEST(DcTest, DrawTextWrapsAndClipsAsAsked) {
    const QString words = "aaa bbb ccc ddd";
    const RECT narrow{0, 0, 30, 40};
    const QRect wrapped = DrawnTextBounds(words, narrow, gui::DT_WORDBREAK);
    // The same words in the same 30-pixel box: with no flags they stay on one line that is cut off
    // at the edge, and DT_NOCLIP lets that line run on past it.
    const QRect clipped = DrawnTextBounds(words, narrow, 0);
    const QRect unclipped = DrawnTextBounds(words, narrow, gui::DT_NOCLIP);
    EXPECT_GT(wrapped.height(), 24);  // several lines
    EXPECT_LT(wrapped.right(), 30);
    EXPECT_LT(clipped.height(), 14);  // one line
    EXPECT_LT(clipped.right(), 30);
    EXPECT_GT(unclipped.right(), 40);
}

TEST(DcTest, DrawTextTreatsAmpersandsAsPrefixesUnlessTold) {
    const RECT box{0, 0, 80, 40};
    // As a prefix, the first ampersand only escapes the second, so one is drawn. The margin of 4
    // pixels below keeps a small difference in spacing from passing.
    const int prefixed = DrawnTextBounds("&&", box, gui::DT_SINGLELINE).width();
    const int literal = DrawnTextBounds("&&", box, gui::DT_SINGLELINE | gui::DT_NOPREFIX).width();
    EXPECT_GT(literal, prefixed + 4);  // two ampersands against one
}

TEST(DcTest, TextUsesTheTextColourAndAnOpaqueBackground) {
    QImage image = Canvas(60, 30);
    SIZE extent{};
    {
        Dc dc(&image);
        dc.SelectFont(PixelFont(20));
        dc.SetTextColor(kRed);
        dc.SetBkColor(kYellow);
        extent = dc.GetTextExtent("H");
        dc.TextOut(3, 4, "H");
    }
    // Opaque mode fills the whole measured box, not just the area around the glyph, so the painted
    // bounds must equal the extent at (3, 4).
    EXPECT_EQ(InkBounds(image, kWhite), QRect(3, 4, extent.cx, extent.cy));
    // One pixel of the pure colour is enough, because smoothed glyph edges may hold mixed colours.
    EXPECT_NE(Ink(image, kRed).find('#'), std::string::npos);
    EXPECT_NE(Ink(image, kYellow).find('#'), std::string::npos);

    QImage transparent = Canvas(60, 30);
    {
        Dc dc(&transparent);
        dc.SelectFont(PixelFont(20));
        dc.SetBkColor(kYellow);
        dc.SetBkMode(gui::TRANSPARENT);
        dc.TextOut(3, 4, "H");
        // Both ways of drawing text have to respect the transparent mode, so neither may leave a
        // yellow pixel.
        dc.DrawText("H", RECT{30, 0, 60, 30}, gui::DT_SINGLELINE);
    }
    EXPECT_EQ(Ink(transparent, kYellow).find('#'), std::string::npos);
}

TEST(DcTest, MeasuringContextMeasuresLikeAPaintingOneAndDrawsNothing) {
    QImage image = Canvas(10, 10);
    Dc painting(&image);
    // Made without an image or painter, yet its text sizes must match those of a context that
    // paints, or layouts measured with it would not fit.
    Dc measuring;
    painting.SelectFont(PixelFont(12));
    measuring.SelectFont(PixelFont(12));
    const SIZE painted = painting.GetTextExtent("Measure me");
    const SIZE measured = measuring.GetTextExtent("Measure me");
    EXPECT_EQ(measured.cx, painted.cx);
    EXPECT_EQ(measured.cy, painted.cy);
    EXPECT_GT(measured.cx, 0);
    EXPECT_EQ(measuring.GetTextExtent("").cx, 0);

    measuring.MoveTo(1, 1);
    measuring.LineTo(5, 7);
    // Nothing can be painted here, but the position and the background colour must still change as
    // they would in a painting context.
    measuring.FillSolidRect(RECT{0, 0, 5, 5}, kRed);
    measuring.DrawImage(image, RECT{0, 0, 5, 5}, false);
    EXPECT_EQ(measuring.GetCurrentPosition().x, 5);
    EXPECT_EQ(measuring.GetBkColor(), kRed);
    // Returns the height of the text. Two lines must come out taller than the single line measured
    // above.
    EXPECT_GT(measuring.DrawText("two\nlines", RECT{0, 0, 100, 100}, 0), measured.cy);
}

QImage RedBlue() {
    QImage image(2, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(0, 0, 255));
    return image;
}

TEST(DcTest, ImagesStretchSharpOrSmooth) {
    QImage sharp = Canvas(8, 1);
    QImage smooth = Canvas(8, 1);
    {
        Dc dc(&sharp);
        // Two source pixels stretched over eight columns give four columns each when no smoothing
        // is asked for.
        dc.DrawImage(RedBlue(), RECT{0, 0, 8, 1}, false);
    }
    {
        // Column 3 is the last one before the join. Its centre falls at 3.5 * 2 / 8 = 0.875 in the
        // source, between the pixel centres 0.5 and 1.5, so it takes something from both.
        Dc dc(&smooth);
        dc.DrawImage(RedBlue(), RECT{0, 0, 8, 1}, true);
    }
    EXPECT_EQ(Ink(sharp, kRed), "####....\n");
    EXPECT_EQ(Ink(sharp, kBlue), "....####\n");
    // Smoothing mixes the two colours where they meet.
    EXPECT_FALSE(HasColour(smooth, 3, 0, kRed) || HasColour(smooth, 3, 0, kBlue));
}

TEST(DcTest, ImageClipIntersectsTheContextClip) {
    QImage image = Canvas(6, 1);
    {
        Dc dc(&image);
        const RECT contextClip{0, 0, 3, 1};
        const RECT imageClip{1, 0, 6, 1};
        dc.SetClipRect(&contextClip);
        // The context allows columns 0 to 2 and the image clip 1 to 5, so just columns 1 and 2 are
        // painted. An image clip that replaced the context's would reach column 5.
        dc.DrawImage(RedBlue(), RECT{0, 0, 6, 1}, false, &imageClip);
        dc.DrawImage(RedBlue(), RECT{4, 0, 4, 1}, false);  // empty destination
    }
    EXPECT_EQ(InkBounds(image, kWhite), QRect(1, 0, 2, 1));
}

TEST(DcTest, VerticalGradientStepsEachRowFromTopColour) {
    QImage image = Canvas(5, 6);
    {
        Dc dc(&image);
        // Four rows split the range into steps of 200 / 4 = 50 for red, so the rows get 0, 50, 100
        // and 150. The bottom colour itself is never reached.
        dc.GradientFillV(RECT{1, 1, 4, 5}, RGB(0, 0, 0), RGB(200, 100, 40));
        // With no height there are no rows to divide the colour range by. The area lies below the
        // first gradient, so a painted row would enlarge the bounds checked at the end.
        dc.GradientFillV(RECT{0, 5, 5, 5}, kRed, kRed);  // empty: nothing
    }
    const int expectedRed[] = {0, 50, 100, 150};
    for (int row = 0; row < 4; ++row) {
        for (int x = 1; x < 4; ++x) {
            const int r = expectedRed[row];
            // Green runs to 100 and blue to 40 while red runs to 200, so at each row they are a
            // half and a fifth of red: 150, 75 and 30 in the last one.
            EXPECT_TRUE(HasColour(image, x, 1 + row, RGB(r, r / 2, r / 5))) << x << "," << row;
        }
    }
    EXPECT_EQ(InkBounds(image, kWhite), QRect(1, 1, 3, 4));
}

}  // namespace
