/*
 * Plane geometry in doubles, built mostly on a signed cross product, with degenerate lines and
 * triangles given a defined result.
 */
#include "imaging/bitmap/fill_geometry.h"

#include <cmath>

namespace pixmora {
namespace {

// Twice the signed area of triangle o, a, b; swapping a and b flips the sign.
double Cross(Point o, Point a, Point b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

} // namespace

std::array<Point, 4> QuadCornersInPixels(const float* corners, int width, int height) {
    std::array<Point, 4> points;
    for (int k = 0; k < 4; ++k)
        points[k] = {(corners[2 * k] + 1.0) * width / 2, (corners[2 * k + 1] + 1.0) * height / 2};
    return points;
}

double DistanceToLine(Point p, Point a, Point b) {
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    return length > 0 ? std::fabs(Cross(a, b, p)) / length : 0;
}

bool InTriangle(Point p, Point a, Point b, Point c) {
    if (Cross(a, b, c) == 0)
        return false;
    const double d1 = Cross(a, b, p), d2 = Cross(b, c, p), d3 = Cross(c, a, p);
    // Mixed signs mean outside, so either winding works and points on an edge count as inside.
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0, positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

std::optional<Point> Crossing(Point p, Point d, Point a, Point b) {
    const Point e{b.x - a.x, b.y - a.y};
    const double denominator = d.x * e.y - d.y * e.x;
    if (denominator == 0 || !std::isfinite(denominator))
        return std::nullopt;
    // t is not limited, so the crossing may lie behind p or beyond a and b.
    const double t = ((a.x - p.x) * e.y - (a.y - p.y) * e.x) / denominator;
    return Point{p.x + t * d.x, p.y + t * d.y};
}

} // namespace pixmora
