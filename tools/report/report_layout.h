// Where the report page, its notes page and their printed pages put things:
// pure geometry in pixels (screen) or device pixels (printer), so that the
// pages and the print job share one set of rules and tests can check them
// without windows.
#pragma once

#include <vector>

#include "platform/core/win_types.h"

namespace report {

// The report grid shows at most nine pictures.
inline constexpr int kMaxGridPictures = 9;

struct Grid {
    int rows = 0;
    int columns = 0;
};

// 1 or 2 pictures side by side, 2 × 2 up to 4, 2 × 3 up to 6, else 3 × 3.
// No pictures give no grid at all.
Grid GetGrid(int pictures);

// The grid's height for an area `width` wide: rows of cells in the
// pictures' 352:240 shape. 0 without columns.
int GridHeight(const Grid& grid, int width);

// The cells of `area`, row by row (rows × columns of them, the empty ones
// included). Each cell but the first of its row starts `gap` to the right
// and ends `gap` short of the next; the last column and row end at the
// area's edge. None when the area has no cell width or height.
std::vector<RECT> PlacePictures(const RECT& area, const Grid& grid, int gap);

// The report page's controls, with C its client rectangle.
struct PageLayoutInput {
    RECT client{};
    int driverWidth = 0;  // the texts' current sizes
    int driverHeight = 0;
    int speedWidth = 0;
    int noteWidth = 0;  // the print note beside the button
    int buttonWidth = 0;
    int buttonHeight = 0;
    int pictures = 0;
};

struct PageLayout {
    RECT driver{};
    RECT speed{};
    RECT button{};
    RECT note{};
    RECT gridArea{};
    std::vector<RECT> cells;
    RECT map{};
};

PageLayout LayoutPage(const PageLayoutInput& input);

struct NotesLayoutInput {
    RECT client{};
    int printWidth = 0;  // the print button's size
    int printHeight = 0;
    int exitWidth = 0;
    int exitHeight = 0;
};

struct NotesLayout {
    RECT picture{};
    RECT panel{};
    RECT notes{};
    RECT print{};
    RECT exit{};
};

NotesLayout LayoutNotes(const NotesLayoutInput& input);

// The screen's left half for the report page, the rest for the notes page.
struct WindowPlaces {
    RECT page{};
    RECT notes{};
};

WindowPlaces PlaceWindows(int screenWidth, int screenHeight);

// The printed pages' measures, from the printer's and the screen's dots per
// inch. Every measure is truncated, as the screen's pixels are scaled.
struct PrintGeometry {
    double scaleX = 1;
    double scaleY = 1;
    int pageTop = 0;  // page 1
    int pageLeft = 0;
    int pageGap = 0;
    int notesTop = 0;  // page 2, below the page rectangle's top
    int notesLeft = 0;
    int notesGap = 0;
    int lineStep = 0;
    int fontHeight = 0;  // the print font's pixel height
    int pictureGap = 0;
};

PrintGeometry MakePrintGeometry(int printerDpiX, int printerDpiY, int screenDpiX, int screenDpiY);

// The printed notes' and titles' pixel sizes. The notes take the notes
// box's pixel size scaled to the printer, never less than 9 points; the
// titles stand to them as 80 to 50.
struct PrintTextSizes {
    int notes = 0;
    int title = 0;
};

inline constexpr double kSmallestNotesPoints = 9;

PrintTextSizes MakePrintTextSizes(int boxPixelSize, double scaleY, int screenDpiY);

// The printed notes' rows on one page: `count` rows from `firstRow`, the
// first with its top at `top`.
struct RowPage {
    int firstRow = 0;
    int count = 0;
    int top = 0;
};

// Shares `rows` rows, `step` apart, out over pages: down from `firstTop` on
// the first page and from `nextTop` on every later one, each row ending at
// or above `bottom`. The first page may hold none (its pictures filled it);
// every later page holds at least one, so that the pages always end.
std::vector<RowPage> PaginateRows(int rows, int firstTop, int nextTop, int bottom, int step);

}  // namespace report
