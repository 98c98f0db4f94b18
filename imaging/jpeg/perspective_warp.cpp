/*
 * Draws a four-channel image into a quadrilateral by working backwards: each destination pixel
 * centre inside the quad is mapped to a source point and sampled there, so the result has no
 * holes. PerspectiveWarp builds the map from source rectangle to quad, inverts it, then walks the
 * part of the quad's bounding box that lies on the destination. All checks and both maps come
 * before the first write, so a failure leaves the destination untouched. Coordinates are
 * continuous, with the centre of pixel i at i + 0.5.
 */
#include "imaging/jpeg/perspective_warp.h"

#include <algorithm>
#include <cmath>

#include "imaging/jpeg/bilinear.h"

namespace imvex {
namespace {

// Twice the signed area of the triangle, zero when the points are on one line: (0,0), (4,0), (0,3)
// gives 12.
double Cross(Point2 origin, Point2 a, Point2 b) {
    return (a.x - origin.x) * (b.y - origin.y) - (a.y - origin.y) * (b.x - origin.x);
}

// Three of the points on one line, measured against the quad's extent so that
// rounding noise on a flat quad counts as flat.
bool HasCollinearTriple(const Quad& quad) {
    double extent = 0;
    for (const Point2& a : quad)
        for (const Point2& b : quad) extent = std::max({extent, std::fabs(a.x - b.x), std::fabs(a.y - b.y)});
    // Cross yields an area, so the tolerance grows with the extent squared: an extent of 1000
    // allows 1e-4. Four equal points give 0 <= 0 and also count as flat.
    const double tolerance = 1e-10 * extent * extent;
    for (int skip = 0; skip < 4; ++skip) {
        Point2 triple[3];
        int n = 0;
        for (int i = 0; i < 4; ++i)
            if (i != skip) triple[n++] = quad[i];
        if (std::fabs(Cross(triple[0], triple[1], triple[2])) <= tolerance) return true;
    }
    return false;
}

// Even-odd rule, so that any quad, convex or not, has a defined inside.
bool Inside(const Quad& quad, Point2 p) {
    bool inside = false;
    // j trails i by one, starting at 3, so the closing edge is tested too.
    for (int i = 0, j = 3; i < 4; j = i++) {
        const Point2& a = quad[i];
        const Point2& b = quad[j];
        // The first test holds only when the edge's ends differ in y, which keeps the division
        // from having a zero divisor. Its strict comparison on both ends counts a shared corner
        // once.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

// `at` is in index units, where 0 is the first pixel's centre. Clamping repeats the border pixel
// for points in the outer half pixel, so -0.3 samples as 0.
void SampleBilinear(const ConstPlane& src, Point2 at, uint8_t* out) {
    const LinearTap tx = TapAt(std::clamp(at.x, 0.0, static_cast<double>(src.width - 1)), src.width - 1);
    const LinearTap ty = TapAt(std::clamp(at.y, 0.0, static_cast<double>(src.height - 1)), src.height - 1);
    const uint8_t* top = src.Row(ty.lower);
    const uint8_t* bottom = src.Row(ty.upper);
    for (int c = 0; c < 4; ++c) {
        const uint32_t upper = BlendPair(top[4 * tx.lower + c], top[4 * tx.upper + c], tx.weight);
        const uint32_t lower = BlendPair(bottom[4 * tx.lower + c], bottom[4 * tx.upper + c], tx.weight);
        out[c] = BlendRows(upper, lower, ty.weight);
    }
}

}  // namespace

// w may be zero; the quotients are then infinite or NaN, which the range test in PerspectiveWarp
// rejects.
Point2 Homography::Apply(Point2 p) const {
    const double w = m[6] * p.x + m[7] * p.y + m[8];
    return {(m[0] * p.x + m[1] * p.y + m[2]) / w, (m[3] * p.x + m[4] * p.y + m[5]) / w};
}

std::optional<Homography> Homography::Inverse() const {
    const auto& a = m;
    // Cofactors of the first row, used for the determinant and again as the first column of the
    // inverse.
    const double c0 = a[4] * a[8] - a[5] * a[7];
    const double c1 = a[5] * a[6] - a[3] * a[8];
    const double c2 = a[3] * a[7] - a[4] * a[6];
    const double det = a[0] * c0 + a[1] * c1 + a[2] * c2;
    if (!std::isfinite(det) || det == 0) return std::nullopt;
    Homography inverse;
    inverse.m = {c0 / det,
                 (a[2] * a[7] - a[1] * a[8]) / det,
                 (a[1] * a[5] - a[2] * a[4]) / det,
                 c1 / det,
                 (a[0] * a[8] - a[2] * a[6]) / det,
                 (a[2] * a[3] - a[0] * a[5]) / det,
                 c2 / det,
                 (a[1] * a[6] - a[0] * a[7]) / det,
                 (a[0] * a[4] - a[1] * a[3]) / det};
    // A tiny determinant can overflow the quotients even though it is not zero.
    for (double value : inverse.m)
        if (!std::isfinite(value)) return std::nullopt;
    return inverse;
}

std::optional<Homography> Homography::FromRectangle(double width, double height, const Quad& quad) {
    for (const Point2& p : quad)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
    if (!(width > 0) || !(height > 0) || HasCollinearTriple(quad)) return std::nullopt;
    // The unit square onto the quad, then scaled to the rectangle.
    const auto& [p0, p1, p2, p3] = quad;
    // Both sums are zero for a parallelogram, which makes g and h zero and the map affine. A 100 x
    // 50 rectangle onto (10,10), (110,10), (110,60), (10,60) becomes a plain shift by 10 in x and
    // y.
    const double sx = p0.x - p1.x + p2.x - p3.x;
    const double sy = p0.y - p1.y + p2.y - p3.y;
    const double dx1 = p1.x - p2.x, dx2 = p3.x - p2.x;
    const double dy1 = p1.y - p2.y, dy2 = p3.y - p2.y;
    const double den = dx1 * dy2 - dx2 * dy1;
    if (den == 0) return std::nullopt;
    // Cramer's rule for g * dx1 + h * dx2 = sx and g * dy1 + h * dy2 = sy.
    const double g = (sx * dy2 - dx2 * sy) / den;
    const double h = (dx1 * sy - sx * dy1) / den;
    Homography map;
    map.m = {(p1.x - p0.x + g * p1.x) / width,  (p3.x - p0.x + h * p3.x) / height, p0.x,
             (p1.y - p0.y + g * p1.y) / width,  (p3.y - p0.y + h * p3.y) / height, p0.y,
             g / width,                         h / height,                        1.0};
    return map;
}

KernelStatus PerspectiveWarp(const ConstPlane& src, const Plane& dst, const Quad& quad) {
    if (src.channels != 4 || dst.channels != 4) return KernelStatus::BadSize;
    if (const KernelStatus status = CheckPlane(src); status != KernelStatus::Ok) return status;
    if (const KernelStatus status = CheckPlane(dst); status != KernelStatus::Ok) return status;
    const auto forward = Homography::FromRectangle(src.width, src.height, quad);
    if (!forward) return KernelStatus::BadGeometry;
    const auto backward = forward->Inverse();
    if (!backward) return KernelStatus::BadGeometry;

    double left = quad[0].x, right = quad[0].x, top = quad[0].y, bottom = quad[0].y;
    for (const Point2& p : quad) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    // Only pixels whose centre can lie inside the quad's bounds are visited.
    const auto first = [](double v, int32_t limit) {
        // Clamping happens before the cast because converting a double outside the int32_t range
        // is undefined. A left edge at 10.2 gives floor(9.7) = 9, perhaps one pixel too many,
        // which Inside then drops.
        return static_cast<int32_t>(std::clamp(std::floor(v - 0.5), 0.0, static_cast<double>(limit)));
    };
    const auto last = [](double v, int32_t limit) {
        // The limit is the width or height itself, one past the last pixel; the loops' second
        // condition keeps that index out.
        return static_cast<int32_t>(std::clamp(std::ceil(v - 0.5), 0.0, static_cast<double>(limit)));
    };
    const int32_t x0 = first(left, dst.width), x1 = last(right, dst.width);
    const int32_t y0 = first(top, dst.height), y1 = last(bottom, dst.height);
    for (int32_t y = y0; y < y1 + 1 && y < dst.height; ++y) {
        uint8_t* row = dst.Row(y);
        for (int32_t x = x0; x < x1 + 1 && x < dst.width; ++x) {
            const Point2 centre{x + 0.5, y + 0.5};
            if (!Inside(quad, centre)) continue;
            const Point2 at = backward->Apply(centre);
            // Written as a negated range so that NaN, which fails every comparison, is skipped as
            // well.
            if (!(at.x >= 0 && at.x < src.width && at.y >= 0 && at.y < src.height)) continue;
            // Taking off 0.5 turns a continuous position into index units: 0.5, the first pixel's
            // centre, becomes 0.
            SampleBilinear(src, {at.x - 0.5, at.y - 0.5}, row + 4 * x);
        }
    }
    return KernelStatus::Ok;
}

}  // namespace imvex
