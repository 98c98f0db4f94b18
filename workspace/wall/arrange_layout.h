// The geometry of the cell layouts: numbered modes of plain grids up to
// 8 x 8 and grids in which windows span several cells, as a pure function
// from a mode (or forced column and row counts) and a rectangle to the
// placed window rectangles.
#pragma once

#include <vector>

#include "platform/core/win_types.h"

namespace arrange {

inline constexpr int kMaxGridSide = 8;

// Columns, rows, the merge table (columns x rows window numbers in row order,
// or null) and the number of windows of one layout mode.
struct LayoutMode {
    int columns = 1;
    int rows = 1;
    const unsigned char* merge = nullptr;
    int windows = 1;
};

// The layout of mode; an unknown mode is one window without merge table.
LayoutMode LayoutOf(int mode);

// The rectangles the layout places, in placing order: a 1-pixel margin at
// the top-left and a 2-pixel gap between neighbouring grid cells. Forced
// counts (each at least 1, capped at 8) replace the mode's grid and drop
// its merge table. Empty for an empty rectangle.
std::vector<RECT> PlaceCells(const RECT& rect, int mode, bool force = false, int forcedColumns = 0,
                             int forcedRows = 0);

// The first window a plain grid places in its first cell (mode 21 shows
// windows 5 to 8).
int FirstPlacedWindow(int mode);

}  // namespace arrange
