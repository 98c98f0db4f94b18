/*
 * Keeps coloured spans sorted by start and paints them as bars in a lane, with the range from
 * SetRange stretched over the lane's width. Each method that touches the list holds the lock, Draw
 * included for its whole loop. The order kept by AddCell is what lets Draw stop early.
 */
#include "ui/draw_color_cell.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/drawing_helpers.h"
#include "platform/gui/dc.h"

namespace {

// Epoch seconds scaled into a narrow lane reach far past the int range:
// clamp in double first, then convert.
int ClampToPixel(double x, int low, int high) {
    if (!(x > low)) return low;  // NaN too
    if (x > high) return high;
    return static_cast<int>(x);
}

}  // namespace

void CDrawColorCell::SetRange(double min, double max) {
    // An empty, reversed or NaN range is ignored and the previous one stays.
    if (!(min < max)) return;
    rangeMin_ = min;
    rangeMax_ = max;
}

void CDrawColorCell::AddCell(const ColorCell& cell) {
    CAutoLock hold(&lock_);
    // Cells with equal starts keep the order they were added in, so the later one is painted over
    // the earlier.
    const auto place = std::upper_bound(cells_.begin(), cells_.end(), cell.start,
                                        [](int start, const ColorCell& c) { return start < c.start; });
    cells_.insert(place, cell);
}

void CDrawColorCell::Clear() {
    CAutoLock hold(&lock_);
    cells_.clear();
}

void CDrawColorCell::RemoveAfter(int value) {
    CAutoLock hold(&lock_);
    // Goes by the end and removes whole cells: for value 20, a cell from 10 to 30 goes and one
    // ending at 20 stays.
    std::erase_if(cells_, [value](const ColorCell& c) { return c.end > value; });
}

bool CDrawColorCell::IsEmpty() {
    CAutoLock hold(&lock_);
    return cells_.empty();
}

std::vector<ColorCell> CDrawColorCell::Cells() {
    CAutoLock hold(&lock_);
    return cells_;
}

void CDrawColorCell::SetLabel(const wchar_t* text) {
    if (text) label_ = QString::fromWCharArray(text);
}

void CDrawColorCell::DrawLabel(gui::Dc& dc, int left, int top, int bottom) const {
    const QFont previousFont = dc.SelectFont(CreateIconTitleFont(12, 700));
    const int previousMode = dc.SetBkMode(gui::TRANSPARENT);
    // The box is 100 pixels wide and ends 2 pixels left of the lane, where the text is aligned to
    // its right edge.
    RECT box{left - 102, top - 3, left - 2, bottom + 3};
    dc.DrawText(label_, box, gui::DT_SINGLELINE | gui::DT_VCENTER | gui::DT_RIGHT);
    // Puts back the mode and font found on entry, so the caller's later drawing is unaffected.
    dc.SetBkMode(previousMode);
    dc.SelectFont(previousFont);
}

void CDrawColorCell::Draw(gui::Dc& dc, int left, int top, int right, int bottom, int from, int to) {
    // Drawn before the early return below, so a lane without cells still shows its label.
    if (!label_.isEmpty()) DrawLabel(dc, left, top, bottom);

    CAutoLock hold(&lock_);
    const int width = right - left;
    if (cells_.empty() || !(rangeMin_ < rangeMax_) || width <= 0 || bottom - top <= 0) return;
    // Range units per pixel: a range of 0 to 1000 over 200 pixels gives 5, so a cell from 250 to
    // 500 runs from left + 50 to left + 100.
    const double scale = (rangeMax_ - rangeMin_) / width;
    // A limit of -1 stands for the range's own end on that side.
    const double lower = std::trunc(from == -1 ? rangeMin_ : from);
    const double upper = std::trunc(to == -1 ? rangeMax_ : to);
    for (const ColorCell& cell : cells_) {
        double start = cell.start;
        double end = cell.end;
        if (end < lower) continue;
        // Cells are sorted by start, so every later one lies past the limit too.
        if (start > upper) break;
        if (start < lower) {
            start = lower;
            if (end > upper) end = upper;
        }
        const int x1 = ClampToPixel(left + (start - rangeMin_) / scale, left, right);
        const int x2 = ClampToPixel(left + (end - rangeMin_) / scale, left, right);
        FillRectColor(dc, RECT{x1, top, x2, bottom}, cell.colour);
    }
}
