// The report's geometry: the grid, the cells, both pages' controls, the
// windows' places, the printed pages' measures and the notes' rows over
// the pages.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "tools/report/report_layout.h"

namespace {

using report::Grid;

// Checks the report's geometry functions with plain numbers, without opening a window. They take
// sizes and rectangles and return rectangles, counts or scaled measures, so the tests share no
// state and may run in any order. Box turns a rectangle into a tuple that can be compared and
// printed as a whole. Many expected values rest on two rules: pictures keep a width to height
// ratio of 352 to 240, and fractions are cut off, not rounded.
std::tuple<int, int, int, int> Box(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

TEST(ReportLayout, TheGridGrowsWithThePicturesAndNoPicturesGiveNoGrid) {
    struct Case {
        int pictures, rows, columns;
    };
    // The grid stops at three by three, so a tenth picture adds no cell. Columns grow before rows:
    // two pictures stand side by side and five take two rows of three.
    const Case cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 1, 2}, {3, 2, 2}, {4, 2, 2},
                          {5, 2, 3}, {6, 2, 3}, {7, 3, 3}, {9, 3, 3}, {10, 3, 3}};
    for (const Case& c : cases) {
        const Grid g = report::GetGrid(c.pictures);
        EXPECT_EQ(g.rows, c.rows) << c.pictures;
        EXPECT_EQ(g.columns, c.columns) << c.pictures;
    }
    EXPECT_EQ(report::GridHeight(report::GetGrid(0), 700), 0);
    EXPECT_TRUE(report::PlacePictures(RECT{10, 0, 710, 0}, report::GetGrid(0), 2).empty());
}

TEST(ReportLayout, ThreeColumnsOf700PixelsLeaveGapsOfFourAndTwo) {
    const Grid one{1, 3};
    // 700 × 240 / (3 × 352) is 159.09, cut to 159. Cutting the column to 233 pixels first would
    // give 158.
    EXPECT_EQ(report::GridHeight(one, 700), 159);
    const auto cells = report::PlacePictures(RECT{10, 0, 710, 159}, one, 2);
    ASSERT_EQ(cells.size(), 3u);
    // Columns are 700 / 3 = 233 pixels wide and start at 10, 243 and 476. The second and third
    // cells move in by 2, to 245 and 478. The first two are 231 wide, and the last runs on to the
    // area's right edge at 710, which makes it 232.
    EXPECT_EQ(Box(cells[0]), std::make_tuple(10, 0, 241, 159));
    EXPECT_EQ(Box(cells[1]), std::make_tuple(245, 0, 476, 159));
    EXPECT_EQ(Box(cells[2]), std::make_tuple(478, 0, 710, 159));
}

TEST(ReportLayout, ThreePicturesPlaceTheFourthCellAndTenPlaceOnlyNine) {
    EXPECT_EQ(report::PlacePictures(RECT{0, 0, 400, 300}, report::GetGrid(3), 2).size(), 4u);
    const auto nine = report::PlacePictures(RECT{0, 0, 300, 300}, report::GetGrid(10), 2);
    ASSERT_EQ(nine.size(), 9u);
    EXPECT_EQ(Box(nine[4]), std::make_tuple(102, 102, 200, 200));
    EXPECT_EQ(Box(nine[8]), std::make_tuple(202, 202, 300, 300));
    EXPECT_TRUE(report::PlacePictures(RECT{0, 0, 1, 300}, report::GetGrid(3), 2).empty());
}

TEST(ReportLayout, ThePageStacksTextsGridMapAndButtonRow) {
    report::PageLayoutInput in;
    in.client = RECT{0, 0, 640, 994};
    in.driverWidth = 500;  // wider than half the page: cut
    in.driverHeight = 20;
    in.speedWidth = 120;
    in.noteWidth = 300;
    in.buttonWidth = 90;
    in.buttonHeight = 30;
    in.pictures = 4;
    const report::PageLayout p = report::LayoutPage(in);
    // The driver text is cut 5 pixels past the middle, 320 + 5 = 325, while the speed text starts
    // at the middle. For the 401 wide page below, half is 200 and the pair is 205 and 200.
    EXPECT_EQ(Box(p.driver), std::make_tuple(10, 0, 325, 20));
    EXPECT_EQ(Box(p.speed), std::make_tuple(320, 0, 440, 20));
    EXPECT_EQ(Box(p.button), std::make_tuple(540, 964, 630, 994));
    EXPECT_EQ(Box(p.note), std::make_tuple(10, 964, 310, 994));
    // 620 wide, two columns of 310: cells 211 high.
    EXPECT_EQ(Box(p.gridArea), std::make_tuple(10, 25, 630, 447));
    ASSERT_EQ(p.cells.size(), 4u);
    EXPECT_EQ(Box(p.cells[3]), std::make_tuple(322, 238, 630, 447));
    // The map takes what is left: from 10 below the grid, 447 + 10, down to the top of the button
    // row, 994 - 30.
    EXPECT_EQ(Box(p.map), std::make_tuple(10, 457, 630, 964));

    in.client = RECT{0, 0, 401, 600};
    in.pictures = 1;
    const report::PageLayout q = report::LayoutPage(in);
    EXPECT_EQ(Box(q.driver), std::make_tuple(10, 0, 205, 20));
    EXPECT_EQ(Box(q.speed), std::make_tuple(200, 0, 320, 20));
    ASSERT_EQ(q.cells.size(), 1u);
    EXPECT_EQ(Box(q.cells[0]), std::make_tuple(10, 25, 391, 284));
    EXPECT_EQ(Box(q.map), std::make_tuple(10, 294, 391, 570));
}

TEST(ReportLayout, TheNotesPageSharesItsHeightBetweenPanelAndNotes) {
    report::NotesLayoutInput in;
    in.client = RECT{0, 0, 640, 994};
    in.printWidth = 90;
    in.printHeight = 30;
    in.exitWidth = 32;
    in.exitHeight = 24;
    const report::NotesLayout n = report::LayoutNotes(in);
    EXPECT_EQ(Box(n.picture), std::make_tuple(10, 22, 630, 444));  // 620 × 240 / 352 = 422
    EXPECT_EQ(Box(n.panel), std::make_tuple(10, 452, 630, 697));    // (994 − 30 − 452 − 22) / 2 = 245
    EXPECT_EQ(Box(n.notes), std::make_tuple(10, 697, 630, 942));
    EXPECT_EQ(Box(n.print), std::make_tuple(540, 964, 630, 994));
    EXPECT_EQ(Box(n.exit), std::make_tuple(600, 0, 632, 24));

    // 352 pixels of width give a picture exactly 240 high. The panel starts 8 below it at 270, and
    // (700 - 30 - 270 - 22) / 2 = 189 is the height of panel and notes alike.
    in.client = RECT{0, 0, 372, 700};
    const report::NotesLayout m = report::LayoutNotes(in);
    EXPECT_EQ(Box(m.picture), std::make_tuple(10, 22, 362, 262));
    EXPECT_EQ(Box(m.panel), std::make_tuple(10, 270, 362, 459));
    EXPECT_EQ(Box(m.notes), std::make_tuple(10, 459, 362, 648));
}

TEST(ReportLayout, TheScreenIsSplitInHalvesTheNotesPageTakingTheOddPixel) {
    const auto even = report::PlaceWindows(1280, 994);
    EXPECT_EQ(Box(even.page), std::make_tuple(0, 0, 640, 994));
    EXPECT_EQ(Box(even.notes), std::make_tuple(640, 0, 1280, 994));
    // 1281 / 2 is cut to 640; the notes page takes the remainder, so no pixel column stays
    // uncovered.
    const auto odd = report::PlaceWindows(1281, 994);
    EXPECT_EQ(odd.page.right - odd.page.left, 640);
    EXPECT_EQ(odd.notes.right - odd.notes.left, 641);
}

TEST(ReportLayout, PrintMeasuresAreScaledAndTruncated) {
    struct Case {
        int printerDpi;
        double scale;
        int top, left, gap, notesGap, step, font, pictureGap;
    };
    // The scale is printer dpi over screen dpi, 600 / 96 = 6.25. A left edge of 78 screen pixels
    // fits both rows: 487.5 becomes 487 and 243.75 becomes 243, where rounding would give 244.
    const Case cases[] = {{600, 6.25, 375, 487, 62, 31, 112, 56, 12}, {300, 3.125, 187, 243, 31, 15, 56, 28, 6}};
    for (const Case& c : cases) {
        const report::PrintGeometry g = report::MakePrintGeometry(c.printerDpi, c.printerDpi, 96, 96);
        EXPECT_DOUBLE_EQ(g.scaleX, c.scale);
        EXPECT_DOUBLE_EQ(g.scaleY, c.scale);
        EXPECT_EQ(std::make_tuple(g.pageTop, g.pageLeft, g.pageGap), std::make_tuple(c.top, c.left, c.gap)) << c.printerDpi;
        EXPECT_EQ(std::make_tuple(g.notesTop, g.notesLeft, g.notesGap, g.lineStep),
                  std::make_tuple(c.top, c.left, c.notesGap, c.step));
        EXPECT_EQ(g.fontHeight, c.font);
        EXPECT_EQ(g.pictureGap, c.pictureGap);
    }
}

TEST(ReportLayout, PrintedNotesTakeTheBoxSizeOnPaperButNeverLessThanNinePoints) {
    struct Case {
        const char* name;
        int boxPixels;
        double scale;
        int screenDpi;
        int notes, title;
    };
    // The title is 1.6 times the notes: 112 gives 179.2, cut to 179, and 75 gives 120. The floor
    // of 75 dots is 9 points at 600 dpi, and that dpi follows from the scale times the screen dpi.
    const Case cases[] = {
        // 18 pixels at 96 dpi are 13.5 points: 112 dots at 600 dpi.
        {"box size", 18, 6.25, 96, 112, 179},
        // 18 pixels at 192 dpi are 6.75 points: raised to 9, 75 dots.
        {"a dense screen", 18, 600.0 / 192, 192, 75, 120},
        {"no box size", 0, 6.25, 96, 75, 120},
    };
    for (const Case& c : cases) {
        const report::PrintTextSizes sizes = report::MakePrintTextSizes(c.boxPixels, c.scale, c.screenDpi);
        EXPECT_EQ(std::make_pair(sizes.notes, sizes.title), std::make_pair(c.notes, c.title)) << c.name;
    }
}

TEST(ReportLayout, NoteRowsGoOnOverFurtherPagesAndEveryLaterPageTakesAtLeastOne) {
    using Pages = std::vector<std::tuple<int, int, int>>;  // first row, rows, top
    struct Case {
        const char* name;
        int rows, firstTop, nextTop, bottom, step;
        Pages pages;
    };
    // With a step of 10 the first page holds (100 - 50) / 10 = 5 rows and a later one (100 - 10) /
    // 10 = 9, so 25 rows split into 5, 9, 9 and 2. The first page is listed even with no rows. A
    // later page takes at least one, since otherwise rows taller than the page would never be used
    // up; a step of 0 puts them all on one page.
    const Case cases[] = {
        {"all fit", 3, 50, 10, 100, 10, {{0, 3, 50}}},
        {"no rows", 0, 50, 10, 100, 10, {{0, 0, 50}}},
        {"the last row ends on the bottom", 5, 50, 10, 100, 10, {{0, 5, 50}}},
        {"over two pages", 14, 50, 10, 100, 10, {{0, 5, 50}, {5, 9, 10}}},
        {"over four pages", 25, 50, 10, 100, 10, {{0, 5, 50}, {5, 9, 10}, {14, 9, 10}, {23, 2, 10}}},
        {"a full first page", 2, 95, 10, 100, 10, {{0, 0, 95}, {0, 2, 10}}},
        {"rows taller than a page", 2, 50, 10, 100, 200, {{0, 0, 50}, {0, 1, 10}, {1, 1, 10}}},
        {"no step", 2, 50, 10, 100, 0, {{0, 2, 50}}},
    };
    for (const Case& c : cases) {
        Pages pages;
        for (const report::RowPage& page : report::PaginateRows(c.rows, c.firstTop, c.nextTop, c.bottom, c.step))
            pages.emplace_back(page.firstRow, page.count, page.top);
        EXPECT_EQ(pages, c.pages) << c.name;
    }
}

}  // namespace
