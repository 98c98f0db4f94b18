// Thins a polyline for drawing without changing its pixels: of the points
// that fall on one pixel column in a row, only the first, the highest and
// lowest (in the order they came) and the last are kept, and repeated points
// are dropped. Lines leave out their last pixel, so the final column also
// keeps the point before its last. Pure; any thread.
#pragma once

#include <QPoint>

#include <span>
#include <vector>

class VisiblePolylineBuilder {
public:
    void Clear();
    void Add(QPoint point);
    // The thinned points so far, the column in progress included.
    const std::vector<QPoint>& Finish();
    bool Empty() const { return count_ == 0; }
    QPoint Last() const { return last_; }

private:
    struct Visit {
        QPoint point;
        long index;
    };
    void FlushColumn(bool final);

    std::vector<QPoint> out_;
    long count_ = 0;
    // The column in progress.
    Visit first_{}, top_{}, bottom_{}, before_{}, lastVisit_{};
    QPoint last_;
    bool open_ = false;
};

std::vector<QPoint> VisiblePolyline(std::span<const QPoint> points);
