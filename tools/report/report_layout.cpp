/*
 * Works out rectangles, text sizes and page breaks from plain numbers and keeps no state between
 * calls. For the screen, LayoutPage chains the grid functions: the picture count picks the grid,
 * the area's width gives its height, and PlacePictures cuts it into cells. For paper,
 * MakePrintGeometry turns two resolutions into scales and measures, MakePrintTextSizes takes such
 * a vertical scale, and PaginateRows splits the rows over pages.
 */
#include "tools/report/report_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace report {

namespace {

RECT SizedRect(int left, int top, int width, int height) {
    return RECT{left, top, left + width, top + height};
}

}  // namespace

Grid GetGrid(int pictures) {
    // The empty grid has zero rows and columns, which GridHeight answers with 0 and PlacePictures
    // with no cells.
    if (pictures <= 0) return {};
    if (pictures <= 2) return {1, pictures};
    if (pictures <= 4) return {2, 2};
    if (pictures <= 6) return {2, 3};
    return {3, 3};
}

int GridHeight(const Grid& grid, int width) {
    // The division truncates before the rows are multiplied in, so the height divides evenly by
    // the row count: a 3 × 3 grid 700 wide is 3 × 159 = 477 high. The 64-bit product keeps a large
    // width from overflowing.
    if (grid.columns <= 0) return 0;
    // The cell's width is taken unrounded: 700 pixels in three columns give
    // cells 159 high.
    return grid.rows * int(int64_t(width) * 240 / (int64_t(352) * grid.columns));
}

std::vector<RECT> PlacePictures(const RECT& area, const Grid& grid, int gap) {
    std::vector<RECT> cells;
    if (grid.rows <= 0 || grid.columns <= 0) return cells;
    const int cellWidth = (area.right - area.left) / grid.columns;
    const int cellHeight = (area.bottom - area.top) / grid.rows;
    if (cellWidth <= 0 || cellHeight <= 0) return cells;
    for (int r = 0; r < grid.rows; ++r) {
        for (int c = 0; c < grid.columns; ++c) {
            RECT cell{};
            cell.left = area.left + c * cellWidth + (c > 0 ? gap : 0);
            // The last column takes the pixels that the division dropped. An area from 0 to 700 in
            // three columns with gap 2 has cellWidth 233 and gives 0 to 231, 235 to 466 and 468 to
            // 700.
            cell.right = c == grid.columns - 1 ? area.right : cell.left + cellWidth - gap;
            cell.top = area.top + r * cellHeight + (r > 0 ? gap : 0);
            cell.bottom = r == grid.rows - 1 ? area.bottom : cell.top + cellHeight - gap;
            cells.push_back(cell);
        }
    }
    return cells;
}

PageLayout LayoutPage(const PageLayoutInput& in) {
    const RECT& c = in.client;
    const int w = c.right - c.left;
    const int maxTextWidth = (w - 10) / 2;
    PageLayout out;
    out.driver = SizedRect(c.left + 10, c.top, std::min(in.driverWidth, maxTextWidth), in.driverHeight);
    out.speed = SizedRect(c.left + w / 2, c.top, std::min(in.speedWidth, maxTextWidth), in.driverHeight);
    out.button = SizedRect(c.right - 10 - in.buttonWidth, c.bottom - in.buttonHeight, in.buttonWidth, in.buttonHeight);
    out.note = SizedRect(c.left + 10, out.button.top, in.noteWidth, in.buttonHeight);

    const Grid grid = GetGrid(in.pictures);
    out.gridArea.left = c.left + 10;
    out.gridArea.right = c.right - 10;
    out.gridArea.top = out.driver.bottom + 5;
    out.gridArea.bottom = out.gridArea.top + GridHeight(grid, out.gridArea.right - out.gridArea.left);
    out.cells = PlacePictures(out.gridArea, grid, 2);

    // The map gets the height left between the grid and the button, so it must be placed after
    // both.
    out.map = RECT{c.left + 10, out.gridArea.bottom + 10, c.right - 10, out.button.top};
    return out;
}

NotesLayout LayoutNotes(const NotesLayoutInput& in) {
    const RECT& c = in.client;
    NotesLayout out;
    const int width = (c.right - 10) - (c.left + 10);
    out.picture = SizedRect(c.left + 10, c.top + 22, width, width * 240 / 352);
    const int panelTop = out.picture.bottom + 8;
    // Panel and notes share the space above the print button equally, less 22 pixels. In a client
    // area 372 wide and 1000 high with a button 30 high, the picture ends at 262, the panel starts
    // at 270, and each half is (1000 - 30 - 270 - 22) / 2 = 339.
    const int half = (c.bottom - in.printHeight - panelTop - 22) / 2;
    out.panel = SizedRect(c.left + 10, panelTop, width, half);
    out.notes = SizedRect(c.left + 10, out.panel.bottom, width, half);
    out.print = SizedRect(c.right - 10 - in.printWidth, c.bottom - in.printHeight, in.printWidth, in.printHeight);
    out.exit = SizedRect(c.right - 40, 0, in.exitWidth, in.exitHeight);
    return out;
}

WindowPlaces PlaceWindows(int screenWidth, int screenHeight) {
    const int half = screenWidth / 2;
    // The right window takes the odd pixel: a screen 1367 wide splits into 683 and 684.
    return {SizedRect(0, 0, half, screenHeight), SizedRect(half, 0, screenWidth - half, screenHeight)};
}

PrintGeometry MakePrintGeometry(int printerDpiX, int printerDpiY, int screenDpiX, int screenDpiY) {
    PrintGeometry g;
    // Without a screen resolution the defaults stand, scales of 1 and measures of 0, and nothing
    // is divided by zero.
    if (screenDpiX <= 0 || screenDpiY <= 0) return g;
    g.scaleX = double(printerDpiX) / screenDpiX;
    g.scaleY = double(printerDpiY) / screenDpiY;
    g.pageTop = int(60 * g.scaleY);
    g.pageLeft = int(78 * g.scaleX);
    g.pageGap = int(10 * g.scaleY);
    g.notesTop = int(60 * g.scaleY);
    g.notesLeft = int(78 * g.scaleX);
    g.notesGap = int(5 * g.scaleY);
    g.lineStep = int(18 * g.scaleY);
    // Multiplied before dividing, to lose only the final fraction: 600 dpi over 96 dpi gives 9 *
    // 600 / 96 = 56, where the scale itself is 6.25.
    g.fontHeight = 9 * printerDpiX / screenDpiX;
    g.pictureGap = int(2 * g.scaleX);
    return g;
}

PrintTextSizes MakePrintTextSizes(int boxPixelSize, double scaleY, int screenDpiY) {
    // A point is 1/72 inch, and scaleY times the screen's dpi is the printer's dpi. Rounding up
    // keeps the floor from falling below the smallest size: 9 * 6.25 * 96 / 72 = 75 pixels, which
    // makes the title 120.
    const int smallest = int(std::ceil(kSmallestNotesPoints * scaleY * screenDpiY / 72));
    PrintTextSizes sizes;
    sizes.notes = std::max({int(boxPixelSize * scaleY), smallest, 1});
    sizes.title = sizes.notes * 80 / 50;
    return sizes;
}

std::vector<RowPage> PaginateRows(int rows, int firstTop, int nextTop, int bottom, int step) {
    step = std::max(step, 1);
    // There is a first page even for zero rows.
    std::vector<RowPage> pages{RowPage{0, 0, firstTop}};
    for (int row = 0; row < rows; ++row) {
        const RowPage& page = pages.back();
        // Tests the bottom edge of the row about to be added. Five rows with firstTop 100, nextTop
        // 0, bottom 150 and step 20 put two rows on the first page (ending at 140) and three on
        // the next.
        const bool fits = int64_t(page.top) + int64_t(page.count + 1) * step <= bottom;
        // A later page that is still empty takes its row even if it does not fit; otherwise a step
        // taller than the page would add pages holding nothing.
        if (!fits && (pages.size() == 1 || page.count > 0)) pages.push_back(RowPage{row, 0, nextTop});
        // Goes through back() again because push_back may have moved the storage that `page`
        // refers to, and the row belongs to the new page if one was added.
        ++pages.back().count;
    }
    return pages;
}

}  // namespace report
