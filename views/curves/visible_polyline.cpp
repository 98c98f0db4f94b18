/*
 * Points are gathered in drawing order into one open column, which is written to the output once a
 * point with another x arrives or Finish is called. Between calls it keeps five remembered visits
 * of that column, the last point and a running index from which the visiting order is restored.
 */
#include "views/curves/visible_polyline.h"

#include <algorithm>
#include <array>

void VisiblePolylineBuilder::Clear() {
    out_.clear();
    // A zero count makes Add ignore the old last_, so a new line may begin on the point where the
    // previous one ended.
    count_ = 0;
    open_ = false;
}

void VisiblePolylineBuilder::Add(QPoint point) {
    if (count_ > 0 && point == last_) return;  // a zero-length line paints nothing
    const Visit visit{point, count_++};
    if (open_ && point.x() == first_.point.x()) {
        if (point.y() < top_.point.y()) top_ = visit;
        if (point.y() > bottom_.point.y()) bottom_ = visit;
        before_ = lastVisit_;
    } else {
        if (open_) FlushColumn(false);
        first_ = top_ = bottom_ = before_ = visit;
        open_ = true;
    }
    lastVisit_ = visit;
    last_ = point;
}

void VisiblePolylineBuilder::FlushColumn(bool final) {
    // In the order visited; the point before the last only matters at the
    // very end, where nothing leaves the last point to paint its pixel.
    std::array<Visit, 5> keep{first_, top_, bottom_, final ? before_ : first_, lastVisit_};
    // Heights 5, 9, 2, 4, 7 at indices 0 to 4 keep 0, 1, 2 and 4; the final column keeps 3 as
    // well. Sorting brings copies of one visit together for the index test below.
    std::sort(keep.begin(), keep.end(), [](const Visit& a, const Visit& b) { return a.index < b.index; });
    long previous = -1;
    for (const Visit& visit : keep) {
        if (visit.index == previous) continue;
        previous = visit.index;
        if (!out_.empty() && out_.back() == visit.point) continue;
        out_.push_back(visit.point);
    }
}

const std::vector<QPoint>& VisiblePolylineBuilder::Finish() {
    if (open_) {
        FlushColumn(true);
        open_ = false;
    }
    return out_;
}

std::vector<QPoint> VisiblePolyline(std::span<const QPoint> points) {
    VisiblePolylineBuilder builder;
    for (const QPoint& point : points) builder.Add(point);
    return builder.Finish();
}
