// The lane painter: sorted cells, range rules, clipping to from..to, the
// label, removal, and cells added by a worker while the lane is painted.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>
#include <thread>

#include "platform/gui/dc.h"
#include "tests/ui/ui_test_support.h"
#include "ui/skin/draw_color_cell.h"

namespace {

constexpr COLORREF kLaneWhite = RGB(255, 255, 255);
constexpr COLORREF kLaneRed = RGB(255, 0, 0);
constexpr COLORREF kLaneBlue = RGB(0, 0, 255);

QImage LaneImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// The painted columns of the row `y`: first and one past the last non-white x.
std::pair<int, int> LanePaintedSpan(const QImage& image, int y) {
    // The result stays {-1, -1} when the row is all white. Gaps aren't noticed: columns 50 to 69
    // give {50, 70}, and so would two separate blocks with the same outer edges.
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        if (uitest::PixelAt(image, x, y) != kLaneWhite) {
            if (first < 0) first = x;
            last = x + 1;
        }
    return {first, last};
}

std::vector<int> LaneStarts(CDrawColorCell& lane) {
    std::vector<int> starts;
    for (const ColorCell& cell : lane.Cells()) starts.push_back(cell.start);
    return starts;
}

TEST(DrawColorCellTest, CellsStaySortedAndEqualStartsKeepTheirOrder) {
    CDrawColorCell lane;
    EXPECT_TRUE(lane.IsEmpty());
    for (auto [start, colour] : {std::pair{50, kLaneRed}, {10, kLaneRed}, {50, kLaneBlue}, {30, kLaneRed}})
        lane.AddCell({start, start + 5, colour});
    EXPECT_FALSE(lane.IsEmpty());
    // The two cells starting at 50 are told apart by colour below: red was added first and must
    // stay in front, since a later cell is painted over an earlier one.
    EXPECT_EQ(LaneStarts(lane), (std::vector<int>{10, 30, 50, 50}));
    EXPECT_EQ(lane.Cells()[2].colour, kLaneRed);
    EXPECT_EQ(lane.Cells()[3].colour, kLaneBlue);

    // The end decides, not the start, and a cell that ends exactly at the limit is kept.
    lane.RemoveAfter(35);  // ends 55, 55 go; 15 and 35 stay
    EXPECT_EQ(LaneStarts(lane), (std::vector<int>{10, 30}));
    lane.Clear();
    EXPECT_TRUE(lane.IsEmpty());
}

TEST(DrawColorCellTest, ARangeIsTakenOnlyWhenItsMinimumIsBelowItsMaximum) {
    CDrawColorCell lane;
    EXPECT_EQ(std::pair(lane.RangeMin(), lane.RangeMax()), std::pair(0.0, 100.0));
    // Equal bounds would give a range of zero length to divide by, and reversed ones a negative
    // scale; both calls leave the old range as it was.
    lane.SetRange(5, 5);
    lane.SetRange(9, 2);
    EXPECT_EQ(std::pair(lane.RangeMin(), lane.RangeMax()), std::pair(0.0, 100.0));
    lane.SetRange(0, 86400);
    EXPECT_EQ(std::pair(lane.RangeMin(), lane.RangeMax()), std::pair(0.0, 86400.0));
}

TEST(DrawColorCellTest, CellsAreScaledAndCutToTheDrawnPart) {
    struct Case {
        const char* name;
        ColorCell cell;
        int from, to;
        std::pair<int, int> painted;  // on a 200-pixel lane at x = 10
    };
    // The range of 100 on 200 pixels makes two pixels a unit. "cut at from" loses its part before
    // 20 and runs from 10 + 20 * 2 = 50 to 10 + 30 * 2 = 70. In "past the range" the end at 300
    // would land on 610 and is held at the lane's right edge, 210. A bound of -1 stands for that
    // end of the range.
    const Case cases[] = {
        {"cut at from", {10, 30, kLaneRed}, 20, 60, {50, 70}},
        {"past to", {70, 90, kLaneRed}, 20, 60, {-1, -1}},
        {"before from", {0, 5, kLaneRed}, 20, 60, {-1, -1}},
        {"whole range", {10, 30, kLaneRed}, -1, -1, {30, 70}},
        {"over both bounds", {0, 100, kLaneRed}, 20, 60, {50, 130}},
        {"past the range", {0, 300, kLaneRed}, -1, 400, {10, 210}},
    };
    for (const Case& c : cases) {
        CDrawColorCell lane;
        lane.AddCell(c.cell);
        QImage image = LaneImage(240, 20);
        gui::Dc dc(&image);
        lane.Draw(dc, 10, 5, 210, 15, c.from, c.to);
        EXPECT_EQ(LanePaintedSpan(image, 10), c.painted) << c.name;
        // Row 10 is the middle of the lane; this looks at its top row, to see that the cell fills
        // the height from there.
        if (c.painted.first >= 0) {
            EXPECT_EQ(uitest::PixelAt(image, c.painted.first, 5), kLaneRed) << c.name;
        }
    }
}

TEST(DrawColorCellTest, ARecordingShorterThanAPixelShowsAsOnePixel) {
    // A day on 200 pixels: 432 seconds a pixel.
    const struct {
        const char* name;
        ColorCell cell;
        std::pair<int, int> painted;
    } cases[] = {
        {"one minute at 10:00", {36000, 36060, kLaneRed}, {93, 94}},
        {"one second at midnight", {0, 1, kLaneRed}, {10, 11}},
        {"one minute before the day", {-100, -40, kLaneRed}, {-1, -1}},
        {"one minute after the day", {86410, 86470, kLaneRed}, {-1, -1}},
        {"no length", {50000, 50000, kLaneRed}, {-1, -1}},
    };
    // 36000 / 432 is 83.3 and 36060 / 432 is 83.5, so both ends of the first case fall on column
    // 93 and the cell is widened to {93, 94}. The widening must not bring back cells that lie
    // outside the day, nor one without length.
    for (const auto& c : cases) {
        CDrawColorCell lane;
        lane.SetRange(0, 86400);
        lane.AddCell(c.cell);
        QImage image = LaneImage(240, 20);
        gui::Dc dc(&image);
        lane.Draw(dc, 10, 5, 210, 15, -1, -1);
        EXPECT_EQ(LanePaintedSpan(image, 10), c.painted) << c.name;
    }
}

TEST(DrawColorCellTest, EpochSecondsNeitherOverflowNorShowOnADayLane) {
    // Close to the largest 32-bit int, 2147483647: adding 600 still fits, but multiplying by a
    // pixel width in int would overflow.
    const int epoch = 1'700'000'000;
    CDrawColorCell day;
    day.SetRange(0, 86400);
    day.AddCell({epoch, epoch + 600, kLaneRed});
    QImage image = LaneImage(240, 20);
    {
        // The block closes this Dc before another one is opened on the same image below.
        gui::Dc dc(&image);
        day.Draw(dc, 10, 5, 210, 15, -1, -1);
    }
    EXPECT_EQ(LanePaintedSpan(image, 10), std::pair(-1, -1));

    CDrawColorCell narrow;  // a tiny range makes huge pixel positions
    // A pixel is 0.001 / 200 = 0.000005 units here, so the cell's end lies some
    // 340,000,000,000,000 pixels to the right, far beyond an int. It has to be limited to the lane
    // before it is turned into an integer.
    narrow.SetRange(0, 0.001);
    narrow.AddCell({0, epoch, kLaneRed});
    gui::Dc dc(&image);
    narrow.Draw(dc, 10, 5, 210, 15, -1, epoch);
    EXPECT_EQ(LanePaintedSpan(image, 10), std::pair(10, 210));
}

TEST(DrawColorCellTest, TheLabelIsPaintedLeftOfTheLaneWithOrWithoutCells) {
    for (bool labelled : {false, true}) {
        CDrawColorCell lane;
        if (labelled) lane.SetLabel(L"Channel 12");
        lane.SetLabel(nullptr);  // keeps what is there
        QImage image = LaneImage(240, 30);
        gui::Dc dc(&image);
        lane.Draw(dc, 120, 8, 230, 22, -1, -1);
        const auto [first, last] = LanePaintedSpan(image, 15);
        if (labelled) {
            // The lane begins at 120; the label must stay between 18 and 118, which leaves a gap
            // of two pixels before the lane.
            EXPECT_GE(first, 18);
            EXPECT_LE(last, 118);
            EXPECT_GT(last, 100);  // right-aligned
        } else {
            // Without a label the null call leaves nothing to draw, and the lane has no cells, so
            // the row stays white.
            EXPECT_EQ(first, -1);
        }
    }
}

TEST(DrawColorCellTest, AWorkerAddsCellsWhileTheLaneIsPainted) {
    CDrawColorCell lane;
    lane.SetRange(0, 10000);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // Counting down puts each new cell in front of all the others, so the list shifts as a
        // whole while the other thread reads it.
        for (int i = 10000; i-- > 0;) lane.AddCell({i, i + 1, i % 2 ? kLaneRed : kLaneBlue});
        done = true;
    });
    QImage image = LaneImage(400, 10);
    int paints = 0;
    // The second condition makes sure of at least one paint, even if the worker is done before the
    // loop starts.
    while (!done || paints == 0) {
        gui::Dc dc(&image);
        lane.Draw(dc, 0, 0, 400, 10, -1, -1);
        ++paints;
    }
    // After the join no more cells can come, so the copy below is complete.
    worker.join();
    const std::vector<ColorCell> cells = lane.Cells();
    ASSERT_EQ(cells.size(), 10000u);
    // The starts are all different, so sorted order and the right count together show that no cell
    // was lost or misplaced.
    EXPECT_TRUE(std::is_sorted(cells.begin(), cells.end(),
                               [](const ColorCell& a, const ColorCell& b) { return a.start < b.start; }));
}

}  // namespace

namespace {

// Takes remainders of the raw generator values instead of using a standard distribution: the
// sequence of mt19937 is fixed by the standard, the distributions aren't, so a seed gives the same
// cells everywhere. Lengths run from 0 to maxLength inclusive, so some cells have no length.
std::vector<ColorCell> RandomLaneCells(std::mt19937& random, int count, int maxStart, int maxLength) {
    std::vector<ColorCell> cells;
    for (int i = 0; i < count; ++i) {
        const int start = static_cast<int>(random() % static_cast<unsigned>(maxStart));
        const int length = static_cast<int>(random() % static_cast<unsigned>(maxLength + 1));
        cells.push_back({start, start + length, static_cast<COLORREF>(random() & 0xFFFFFF)});
    }
    return cells;
}

// Every cell filled in list order into its own rectangle, as the lane's
// rules say: cut to from..to, scaled, x1 raised to left and x2 lowered to
// right, at least one pixel wide.
void FillEveryCell(QImage& image, const std::vector<ColorCell>& cells, double rangeMin, double rangeMax,
                   const RECT& box, int from, int to) {
    QPainter painter(&image);
    // Range units per pixel, so positions are divided by it.
    const double scale = (rangeMax - rangeMin) / (box.right - box.left);
    const double lower = from == -1 ? std::trunc(rangeMin) : from;
    const double upper = to == -1 ? std::trunc(rangeMax) : to;
    for (const ColorCell& cell : cells) {
        double start = cell.start, end = cell.end;
        if (end < lower) continue;
        // Stopping here is right only for cells sorted by start; an unsorted list would lose later
        // cells that are in view.
        if (start > upper) break;
        if (start < lower) {
            start = lower;
            // The end is cut only for a cell that also starts before the lower bound. On 20..60,
            // {0, 100} becomes 20..60, while {50, 200} starts inside and runs on to the right edge
            // of the lane.
            if (end > upper) end = upper;
        }
        const double startX = box.left + (start - rangeMin) / scale;
        const double endX = box.left + (end - rangeMin) / scale;
        // The limits are applied while the values are still doubles; only positions within the
        // lane are converted to int below.
        const double x1 = std::max(std::trunc(startX), double(box.left));
        double x2 = std::min(std::trunc(endX), double(box.right));
        // A cell inside the lane shorter than a pixel takes one.
        if (x2 == x1 && endX > startX && endX > box.left && startX < box.right) x2 = x1 + 1;
        // Drops cells without width and those whose end lies before their start.
        if (x2 > x1)
            painter.fillRect(QRect(int(x1), box.top, int(x2 - x1), box.bottom - box.top),
                             QColor(GetRValue(cell.colour), GetGValue(cell.colour), GetBValue(cell.colour)));
    }
}

}  // namespace

TEST(DrawColorCellTest, AddingManyCellsAtOnceKeepsTheOrderOfAddingThemOneByOne) {
    std::mt19937 random(40);
    // Few distinct starts, so that many cells share one and their order shows.
    const std::vector<ColorCell> cells = RandomLaneCells(random, 10000, 500, 30);
    CDrawColorCell oneByOne, atOnce;
    // AddCell is the reference here: its order for equal starts is pinned by the first test of
    // this file.
    for (const ColorCell& cell : cells) oneByOne.AddCell(cell);
    // A first batch into an empty lane, one into a filled lane, and a sorted
    // batch that follows the list (nothing to sort).
    atOnce.AddCells({cells.begin(), cells.begin() + 4000});
    atOnce.AddCells({cells.begin() + 4000, cells.end()});
    EXPECT_EQ(atOnce.Cells(), oneByOne.Cells());

    std::vector<ColorCell> following = RandomLaneCells(random, 300, 100, 30);
    // Has to be stable: with a plain sort, cells with equal starts could change places and no
    // longer match the order in which they are added one by one.
    std::stable_sort(following.begin(), following.end(),
                     [](const ColorCell& a, const ColorCell& b) { return a.start < b.start; });
    // Starts were 0 to 99 and become 499 to 598, while the cells already in the lanes start at 499
    // at the latest, so the batch fits on the end. The end moves along to keep the length.
    for (ColorCell& cell : following) cell.start += 499, cell.end += 499;
    for (const ColorCell& cell : following) oneByOne.AddCell(cell);
    atOnce.AddCells(following);
    // An empty batch must leave the list as it is.
    atOnce.AddCells({});
    EXPECT_EQ(atOnce.Cells(), oneByOne.Cells());
}

TEST(DrawColorCellTest, APaintShowsWhatFillingEveryCellInOrderShows) {
    std::mt19937 random(7);
    struct Case {
        const char* name;
        std::vector<ColorCell> cells;
        double rangeMin, rangeMax;
        int from, to;
    };
    // In the overlap case the green cell covers the blue one completely, and the last red one
    // shows again at 25..26, columns 60 and 61. The long cell ahead of short ones starts well
    // before the view but reaches across it, so a painter that skips ahead by start alone would
    // miss it. The zoomed case leaves most cells out of view.
    const std::vector<Case> cases = {
        {"the 200-pixel lane", {{0, 5, kLaneBlue}, {10, 30, kLaneRed}, {70, 90, kLaneBlue}, {95, 99, kLaneRed}},
         0, 100, 20, 60},
        {"overlapping colours, later wins", {{10, 60, kLaneRed}, {20, 30, kLaneBlue}, {20, 80, RGB(0, 200, 0)},
                                              {25, 26, kLaneRed}}, 0, 100, -1, -1},
        {"zero and negative width", {{10, 10, kLaneRed}, {30, 20, kLaneBlue}, {40, 41, kLaneRed}}, 0, 100, -1, -1},
        {"cut at both bounds", {{0, 100, kLaneRed}, {5, 95, kLaneBlue}, {50, 200, kLaneRed}}, 0, 100, 20, 60},
        {"past the range", {{-50, 20, kLaneBlue}, {90, 300, kLaneRed}}, 10, 100, -1, 400},
        {"a long cell ahead of short ones", {{0, 86000, kLaneRed}, {40000, 40010, kLaneBlue}}, 30000, 50000, 30000, 50000},
        {"many random cells", RandomLaneCells(random, 3000, 86400, 900), 0, 86400, -1, -1},
        {"many random cells, zoomed", RandomLaneCells(random, 3000, 86400, 900), 36000, 39600, 36000, 39600},
    };
    for (const Case& c : cases) {
        CDrawColorCell lane;
        lane.SetRange(c.rangeMin, c.rangeMax);
        for (const ColorCell& cell : c.cells) lane.AddCell(cell);
        const RECT box{10, 5, 210, 15};
        QImage painted = LaneImage(240, 20);
        {
            gui::Dc dc(&painted);
            lane.Draw(dc, box.left, box.top, box.right, box.bottom, c.from, c.to);
        }
        QImage expected = LaneImage(240, 20);
        // Takes the cells from the lane and not from the case, because the reference needs them in
        // sorted order.
        FillEveryCell(expected, lane.Cells(), c.rangeMin, c.rangeMax, box, c.from, c.to);
        // Whole images are compared, so paint outside the lane or in a wrong colour fails as well.
        EXPECT_EQ(painted, expected) << c.name;
        EXPECT_NE(painted, LaneImage(240, 20)) << c.name;  // every case paints something
    }
}
