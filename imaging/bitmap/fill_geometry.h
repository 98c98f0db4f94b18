// Plane geometry of the quadrangle fills: corners in pixel coordinates,
// distances to edge lines, triangles and line crossings, in double precision.
#pragma once

#include <array>
#include <optional>

namespace pixmora {

struct Point {
    double x, y;
};

// The corners of a quadrangle given in the bitmap's unit square (−1..1).
std::array<Point, 4> QuadCornersInPixels(const float* corners, int width, int height);

// Perpendicular distance from p to the line through a and b (0 when a = b).
double DistanceToLine(Point p, Point a, Point b);

// True when p lies in the triangle a, b, c or on its border; a triangle
// without area contains nothing.
bool InTriangle(Point p, Point a, Point b, Point c);

// Where the line through p with direction d meets the line through a and b.
std::optional<Point> Crossing(Point p, Point d, Point a, Point b);

} // namespace pixmora
