// The curve and pulse painters: their settings, their point lists and the
// pixels they paint, against a reference that walks every point with one
// LineTo each.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <vector>

#include "foundation/drawing_helpers.h"
#include "platform/gui/dc.h"
#include "views/curves/curve_painters.h"
#include "views/curves/visible_polyline.h"

namespace {

// These tests draw a curve or pulse into one white picture, and into a second one draw an empty
// painter followed by a hand-made line and marker, then ask for identical pixels. The empty
// painter supplies axes, rows and labels, so a difference points to the line or its marker. Fixed
// series cover dense, sparse, out-of-order and out-of-range points; the remaining tests pin down
// range, list and text edge cases by value. Both pictures of a pair need the same size, rectangle
// and settings, or the comparison says nothing about the line.
constexpr QRgb kMarkerFill = qRgb(100, 140, 250);

// A new QImage has uninitialised pixels, so the fill is what makes two pictures comparable at all.
QImage WhiteImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Compares whole QRgb values; qRgb sets alpha to 255, which is also what pixel() reports for a
// Format_RGB32 picture.
bool HasPixel(const QImage& image, QRgb colour) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour) return true;
    return false;
}

// The plain walk: every point in order, one LineTo each.
void ReferenceCurve(gui::Dc& dc, const std::vector<CurvePoint>& points, const RECT& r, int from, int to,
                    double xMin, double xMax, double yMin, double yMax) {
    // With the 540 by 250 plot, a day and values 0 to 150, a pixel column covers 160 seconds:
    // second 43200 lands on x 320 and value 75 on y 155.
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    bool any = false;
    QPoint last;
    dc.SelectPen({gui::PenStyle::Solid, 1, kCurveSignalColour});
    for (const CurvePoint& p : points) {
        if (p.second < from) continue;
        // Stops at the first point past the end instead of skipping it, so later points that go
        // back into the range stay undrawn. Painter and reference have to agree on this for
        // out-of-order lists.
        if (p.second > to) break;
        // The cast comes after the left edge is added and drops the fraction; rounding at another
        // step would shift some points by a pixel and break the exact comparison.
        const int x = static_cast<int>(r.left + (p.second - xMin) / ((xMax - xMin) / w));
        const int y = static_cast<int>(r.bottom - (p.value - yMin) / ((yMax - yMin) / h));
        if (any) {
            dc.LineTo(x, y);
        } else {
            dc.MoveTo(x, y);
        }
        any = true;
        last = QPoint(x, y);
    }
    // Drawn last so that it covers the end of the line; with no point in range there is no marker
    // either.
    if (any) DrawCurveMarker(dc, last);
}

// One case: the points, the x range of the plot, the from and to filter handed to Draw (-1 stands
// for that end of the x range), and whether the marker's fill must show up in the picture.
struct Series {
    const char* what;
    std::vector<CurvePoint> points;
    double xMin, xMax;
    int from, to;
    bool marked;
};

std::vector<Series> CurveSeries() {
    std::vector<Series> all;
    std::vector<CurvePoint> day;
    // The extra 40 on every 97th second lifts some values above the 150 top, so the line also
    // leaves the plot upwards, while 160 points share each column.
    for (int s = 0; s < 86400; ++s) day.push_back({s, int(75 + 70 * std::sin(s / 900.0)) + (s % 97 == 0 ? 40 : 0)});
    all.push_back({"a day at 1 Hz", day, 0, 86400, -1, -1, true});
    all.push_back({"the day zoomed", day, 36000, 36300, 36000, 36300, true});
    std::vector<CurvePoint> reverse;
    // The first run passes the filter end at second 191, which ends the walk. The second run, from
    // 50 to 150, is therefore not painted and the marker sits at second 190.
    for (int s = 100; s <= 200; ++s) reverse.push_back({s, s % 60});
    for (int s = 50; s <= 150; ++s) reverse.push_back({s, 150 - s % 50});
    all.push_back({"out of order after reverse play", reverse, 0, 300, 80, 190, true});
    std::vector<CurvePoint> column;
    // Seconds 1000 and 1001 both map to x 56 and 1400 to x 58. The single 149 among values of 40
    // to 46 is lost if thinning keeps just a column's first and last point.
    for (int s = 0; s < 50; ++s) column.push_back({1000, s == 20 ? 149 : 40 + s % 7});
    column.push_back({1001, 60});
    column.push_back({1400, 70});
    all.push_back({"fifty points in one column with a spike", column, 0, 86400, -1, -1, true});
    std::vector<CurvePoint> endColumn;
    for (int v : {30, 80, 50, 80, 20, 60}) endColumn.push_back({500, v});
    all.push_back({"a last column that returns to its extreme", endColumn, 0, 86400, -1, -1, true});
    all.push_back({"gaps", {{10, 10}, {11, 20}, {40, 100}, {41, 100}, {200, 0}, {201, 140}}, 0, 300, -1, -1, true});
    // The marker sits on the last point, outside the picture.
    all.push_back({"points beyond both ends", {{-100, 10}, {-10, 120}, {50, 60}, {350, 30}, {400, 150}}, 0, 300,
                   -200, 500, false});
    all.push_back({"all before the filter start", {{1, 10}, {2, 20}, {3, 30}}, 0, 300, 100, 200, false});
    all.push_back({"no points", {}, 0, 300, -1, -1, false});
    return all;
}

void SetUpSpeedLike(CDrawCurve& curve) {
    curve.SetYRange(0, 150);
    curve.SetUnit(L"km/h");
    for (int i = 0; i < 5; ++i) curve.SetYLabel(i, std::to_wstring(i * 30).c_str());
}

TEST(CurvePaintersTest, CurvePaintsTheSamePixelsAsTheLineChainOfEveryPoint) {
    const RECT r{50, 30, 590, 280};
    for (const Series& series : CurveSeries()) {
        CDrawCurve curve;
        SetUpSpeedLike(curve);
        // Ranges must match on both painters, since the axis drawn by the empty one depends on
        // them too.
        curve.SetXRange(series.xMin, series.xMax);
        CDrawCurve empty;
        SetUpSpeedLike(empty);
        empty.SetXRange(series.xMin, series.xMax);
        for (const CurvePoint& p : series.points) curve.AddPoint(p);

        QImage drawn = WhiteImage(600, 300);
        QImage reference = WhiteImage(600, 300);
        {
            gui::Dc dc(&drawn);
            curve.Draw(dc, r, series.from, series.to);
        }
        {
            gui::Dc dc(&reference);
            empty.Draw(dc, r, series.from, series.to);
            // Resolves -1 the way the painter is expected to, so that the plain walk covers the
            // same seconds.
            const int from = series.from == -1 ? int(series.xMin) : series.from;
            const int to = series.to == -1 ? int(series.xMax) : series.to;
            ReferenceCurve(dc, series.points, r, from, to, series.xMin, series.xMax, 0, 150);
        }
        EXPECT_TRUE(drawn == reference) << series.what;
        // Guards against two pictures that agree only because neither shows a marker.
        EXPECT_EQ(HasPixel(drawn, kMarkerFill), series.marked) << series.what;
    }
}

TEST(CurvePaintersTest, ThinnedLineKeepsEachColumnsEndsAndExtremes) {
    const std::vector<QPoint> points = {{0, 5}, {3, 5}, {3, 9}, {3, 1}, {3, 4}, {3, 4}, {3, 6}, {7, 2}};
    // Column 3 is entered at 5, reaches 9 and 1 and is left at 6, so these four stay in their
    // order and both points at 4 go.
    EXPECT_EQ(VisiblePolyline(points), (std::vector<QPoint>{{0, 5}, {3, 5}, {3, 9}, {3, 1}, {3, 6}, {7, 2}}));
    // At the very end the point before the last stays: its line paints the last pixel.
    const std::vector<QPoint> end = {{3, 5}, {3, 8}, {3, 6}, {3, 8}, {3, 7}};
    // The extreme 8 occurs twice but stays once, directly before the final 7; the 6 between them
    // adds no pixel.
    EXPECT_EQ(VisiblePolyline(end), (std::vector<QPoint>{{3, 5}, {3, 8}, {3, 7}}));
}

TEST(CurvePaintersTest, SettingsAndPointListEdgeCases) {
    CDrawCurve curve;
    // An empty or reversed range is ignored as a whole, so the default of 0 to 100 survives both
    // calls.
    curve.SetXRange(10, 10);
    curve.SetXRange(20, 5);
    curve.SetYRange(3, 3);
    EXPECT_EQ(curve.GetXMin(), 0);
    EXPECT_EQ(curve.GetXMax(), 100);
    EXPECT_EQ(curve.GetYMax(), 100);
    curve.SetYRange(-10, 99.9);
    // The upper end reads back without its fraction: 99.9 gives 99.
    EXPECT_EQ(curve.GetYMax(), 99);
    curve.SetYLabel(2, L"60");
    // A null label reads back as an empty text, whereas a null unit, below, leaves the earlier one
    // in place.
    curve.SetYLabel(3, nullptr);
    EXPECT_EQ(curve.GetYLabel(2), QStringLiteral("60"));
    EXPECT_EQ(curve.GetYLabel(3), QString());
    curve.SetUnit(L"km/h");
    curve.SetUnit(nullptr);
    EXPECT_EQ(curve.GetUnit(), QStringLiteral("km/h"));

    for (int s : {10, 20, 30}) curve.AddPoint({s, s});
    // An inserted point goes behind those of the same second, so value 99 follows value 20;
    // seconds 5 and 40 go to the front and the end.
    curve.InsertPoint(20, 99);
    curve.InsertPoint(5, 1);
    curve.InsertPoint(40, 2);
    std::vector<int> order;
    for (const CurvePoint& p : curve.Points()) order.push_back(p.value);
    EXPECT_EQ(order, (std::vector<int>{1, 10, 20, 99, 30, 2}));
    // The limit itself is kept: seconds 5, 10, 20 and 20 remain.
    curve.TrimAfter(20);
    EXPECT_EQ(curve.GetPointCount(), 4);
    curve.Clear();
    EXPECT_EQ(curve.GetPointCount(), 0);

    CDrawPulse pulse;
    pulse.SetRange(5, 5);
    pulse.SetRange(9, 2);
    EXPECT_EQ(pulse.GetMin(), 0u);
    EXPECT_EQ(pulse.GetMax(), 100u);
    pulse.SetName(static_cast<const wchar_t*>(nullptr));
    pulse.SetNameAnsi(nullptr);
    EXPECT_EQ(pulse.GetName(), QString());
    pulse.SetNameAnsi("Brake");
    EXPECT_EQ(pulse.GetName(), QStringLiteral("Brake"));
    for (unsigned s : {10u, 20u, 30u}) pulse.Add({true, s, 0});
    pulse.TrimAfter(20);
    EXPECT_EQ(pulse.Samples().size(), 2u);
}

TEST(CurvePaintersTest, UnitBoxAndMarkerOnTheLastPoint) {
    CDrawCurve curve;
    SetUpSpeedLike(curve);
    curve.SetXRange(0, 100);
    curve.AddPoint({10, 30});
    curve.AddPoint({50, 75});
    QImage image = WhiteImage(300, 200);
    {
        gui::Dc dc(&image);
        curve.Draw(dc, RECT{50, 30, 250, 180}, -1, -1);
    }
    const RECT unit = curve.GetUnitRect();
    EXPECT_EQ(unit.left, 10);
    EXPECT_EQ(unit.top, 10);
    EXPECT_EQ(unit.right, 50);
    // It ends on the plot's top line, above the top row's value label.
    EXPECT_EQ(unit.bottom, 30);
    // The last point maps to (150, 105); its marker is filled around it.
    EXPECT_EQ(image.pixel(150, 105), kMarkerFill);
    // Four pixels left of the centre lies the marker's darker rim. The line arriving from (70,
    // 150) passes near y 107 there, so it is not what this pixel shows.
    EXPECT_EQ(image.pixel(150 - 4, 105), qRgb(5, 87, 255));
}

TEST(CurvePaintersTest, PulseDrawsItsEdgeAtThePreviousSampleTime) {
    const RECT r{70, 10, 370, 40};
    CDrawPulse pulse;
    pulse.SetRange(0, 100);
    pulse.Add({true, 10, 0});
    pulse.Add({true, 20, 0});
    pulse.Add({false, 30, 0});
    CDrawPulse empty;
    empty.SetRange(0, 100);
    QImage drawn = WhiteImage(400, 50);
    QImage reference = WhiteImage(400, 50);
    {
        gui::Dc dc(&drawn);
        pulse.Draw(dc, r, -1, -1);
    }
    {
        gui::Dc dc(&reference);
        empty.Draw(dc, r, -1, -1);
        // y0 25, amplitude 9; x = 70 + 3 x second.
        dc.SelectPen({gui::PenStyle::Solid, 1, kCurveSignalColour});
        dc.MoveTo(100, 16);
        dc.LineTo(130, 16);
        // The change to off arrives with second 30, but the drop is drawn at x 130, the place of
        // second 20; the low level then runs on to x 160.
        dc.LineTo(130, 34);
        dc.LineTo(160, 34);
        DrawCurveMarker(dc, QPoint(160, 34));
    }
    EXPECT_TRUE(drawn == reference);
    EXPECT_EQ(drawn.pixel(160, 34), kMarkerFill);
}

TEST(CurvePaintersTest, PulsePaintsTheSamePixelsAsItsLineChainOverManySamples) {
    const RECT r{70, 0, 670, 24};
    CDrawPulse pulse;
    pulse.SetRange(36000, 36600);
    std::vector<PulseSample> samples;
    // Starts 10 seconds before the range and runs past its end, so both filter ends have samples
    // to cut off.
    for (unsigned s = 35990; s < 36700; ++s) samples.push_back({(s / 7 + s / 3) % 2 == 0, s, 0});
    for (unsigned s = 36100; s < 36200; ++s) samples.push_back({s % 2 == 0, s, 0});  // reverse play
    for (const PulseSample& s : samples) pulse.Add(s);
    CDrawPulse empty;
    empty.SetRange(36000, 36600);
    // Only the middle pair, wider than the samples, gets past second 36699 to the reverse run; the
    // other two stop at 36601 and 36301.
    for (const auto& [from, to] : {std::pair{-1, -1}, std::pair{35000, 37000}, std::pair{36050, 36300}}) {
        QImage drawn = WhiteImage(700, 24);
        QImage reference = WhiteImage(700, 24);
        {
            gui::Dc dc(&drawn);
            pulse.Draw(dc, r, from, to);
        }
        gui::Dc dc(&reference);
        empty.Draw(dc, r, from, to);
        dc.SelectPen({gui::PenStyle::Solid, 1, kCurveSignalColour});
        const long first = from == -1 ? 36000 : from;
        const long last = to == -1 ? 36600 : to;
        bool started = false;
        bool on = false;
        int previousX = 0;
        for (const PulseSample& s : samples) {
            if (long(s.second) < first) continue;
            if (long(s.second) > last) break;
            // 600 seconds on 600 pixels make one pixel per second, so second 35990 falls on x 60,
            // left of the lane.
            const int x = static_cast<int>(r.left + (double(s.second) - 36000) / (600.0 / 600));
            const int y = s.on ? 12 - 7 : 12 + 7;
            if (!started) {
                dc.MoveTo(x, y);
            } else {
                // The vertical edge is drawn before the level line and at the previous sample's x;
                // swapping the two lines would slant the edge.
                if (s.on != on) dc.LineTo(previousX, y);
                dc.LineTo(x, y);
            }
            started = true;
            on = s.on;
            previousX = x;
        }
        // The pen's position after the last line is the last sample drawn, which in the middle
        // case is second 36199 at x 269.
        DrawCurveMarker(dc, QPoint(dc.GetCurrentPosition().x, dc.GetCurrentPosition().y));
        EXPECT_TRUE(drawn == reference) << from << ".." << to;
    }
}

TEST(CurvePaintersTest, NarrowLanesAndRowsShrinkOrDropTheirText) {
    // An 8-pixel lane writes its name at 6 pixels.
    CDrawPulse pulse;
    pulse.SetName(L"Input 1");
    QImage drawn = WhiteImage(200, 8);
    QImage reference = WhiteImage(200, 8);
    {
        gui::Dc dc(&drawn);
        pulse.Draw(dc, RECT{100, 0, 200, 8}, -1, -1);
    }
    {
        CDrawPulse unnamed;
        gui::Dc dc(&reference);
        unnamed.Draw(dc, RECT{100, 0, 200, 8}, -1, -1);
        dc.SelectFont(CreateIconTitleFont(6, 400));
        dc.SetBkMode(gui::TRANSPARENT);
        // The name is right-aligned and ends 2 pixels before the lane, which starts at x 100.
        dc.DrawText(QStringLiteral("Input 1"), RECT{34, 0, 98, 8},
                    gui::DT_SINGLELINE | gui::DT_VCENTER | gui::DT_RIGHT);
    }
    EXPECT_TRUE(drawn == reference);
    // Proves that the name left pixels beside the lane; without it two blank pictures would pass.
    EXPECT_NE(drawn.copy(0, 0, 100, 8), WhiteImage(100, 8));

    // Rows of less than a pixel: lines only, no text.
    CDrawCurve curve;
    SetUpSpeedLike(curve);
    curve.SetRows(10);
    QImage tiny = WhiteImage(100, 20);
    {
        gui::Dc dc(&tiny);
        // Ten rows in a height of 5 give half a pixel each.
        curve.Draw(dc, RECT{50, 12, 90, 17}, -1, -1);
    }
    EXPECT_FALSE(HasPixel(tiny, qRgb(0, 0, 0)));

    // No width: the axis only, and no endless search for the next column.
    curve.AddPoint({10, 50});
    curve.AddPoint({20, 60});
    {
        gui::Dc dc(&tiny);
        // Left equals right, so there is no width to spread the seconds over. The picture is
        // reused, but its first drawing had no points and left no marker behind.
        curve.Draw(dc, RECT{50, 0, 50, 20}, -1, -1);
    }
    EXPECT_FALSE(HasPixel(tiny, kMarkerFill));
}

}  // namespace
