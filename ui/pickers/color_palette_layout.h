// The colour palette's geometry and content as pure functions: the colour of
// each of its 228 cells, which cell a client point falls on, where the
// palette opens for a picker on a given screen, and the eyedropper cursor's
// bit rows.
#pragma once

#include <QCursor>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>
#include <cstdint>

#include "platform/core/win_types.h"

constexpr int kPaletteWidth = 191;
constexpr int kPaletteHeight = 150;
constexpr int kPaletteColumns = 19;
constexpr int kPaletteRows = 12;
constexpr int kPaletteCellPitch = 10;
constexpr int kPaletteGridHeight = kPaletteRows * kPaletteCellPitch;  // the lower band starts here
constexpr int kPaletteCellCount = kPaletteColumns * kPaletteRows;

// Index = row * 19 + column. Column 0 holds greys from white down to black;
// columns 1..18 the 216-colour cube in two blocks of six rows.
COLORREF PaletteCellColor(int index);

// The cell under a client point of the palette, or -1 on the grid lines and
// outside the cells.
int PaletteCellAt(QPoint client);

// The cell's 10 x 10 square (its 9 x 9 face and the grid to its right and below).
QRect PaletteCellSquare(int index);

// Top-left corner of the palette on screen: at the picker's left edge, one
// pixel above its bottom edge, moved left to stay on a screen `screen` wide
// and above the picker when it would pass the screen's bottom.
QPoint PalettePosition(const QRect& pickerOnScreen, const QSize& screen);

// One row of the eyedropper cursor's top-left 16 x 16 pixels in Qt's cursor
// form, most significant bit leftmost: bitmap 1 with mask 1 is black, 0 with
// 1 white, 0 with 0 transparent.
struct CursorRow {
    uint16_t bitmap;
    uint16_t mask;
    bool operator==(const CursorRow&) const = default;
};
std::array<CursorRow, 16> DropperCursorRows();

// 32 x 32 with the hot spot at (0, 15); transparent outside the pattern.
QCursor MakeDropperCursor();
