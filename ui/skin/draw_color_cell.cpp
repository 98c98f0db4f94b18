/*
 * Keeps coloured cells sorted by start and paints them as one lane, settling overlaps in a row of
 * colours before anything is filled. Adding and removing also maintain longest_, from which Draw
 * works out where its binary search begins, so a change to the list must keep both the order and
 * that length right. The public list methods and Draw take the lock themselves; NoteLongest and
 * RecountLongest expect it to be held.
 */
#include "ui/skin/draw_color_cell.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/drawing_helpers.h"
#include "platform/gui/dc.h"

namespace {

// Epoch seconds scaled into a narrow lane reach far past the int range:
// clamp in double first, then convert.
int ClampToPixel(double x, int low, int high) {
    // Converting NaN or a double beyond the int range is undefined, and NaN fails every
    // comparison, so the negated test sends it to low.
    if (!(x > low)) return low;  // NaN too
    if (x > high) return high;
    return static_cast<int>(x);
}

bool StartsBefore(const ColorCell& a, const ColorCell& b) { return a.start < b.start; }

// A column no cell paints; cell colours keep their low 24 bits, the only
// ones a fill uses.
constexpr COLORREF kUnpainted = 0xFFFFFFFF;

}  // namespace

void CDrawColorCell::SetRange(double min, double max) {
    // The negated test refuses NaN bounds too, so rangeMin_ stays below rangeMax_.
    if (!(min < max)) return;
    rangeMin_ = min;
    rangeMax_ = max;
}

void CDrawColorCell::AddCell(const ColorCell& cell) {
    CAutoLock hold(&lock_);
    // The upper bound lies behind equal starts: a new 20 joining 10, 20, 30 goes in just before
    // 30.
    const auto place = std::upper_bound(cells_.begin(), cells_.end(), cell.start,
                                        [](int start, const ColorCell& c) { return start < c.start; });
    cells_.insert(place, cell);
    NoteLongest(cell);
}

void CDrawColorCell::AddCells(const std::vector<ColorCell>& cells) {
    CAutoLock hold(&lock_);
    const size_t before = cells_.size();
    cells_.insert(cells_.end(), cells.begin(), cells.end());
    for (const ColorCell& cell : cells) NoteLongest(cell);
    // The old cells are already in order, so the check begins at the last of them: with old starts
    // 5, 9 and new ones 9, 12 it looks at 9, 9, 12 and skips the sort.
    if (!std::is_sorted(cells_.begin() + static_cast<std::ptrdiff_t>(before > 0 ? before - 1 : 0), cells_.end(),
                        StartsBefore))
        std::stable_sort(cells_.begin(), cells_.end(), StartsBefore);
}

void CDrawColorCell::NoteLongest(const ColorCell& cell) {
    // Widened before subtracting, as the distance between two ints can overflow an int. A cell
    // that ends before it starts leaves the value alone.
    longest_ = std::max(longest_, int64_t{cell.end} - cell.start);
}

void CDrawColorCell::RecountLongest() {
    longest_ = 0;
    for (const ColorCell& cell : cells_) NoteLongest(cell);
}

void CDrawColorCell::Clear() {
    CAutoLock hold(&lock_);
    cells_.clear();
    longest_ = 0;
}

void CDrawColorCell::RemoveAfter(int value) {
    CAutoLock hold(&lock_);
    std::erase_if(cells_, [value](const ColorCell& c) { return c.end > value; });
    // The longest cell may be among those removed, and a running maximum can't shrink, so it is
    // rebuilt from what is left.
    RecountLongest();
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

QFont CDrawColorCell::LabelFont() { return CreateIconTitleFont(12, 700); }

void CDrawColorCell::DrawLabel(gui::Dc& dc, int left, int top, int bottom) const {
    const QFont previousFont = dc.SelectFont(LabelFont());
    const int previousMode = dc.SetBkMode(gui::TRANSPARENT);
    // With left at 200 the box runs from 98 to 198, which leaves a gap of 2 pixels before the
    // lane.
    RECT box{left - 102, top - 3, left - 2, bottom + 3};
    dc.DrawText(label_, box, gui::DT_SINGLELINE | gui::DT_VCENTER | gui::DT_RIGHT);
    dc.SetBkMode(previousMode);
    dc.SelectFont(previousFont);
}

void CDrawColorCell::Draw(gui::Dc& dc, int left, int top, int right, int bottom, int from, int to) {
    // Drawn before the early return below, so a lane without cells still shows its label.
    if (!label_.isEmpty()) DrawLabel(dc, left, top, bottom);

    CAutoLock hold(&lock_);
    const int width = right - left;
    if (cells_.empty() || !(rangeMin_ < rangeMax_) || width <= 0 || bottom - top <= 0) return;
    // Value units per pixel: a range of 86400 over 960 pixels gives 90, so a start 9000 above the
    // minimum lands 100 pixels in.
    const double scale = (rangeMax_ - rangeMin_) / width;
    const double lower = std::trunc(from == -1 ? rangeMin_ : from);
    const double upper = std::trunc(to == -1 ? rangeMax_ : to);
    // A cell starting more than the longest cell before the lower bound
    // ends before it.
    const double firstStart = lower - static_cast<double>(longest_);
    // With a longest cell of 600 and a lower bound of 3600 the search begins at start 3000.
    // Shorter cells found from there on may still end too early, hence the test in the loop.
    auto cell = std::lower_bound(cells_.begin(), cells_.end(), firstStart,
                                 [](const ColorCell& c, double value) { return c.start < value; });
    std::vector<COLORREF> row(static_cast<size_t>(width), kUnpainted);
    for (; cell != cells_.end(); ++cell) {
        double start = cell->start;
        double end = cell->end;
        if (end < lower) continue;
        // Later cells start no earlier, so none of them can reach back into view.
        if (start > upper) break;
        if (start < lower) {
            start = lower;
            if (end > upper) end = upper;
        }
        const double startX = left + (start - rangeMin_) / scale;
        const double endX = left + (end - rangeMin_) / scale;
        const int x1 = ClampToPixel(startX, left, right);
        int x2 = ClampToPixel(endX, left, right);
        // A recording shorter than a pixel still shows, as one pixel.
        if (x2 == x1 && endX > startX && endX > left && startX < right) x2 = x1 + 1;
        // Both ends were clamped to the rectangle, so the offsets stay inside the row. The mask
        // keeps a cell colour of 0xFFFFFFFF from passing for kUnpainted.
        if (x2 > x1) std::fill(row.begin() + (x1 - left), row.begin() + (x2 - left), cell->colour & 0xFFFFFF);
    }
    for (int x = 0; x < width;) {
        const COLORREF colour = row[static_cast<size_t>(x)];
        int runEnd = x + 1;
        while (runEnd < width && row[static_cast<size_t>(runEnd)] == colour) ++runEnd;
        if (colour != kUnpainted) FillRectColor(dc, RECT{left + x, top, left + runEnd, bottom}, colour);
        x = runEnd;
    }
}
