// The walk the three strokers share: the first point, then record by record.
// The visitor gets Line, Quad and Cubic segments from the current point and
// FinishContour at every MOVE, at END, and where the walk stops early. With
// closing on, a contour whose current point is more than 0.001 from its
// start in x or y gets a closing Line first (at MOVE and END only).
#pragma once

#include <cmath>

#include "imaging/outline/outline_reader.h"
#include "imaging/outline/point_math.h"

namespace glyphar {

// True when the first point and every record point are finite.
inline bool AllPointsFinite(const void* stream) {
    OutlineReader reader(stream);
    if (!reader.HasFirstPoint()) return true;
    if (!IsFinite(reader.FirstPoint())) return false;
    OutlineRecord record;
    while (reader.Next(record)) {
        for (int i = 0; i < record.count; ++i) {
            if (!IsFinite(record.points[i])) return false;
        }
    }
    return true;
}

template <class Visitor>
void WalkContours(const void* stream, bool closing, Visitor& visitor) {
    OutlineReader reader(stream);
    if (!reader.HasFirstPoint()) return;
    OutlinePoint start = reader.FirstPoint();
    OutlinePoint current = start;
    auto close = [&] {
        if (closing && (std::fabs(current.x - start.x) > 0.001f || std::fabs(current.y - start.y) > 0.001f)) {
            visitor.Line(current, start);
        }
        visitor.FinishContour();
    };
    OutlineRecord record;
    while (reader.Next(record)) {
        const OutlinePoint* p = record.points;
        switch (record.tag) {
        case OUTLINE_LINE: visitor.Line(current, p[0]); break;
        case OUTLINE_QUAD: visitor.Quad(current, p[0], p[1]); break;
        case OUTLINE_CUBIC: visitor.Cubic(current, p[0], p[1], p[2]); break;
        default:
            close();
            start = p[0];
            break;
        }
        current = p[record.count - 1];
    }
    if (record.tag == OUTLINE_END) {
        close();
    } else {
        visitor.FinishContour();
    }
}

// Calls line(a, b) for `count` lines along the cubic, at t = 1/count, ..., 1.
template <class LineFn>
void FlattenCubic(OutlinePoint p0, OutlinePoint c1, OutlinePoint c2, OutlinePoint p3, int count, LineFn line) {
    OutlinePoint from = p0;
    for (int i = 1; i <= count; ++i) {
        const OutlinePoint to = i == count ? p3 : CubicPoint(p0, c1, c2, p3, static_cast<float>(i) / count);
        line(from, to);
        from = to;
    }
}

}  // namespace glyphar
