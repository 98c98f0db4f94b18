// A lane of coloured spans on a value axis (seconds of a day for the channel
// lanes), painted into a rectangle. Cells are added on a worker thread while
// the user-interface thread paints, so the list has a lock of its own; the
// range and the label are set on the user-interface thread only.
// Cells stay sorted by start; cells with equal starts keep the order they
// were added in. Cells span the lane's full height, so a paint keeps one
// row of colours (later cells win) and fills each run of one colour once.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

#include "foundation/helpers/mutex_lock.h"
#include "platform/core/win_types.h"

namespace gui {
class Dc;
}

struct ColorCell {
    int start = 0;
    int end = 0;
    COLORREF colour = 0;
    bool operator==(const ColorCell&) const = default;
};

class CDrawColorCell {
public:
    CDrawColorCell() = default;
    virtual ~CDrawColorCell() = default;
    CDrawColorCell(const CDrawColorCell&) = delete;
    CDrawColorCell& operator=(const CDrawColorCell&) = delete;

    // Ignored unless min < max.
    void SetRange(double min, double max);
    double RangeMin() const { return rangeMin_; }
    double RangeMax() const { return rangeMax_; }

    void AddCell(const ColorCell& cell);
    // The same list as AddCell of each cell in turn, in one sort: appended,
    // then stably sorted by start (nothing to sort when they already follow).
    void AddCells(const std::vector<ColorCell>& cells);
    void Clear();
    // Removes every cell whose end lies after `value`.
    void RemoveAfter(int value);
    bool IsEmpty();
    // A copy of the list, in order.
    std::vector<ColorCell> Cells();

    // A null text keeps the label.
    void SetLabel(const wchar_t* text);
    // The font the label is drawn in, right-aligned before the row's left.
    static QFont LabelFont();
    const QString& Label() const { return label_; }

    // The label right-aligned in the 100 pixels left of `left`, then the
    // cells between `from` and `to` (-1: the range's bound), scaled from the
    // range into the rectangle.
    void Draw(gui::Dc& dc, int left, int top, int right, int bottom, int from, int to);

private:
    void DrawLabel(gui::Dc& dc, int left, int top, int bottom) const;
    // Under the lock: the longest cell's end - start, kept so that a paint
    // can skip by binary search every cell that ends before its lower bound.
    void NoteLongest(const ColorCell& cell);
    void RecountLongest();

    CMutexLock lock_;
    std::vector<ColorCell> cells_;
    int64_t longest_ = 0;
    QString label_;
    double rangeMin_ = 0.0;
    double rangeMax_ = 100.0;
};
