/*
 * Holds the numbered layout modes as a table and turns a mode and a rectangle into window
 * rectangles. PlaceCells takes the mode's grid from LayoutOf, or the forced counts, computes the
 * grid cells first, and then either returns them row by row or joins the cells to which a merge
 * table gives the same window number. Nothing is kept between calls.
 */
#include "workspace/wall/arrange_layout.h"

#include <algorithm>

namespace arrange {
namespace {

// Row 0 first, left to right; each byte the window covering that cell.
constexpr unsigned char kMerge31[] = {0, 0, 1, 0, 0, 2, 3, 4, 5};
constexpr unsigned char kMerge41[] = {0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 4, 5, 6, 7};
constexpr unsigned char kMerge42[] = {0, 0, 1, 1, 0, 0, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9};
constexpr unsigned char kMerge51[] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 0,
                                      0, 3, 0, 0, 0, 0, 4, 5, 6, 7, 8, 9};
constexpr unsigned char kMerge52[] = {0, 0, 0, 1,  2,  0,  0,  0,  3,  4,  0,  0,  0,
                                      5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
// Window 6 is the 3 x 3 block in the middle; the single cells around it take the other numbers in
// row order.
constexpr unsigned char kMerge53[] = {0, 1, 2, 3, 4, 5,  6, 6, 6,  7,  8,  6,  6,
                                      6, 9, 10, 6, 6, 6, 11, 12, 13, 14, 15, 16};
constexpr unsigned char kMerge54[] = {0, 0, 1, 1, 2, 0, 0, 1, 1, 3,  4,  4,  5,
                                      5, 6, 4, 4, 5, 5, 7, 8, 9, 10, 11, 12};
constexpr unsigned char kMerge55[] = {0, 0, 0, 1, 1, 0, 0, 0,  1,  1,  0,  0,  0,
                                      2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
constexpr unsigned char kMerge56[] = {0,  0, 1,  1,  2,  0,  0,  1,  1,  3,  4,  5, 6,
                                      7,  8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
constexpr unsigned char kMerge57[] = {0,  0,  1,  2,  3,  0,  0,  4,  5,  6,  7,  8, 9,
                                      10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
// Windows 0, 1 and 2 cover 2 x 2 cells each and window 3 covers 3 x 3; the remaining 28 cells are
// windows 4 to 31.
constexpr unsigned char kMerge71[] = {
    0,  0,  1,  1,  4,  5,  6,  0,  0,  1,  1,  7,  8,  9,  2,  2,  3,  3,  3,  10, 11, 2,  2,  3,  3,
    3,  12, 13, 14, 15, 3,  3,  3,  16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
// Windows 0 and 1 stand side by side, 4 columns by 5 rows each. The top and bottom rows hold 10
// and 11, which lie above this mode's window count of 2, so PlaceCells never matches them and
// those strips stay free.
constexpr unsigned char kMerge81[] = {
    10, 10, 10, 10, 10, 10, 10, 10, 0,  0,  0,  0,  1,  1,  1,  1,  0,  0,  0,  0,  1,  1,  1,  1,
    0,  0,  0,  0,  1,  1,  1,  1,  0,  0,  0,  0,  1,  1,  1,  1,  0,  0,  0,  0,  1,  1,  1,  1,
    11, 11, 11, 11, 11, 11, 11, 11};

struct ModeRow {
    int mode;
    LayoutMode layout;
};

// For a merged mode the last number bounds the window numbers PlaceCells looks for, so it has to
// fit the merge table. Mode 21 has the four cells of mode 20 but counts 8 windows, because it
// shows the second four.
constexpr ModeRow kModes[] = {
    {10, {1, 1, nullptr, 1}},   {20, {2, 2, nullptr, 4}},   {21, {2, 2, nullptr, 8}},
    {30, {3, 3, nullptr, 9}},   {31, {3, 3, kMerge31, 6}},  {40, {4, 4, nullptr, 16}},
    {41, {4, 4, kMerge41, 8}},  {42, {4, 4, kMerge42, 10}}, {50, {5, 5, nullptr, 25}},
    {51, {5, 5, kMerge51, 10}}, {52, {5, 5, kMerge52, 17}}, {53, {5, 5, kMerge53, 17}},
    {54, {5, 5, kMerge54, 13}}, {55, {5, 5, kMerge55, 14}}, {56, {5, 5, kMerge56, 19}},
    {57, {5, 5, kMerge57, 22}}, {71, {7, 7, kMerge71, 32}}, {80, {8, 8, nullptr, 64}},
    {81, {8, 7, kMerge81, 2}},
};

}  // namespace

LayoutMode LayoutOf(int mode) {
    for (const ModeRow& row : kModes) {
        if (row.mode == mode) return row.layout;
    }
    return {};
}

int FirstPlacedWindow(int mode) { return mode == 21 ? 4 : 0; }

std::vector<RECT> PlaceCells(const RECT& rect, int mode, bool force, int forcedColumns, int forcedRows) {
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) return {};
    LayoutMode layout = LayoutOf(mode);
    int columns = std::min(layout.columns, kMaxGridSide);
    int rows = std::min(layout.rows, kMaxGridSide);
    const unsigned char* merge = layout.merge;
    if (force) {
        // Counts below 1 become 1, which keeps the divisions below defined, and 8 is the size of
        // the cells array. The merge table is dropped because its indexes fit only the mode's own
        // column count.
        columns = std::clamp(forcedColumns, 1, kMaxGridSide);
        rows = std::clamp(forcedRows, 1, kMaxGridSide);
        merge = nullptr;
    }
    // Whole-pixel steps: 100 pixels in 3 columns give 33 each and leave 1 pixel over at the right.
    const int w = std::max(width / columns, 1);
    const int h = std::max(height / rows, 1);
    RECT cells[kMaxGridSide][kMaxGridSide];  // [column][row]
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            const LONG left = rect.left + 1 + c * w;
            const LONG top = rect.top + 1 + r * h;
            // With w = 50 and rect.left = 0, the first two cells span 1 to 49 and 51 to 99.
            cells[c][r] = RECT{left, top, left + w - 2, top + h - 2};
        }
    }
    std::vector<RECT> placed;
    if (merge != nullptr) {
        // A window gets the box around its cells, so those cells have to form a full rectangle, or
        // the box would overlap its neighbours.
        for (int m = 0; m < layout.windows; ++m) {
            RECT box{};
            bool found = false;
            for (int r = 0; r < rows; ++r) {
                for (int c = 0; c < columns; ++c) {
                    if (merge[r * columns + c] != m) continue;
                    const RECT& cell = cells[c][r];
                    if (!found) {
                        box = cell;
                        found = true;
                    } else {
                        box = RECT{std::min(box.left, cell.left), std::min(box.top, cell.top),
                                   std::max(box.right, cell.right), std::max(box.bottom, cell.bottom)};
                    }
                }
            }
            // Pushed even when no cell matched, then as a zero rectangle, so that position m in
            // the result stays window m.
            placed.push_back(box);
        }
        return placed;
    }
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) placed.push_back(cells[c][r]);
    }
    return placed;
}

}  // namespace arrange
