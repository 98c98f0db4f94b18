// The perspective warp of a 4-channel 8-bit image onto a quadrilateral of the
// destination: the homography takes the source rectangle's corners (0,0),
// (W,0), (W,H), (0,H) to the quad's points in that order. Pixels whose centre
// lies outside the quad, or maps outside the source, are left as they are.
#pragma once

#include <array>
#include <optional>

#include "imaging/jpeg/plane.h"

namespace imvex {

struct Point2 {
    double x = 0;
    double y = 0;
};

using Quad = std::array<Point2, 4>;

// A 3 x 3 projective map, row-major: (x, y) -> ((m0 x + m1 y + m2) / w,
// (m3 x + m4 y + m5) / w) with w = m6 x + m7 y + m8.
struct Homography {
    std::array<double, 9> m{};

    Point2 Apply(Point2 p) const;
    // Empty when the map has no inverse.
    std::optional<Homography> Inverse() const;

    // The map that takes (0,0), (width,0), (width,height), (0,height) to the
    // quad's points; empty when the quad is not finite or three of its points
    // lie on one line.
    static std::optional<Homography> FromRectangle(double width, double height, const Quad& quad);
};

KernelStatus PerspectiveWarp(const ConstPlane& src, const Plane& dst, const Quad& quad);

}  // namespace imvex
