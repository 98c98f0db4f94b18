/*
 * Ties cell numbers to colours and positions, so that painting and hit testing agree on one
 * row-by-row index. It also fits the popup to the screen and builds the eyedropper cursor, whose
 * mask table passes through DropperCursorRows before MakeDropperCursor sets the pixels.
 */
#include "ui/pickers/color_palette_layout.h"

#include <QBitmap>
#include <QImage>

namespace {

// The cursor pattern as the screen's AND and XOR masks: AND 1 with XOR 0
// leaves the screen as it is, 0 with 0 paints black, 0 with 1 white.
constexpr std::array<std::array<uint16_t, 2>, 16> kDropperAndXor{{
    {0xFFF1, 0x0000}, {0xFFE0, 0x000C}, {0xFFC0, 0x0008}, {0xFF00, 0x0010},
    {0xFF81, 0x0000}, {0xFF03, 0x0040}, {0xFE07, 0x00E0}, {0xFC17, 0x01C0},
    {0xF83F, 0x0380}, {0xF07F, 0x0700}, {0xE0FF, 0x0E00}, {0xC1FF, 0x1C00},
    {0x83FF, 0x3800}, {0x87FF, 0x3000}, {0x0FFF, 0x4000}, {0x3FFF, 0x0000},
}};

constexpr int kDropperSize = 32;

}  // namespace

COLORREF PaletteCellColor(int index) {
    static constexpr std::array<int, kPaletteRows> kGreys{255, 232, 209, 186, 163, 140,
                                                          117, 94,  71,  48,  23,  0};
    if (index < 0 || index >= kPaletteCellCount) return RGB(0, 0, 0);
    const int row = index / kPaletteColumns;
    const int column = index % kPaletteColumns;
    if (column == 0) return RGB(kGreys[row], kGreys[row], kGreys[row]);
    const int block = row / 6;
    // Red picks one of six blocks of 6 by 6 cells, three across and two down; green runs along the
    // columns and blue down the rows. Index 141 is row 7, column 8: block 1, so red is 51 * 4 =
    // 204, green 51 and blue 51.
    const unsigned red = 51 * (3 * block + (column - 1) / 6);
    const unsigned green = 51 * ((column - 1) % 6);
    const unsigned blue = 51 * (row % 6);
    return RGB(red, green, blue);
}

int PaletteCellAt(QPoint client) {
    const int x = client.x();
    const int y = client.y();
    // Negative values must go first: integer division rounds towards zero, so x = -5 would
    // otherwise land in column 0.
    if (x < 0 || y < 0 || x >= kPaletteColumns * kPaletteCellPitch || y >= kPaletteGridHeight)
        return -1;
    if (x % kPaletteCellPitch == kPaletteCellPitch - 1 || y % kPaletteCellPitch == kPaletteCellPitch - 1)
        return -1;
    return (y / kPaletteCellPitch) * kPaletteColumns + x / kPaletteCellPitch;
}

QRect PaletteCellSquare(int index) {
    return {(index % kPaletteColumns) * kPaletteCellPitch, (index / kPaletteColumns) * kPaletteCellPitch,
            kPaletteCellPitch, kPaletteCellPitch};
}

QPoint PalettePosition(const QRect& pickerOnScreen, const QSize& screen) {
    int x = pickerOnScreen.left();
    int y = pickerOnScreen.bottom();  // Qt's bottom is the last row: one above the exclusive edge
    if (x + kPaletteWidth > screen.width()) x = screen.width() - kPaletteWidth;
    // Comes after the right-hand limit, so on a screen narrower than the palette the left edge
    // wins.
    if (x < 0) x = 0;
    if (y > screen.height() - kPaletteHeight) y -= kPaletteHeight;
    return {x, y};
}

std::array<CursorRow, 16> DropperCursorRows() {
    std::array<CursorRow, 16> rows{};
    for (size_t i = 0; i < rows.size(); ++i) {
        const uint16_t andMask = kDropperAndXor[i][0];
        const uint16_t xorMask = kDropperAndXor[i][1];
        // Per bit, AND 0 with XOR 0 becomes bitmap 1, mask 1; XOR 1 turns the bitmap to 0; AND 1
        // with XOR 0 clears both. The casts drop the high bits that ~ sets after promotion to int.
        rows[i] = {static_cast<uint16_t>(~(andMask ^ xorMask)), static_cast<uint16_t>(~andMask)};
    }
    return rows;
}

QCursor MakeDropperCursor() {
    QImage bitmap(kDropperSize, kDropperSize, QImage::Format_Mono);
    QImage mask(kDropperSize, kDropperSize, QImage::Format_Mono);
    // A new QImage holds undefined pixels, and the loop below writes only the top-left quarter.
    bitmap.fill(0);
    mask.fill(0);
    const auto rows = DropperCursorRows();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const uint16_t bit = uint16_t(0x8000u >> x);
            bitmap.setPixel(x, y, (rows[y].bitmap & bit) ? 1 : 0);
            mask.setPixel(x, y, (rows[y].mask & bit) ? 1 : 0);
        }
    return QCursor(QBitmap::fromImage(bitmap), QBitmap::fromImage(mask), 0, 15);
}
