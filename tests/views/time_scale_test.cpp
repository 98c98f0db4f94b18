// The time ruler: window moves, levels, conversions and the tick layout.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <functional>

#include "platform/gui/dc.h"
#include "views/curves/time_scale.h"

namespace {

struct Window {
    double start, end;
};

// A ruler at `level` ("24H" = 7) with the window start..end.
CDrawTimeScale ScaleAt(int level, double start, double end) {
    // A new scale stands at level 7 and each ZoomIn goes one level down, so this reaches 0 to 7.
    // The range is set last because zooming changes the window too.
    CDrawTimeScale scale;
    while (scale.GetLevel() > level) scale.ZoomIn();
    scale.SetRange(start, end);
    return scale;
}

// Six pixels for each character, "24:00" being 30 wide, keep the layout tests independent of the
// installed fonts.
int FixedWidth(const QString& text) { return 6 * int(text.size()); }

TEST(TimeScaleTest, WindowMovesAndTheirLimits) {
    struct Case {
        const char* what;
        // Runs on a new scale, which shows the whole day at level 7; seven ZoomIn calls take it to
        // 5M.
        std::function<void(CDrawTimeScale&)> act;
        int level;
        Window window;
    };
    // Moves keep the length of the window and stop at the ends of the day: 500..800 shifted by
    // -1000 becomes 0..300. A scroll step is a tenth, 30 s of 300. Ranges that are reversed or
    // leave the day are refused and change nothing. SetLevelForLength takes milliseconds, drops
    // the part below a second (1800.999 s still fits level 2, 1801 s needs level 3) and sets the
    // level without touching the window.
    const Case cases[] = {
        {"zoom out at 24H", [](CDrawTimeScale& s) { s.ZoomOut(); }, 7, {0, 86400}},
        {"scroll at 24H", [](CDrawTimeScale& s) { s.ScrollForward(); s.ScrollBack(); }, 7, {0, 86400}},
        {"zoom in at 5M",
         [](CDrawTimeScale& s) { for (int i = 0; i < 9; ++i) s.ZoomIn(); }, 0, {0, 300}},
        {"5M jump to 100", [](CDrawTimeScale& s) { for (int i = 0; i < 7; ++i) s.ZoomIn(); s.JumpTo(100); },
         0, {0, 300}},
        {"5M jump to 200", [](CDrawTimeScale& s) { for (int i = 0; i < 7; ++i) s.ZoomIn(); s.JumpTo(200); },
         0, {200, 500}},
        {"5M jump to 86300",
         [](CDrawTimeScale& s) { for (int i = 0; i < 7; ++i) s.ZoomIn(); s.JumpTo(86300); }, 0, {86100, 86400}},
        {"shift -1000 from 500..800", [](CDrawTimeScale& s) { s.SetRange(500, 800); s.Shift(-1000); }, 0, {0, 300}},
        {"shift +1000 from 86000..86300", [](CDrawTimeScale& s) { s.SetRange(86000, 86300); s.Shift(1000); },
         0, {86100, 86400}},
        {"shift below the threshold is not stored",
         [](CDrawTimeScale& s) { s.SetRange(0.0000005, 300.0000005); s.Shift(0); }, 0, {0.0000005, 300.0000005}},
        {"scroll forward a tenth", [](CDrawTimeScale& s) { s.SetRange(1000, 1300); s.ScrollForward(); }, 0,
         {1030, 1330}},
        {"scroll back a tenth", [](CDrawTimeScale& s) { s.SetRange(1000, 1300); s.ScrollBack(); }, 0, {970, 1270}},
        {"end at", [](CDrawTimeScale& s) { s.SetRange(1000, 1300); s.EndAt(5000); }, 0, {4700, 5000}},
        {"range reversed", [](CDrawTimeScale& s) { s.SetRange(100, 50); }, 7, {0, 86400}},
        {"range before the day", [](CDrawTimeScale& s) { s.SetRange(-1, 10); }, 7, {0, 86400}},
        {"range past the day", [](CDrawTimeScale& s) { s.SetRange(0, 90000); }, 7, {0, 86400}},
        {"range of an hour", [](CDrawTimeScale& s) { s.SetRange(3600, 7200); }, 3, {3600, 7200}},
        {"length 1800 s", [](CDrawTimeScale& s) { s.SetLevelForLength(0, 1800000); }, 2, {0, 86400}},
        {"length 1800.999 s", [](CDrawTimeScale& s) { s.SetLevelForLength(0, 1800999); }, 2, {0, 86400}},
        {"length 1801 s", [](CDrawTimeScale& s) { s.SetLevelForLength(0, 1801000); }, 3, {0, 86400}},
        {"length reversed", [](CDrawTimeScale& s) { s.SetLevelForLength(5, 5); }, 7, {0, 86400}},
    };
    for (const Case& c : cases) {
        CDrawTimeScale scale;
        c.act(scale);
        EXPECT_EQ(scale.GetLevel(), c.level) << c.what;
        EXPECT_DOUBLE_EQ(scale.GetStart(), c.window.start) << c.what;
        EXPECT_DOUBLE_EQ(scale.GetEnd(), c.window.end) << c.what;
    }
    CDrawTimeScale scale;
    // The full day has no room in either direction, while 10..20 can move both ways.
    EXPECT_TRUE(scale.AtLimit(true));
    EXPECT_TRUE(scale.AtLimit(false));
    scale.SetRange(10, 20);
    EXPECT_FALSE(scale.AtLimit(true));
    EXPECT_FALSE(scale.AtLimit(false));
}

TEST(TimeScaleTest, FormatsAndConversionsBeforeAndAfterTheFirstDraw) {
    // The seconds are rounded before they are split: 59.6 becomes 60 and so one minute. The end of
    // the day stays 24:00 and does not wrap to 00:00.
    EXPECT_EQ(CDrawTimeScale::FormatHourMinute(59.6), QStringLiteral("00:01"));
    EXPECT_EQ(CDrawTimeScale::FormatHourMinute(86400), QStringLiteral("24:00"));
    EXPECT_EQ(CDrawTimeScale::FormatHourMinuteSecond(3723), QStringLiteral("01:02:03"));

    CDrawTimeScale scale;
    scale.SetCurrent(43200);
    // Until the first draw the scale has no pixel range to convert with, so both directions return
    // 0. Texts and the level do not depend on it.
    EXPECT_EQ(scale.XToSecond(300), 0);
    EXPECT_EQ(scale.CurrentToX(), 0);
    EXPECT_EQ(scale.GetCurrentText(), QStringLiteral("12:00:00"));
    EXPECT_DOUBLE_EQ(scale.GetLevelFraction(), 1.0);

    QImage image(200, 40, QImage::Format_RGB32);
    gui::Dc dc(&image);
    // The right edge of the rectangle is exclusive, which leaves 100 pixels for the day. Noon lies
    // at 10 + 50 = 60, and x 35 is a quarter of the way, 21600 s.
    scale.Draw(dc, RECT{10, 0, 111, 30});  // drawn over 10..110
    EXPECT_EQ(scale.CurrentToX(), 60);
    EXPECT_DOUBLE_EQ(scale.XToSecond(35), 21600);
    scale.SetCurrentFromX(POINT{110, 5});
    EXPECT_EQ(scale.GetCurrent(), 86400);
    EXPECT_EQ(scale.CurrentToX(), 110);
}

TEST(TimeScaleTest, DirectFirstTickAgreesWithTheCountingWalk) {
    for (int level = 0; level < CDrawTimeScale::kLevelCount; ++level) {
        CDrawTimeScale scale = ScaleAt(level, 0, 86400);
        const int step = scale.GetTickStep();
        for (int i = 0; i < 1000; ++i) {
            // The odd factors put the starts between ticks and at fractions of a second. Every
            // third window is only half a step long and may hold no tick at all, and both ways
            // have to agree there too.
            const double start = i * 86.3 + (i % 7) * 0.37;
            const double end = start + (i % 3 == 0 ? step * 0.5 : step * 3.25);
            EXPECT_EQ(CDrawTimeScale::FirstTickSecond(start, end, step),
                      CDrawTimeScale::CountFirstTick(start, end, step))
                << level << ' ' << start << ' ' << end;
        }
    }
}

TEST(TimeScaleTest, RightEdgeLabelRoundsTheEndUpToAMinute) {
    const RECT r{0, 20, 599, 40};
    // 3601 s is one second past 01:00, so the label goes up to 01:01, while 86400 is already a
    // full minute and stays 24:00.
    for (const auto& [end, text] : {std::pair{86400.0, "24:00"}, std::pair{3601.0, "01:01"}}) {
        CDrawTimeScale scale = ScaleAt(0, end - 270, end);
        const TimeScaleLayout layout = scale.Layout(r, FixedWidth);
        ASSERT_FALSE(layout.labels.empty());
        EXPECT_EQ(layout.labels.back().text, QString::fromLatin1(text)) << end;
        // It ends at the scale's right end, inside the window.
        EXPECT_EQ(layout.labels.back().box.left, r.right - FixedWidth(QString::fromLatin1(text)));
        // The end gets a tick of full height even where no step falls on it, as at 3601 s. Here
        // r.right itself belongs to the scale.
        EXPECT_EQ(layout.ticks.back(), (ScaleTick{r.right, 10}));
    }
}

TEST(TimeScaleTest, TickLayoutOverAWindowNotAlignedToTheStep) {
    const RECT r{70, 6, 589, 26};
    struct Case {
        int level;
        double start, end;
        std::vector<QString> majors;  // labels of the major ticks
        int minorCount;
        bool leftLabel;
    };
    // The day has 25 hourly ticks, 13 of them labelled, which leaves 12. Level 3 ticks each minute
    // from 00:17 to 01:16, 60 in all, 10 labelled. Level 0 ticks every 10 s, 31 from 36010 to
    // 36310; five are labelled and the one at the right end is tall as well, so 25 remain.
    const Case cases[] = {
        {7, 0, 86400, {"00:00", "02:00", "04:00", "06:00", "08:00", "10:00", "12:00", "14:00",
                       "16:00", "18:00", "20:00", "22:00", "24:00"}, 12, false},
        {3, 1000, 4600, {"00:18", "00:24", "00:30", "00:36", "00:42", "00:48", "00:54", "01:00",
                         "01:06", "01:12"}, 50, false},
        {0, 36010, 36310, {"10:01", "10:02", "10:03", "10:04", "10:05"}, 25, true},
    };
    for (const Case& c : cases) {
        CDrawTimeScale scale = ScaleAt(c.level, c.start, c.end);
        const TimeScaleLayout layout = scale.Layout(r, FixedWidth);
        int majors = 0;
        int minors = 0;
        for (const ScaleTick& tick : layout.ticks) {
            EXPECT_GE(tick.x, r.left);
            EXPECT_LE(tick.x, r.right);
            (tick.height == 10 ? majors : minors)++;
        }
        // Every label ends inside the scale: none runs off the window.
        for (const ScaleLabel& label : layout.labels)
            if (!(label.flags & gui::DT_RIGHT)) EXPECT_LE(label.box.left + FixedWidth(label.text), r.right) << label.text.toStdString();
        std::vector<QString> majorLabels;
        // Labels of the major ticks come first in the list; those of the edges may follow and are
        // left out here. The second condition makes a short list fail the comparison instead of
        // being read past its end.
        for (std::size_t i = 0; i < c.majors.size() && i < layout.labels.size(); ++i)
            majorLabels.push_back(layout.labels[i].text);
        EXPECT_EQ(majorLabels, c.majors) << c.level;
        EXPECT_EQ(minors, c.minorCount) << c.level;
        // The label of the left edge is known by its place: right-aligned in a box that ends where
        // the scale begins.
        const bool hasLeft = std::any_of(layout.labels.begin(), layout.labels.end(), [&](const ScaleLabel& l) {
            return l.box.right == r.left && (l.flags & gui::DT_RIGHT);
        });
        EXPECT_EQ(hasLeft, c.leftLabel) << c.level;
        int first = 0;
        double perStep = 0;
        // The tick positions come from the same start and spacing that FirstTickIn reports, cut to
        // whole pixels. For the day the spacing is 519 * 3600 / 86400 = 21.625 pixels.
        const double x0 = scale.FirstTickIn(r, &first, &perStep, nullptr);
        EXPECT_EQ(layout.ticks.front().x, int(x0));
        EXPECT_NEAR(perStep, (r.right - r.left) * scale.GetTickStep() / (c.end - c.start), 1e-9);
    }
}

TEST(TimeScaleTest, DayRulerGrabShowsBaselineAndThirteenMajorTicks) {
    QImage image(600, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDrawTimeScale scale;
    {
        // The block ends the painting before the pixels are read.
        gui::Dc dc(&image);
        scale.Draw(dc, RECT{0, 10, 600, 30});
    }
    const QRgb line = qRgb(0x7B, 0x7B, 0x7B);
    for (int x = 0; x < 599; ++x) ASSERT_EQ(image.pixel(x, 30), line) << x;
    int tall = 0;
    // Row 29 is just above the baseline and row 21 near the top of a 10 pixel tick, so the shorter
    // hourly ticks fail the first test. The 13 left are the even hours from 0 to 24.
    for (int x = 0; x < 600; ++x) tall += image.pixel(x, 21) == line && image.pixel(x, 29) == line;
    EXPECT_EQ(tall, 13);
}

}  // namespace
