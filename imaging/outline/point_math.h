// Float vector arithmetic on outline points, and the curve points and
// quadratic flattening count shared by the strokers and the shape writer.
#pragma once

#include <cmath>

#include "imaging/outline/outline_reader.h"

namespace glyphar {

inline OutlinePoint operator+(OutlinePoint a, OutlinePoint b) { return {a.x + b.x, a.y + b.y}; }
inline OutlinePoint operator-(OutlinePoint a, OutlinePoint b) { return {a.x - b.x, a.y - b.y}; }
inline OutlinePoint operator-(OutlinePoint a) { return {-a.x, -a.y}; }
inline OutlinePoint operator*(float k, OutlinePoint a) { return {k * a.x, k * a.y}; }
inline bool operator==(OutlinePoint a, OutlinePoint b) { return a.x == b.x && a.y == b.y; }
inline float Cross(OutlinePoint a, OutlinePoint b) { return a.x * b.y - a.y * b.x; }
inline float LengthSquared(OutlinePoint a) { return a.x * a.x + a.y * a.y; }
inline OutlinePoint Midpoint(OutlinePoint a, OutlinePoint b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

inline OutlinePoint QuadPoint(OutlinePoint p0, OutlinePoint c, OutlinePoint p2, float t) {
    const float s = 1 - t;
    return (s * s) * p0 + (2 * t * s) * c + (t * t) * p2;
}

inline OutlinePoint CubicPoint(OutlinePoint p0, OutlinePoint c1, OutlinePoint c2, OutlinePoint p3, float t) {
    const float s = 1 - t;
    return (s * s * s) * p0 + (3 * t * s * s) * c1 + (3 * t * t * s) * c2 + (t * t * t) * p3;
}

// Segments for a quadratic: 1, doubled while the control point's squared
// distance from the chord's midpoint, divided by 16 each time, is 1 or more;
// at most 16. A control point 4 from the midpoint (16) gives 4, one 0.5 from
// it (0.25) gives 1.
inline int QuadSegmentCount(OutlinePoint p0, OutlinePoint c, OutlinePoint p2) {
    float d = LengthSquared(c - Midpoint(p0, p2));
    int m = 1;
    while (d >= 1 && m < 16) {
        m *= 2;
        d *= 1.0f / 16;
    }
    return m;
}

inline bool IsFinite(OutlinePoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace glyphar
