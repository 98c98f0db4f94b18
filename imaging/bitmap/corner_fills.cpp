// The four-corner fills: corner colours blended with corner weights inside
// a quadrangle (quadpoints) or over the whole bitmap (4point). A weight or
// mix whose denominator is 0 counts as 0; a channel that is NaN or outside
// 0..255 becomes 0.
#include <array>
#include <cmath>
#include <optional>
#include <cstddef>
#include <cstring>

#include "imaging/bitmap/fill_geometry.h"
#include "imaging/bitmap/pixel_fill.h"
#include "imaging/bitmap/pixel_format.h"
#include "imaging/bitmap/pixmora.h"

namespace {

using pixmora::Point;

struct Corners {
    double colour[4][4]; // corner, channel
    double weight[4];
};

// Corner k takes entry min(k, max(stopCount − 1, 0)); with T = Σw + 0.3
// each weight becomes (w + 0.3) / T, or 1 when T is at most 0.01.
Corners ReadCorners(int32_t stopCount, const uint32_t* colours, const float* weights) {
    Corners corners{};
    const int last = stopCount - 1 > 0 ? stopCount - 1 : 0;
    double total = 0.3;
    for (int k = 0; k < 4; ++k)
        total += weights[k < last ? k : last];
    for (int k = 0; k < 4; ++k) {
        const int entry = k < last ? k : last;
        for (int c = 0; c < 4; ++c)
            corners.colour[k][c] = (colours[entry] >> (8 * c)) & 0xFF;
        corners.weight[k] = total <= 0.01 ? 1 : (weights[entry] + 0.3) / total;
    }
    return corners;
}

double Ratio(double numerator, double denominator) {
    return denominator != 0 && std::isfinite(denominator) ? numerator / denominator : 0;
}

uint32_t ChannelsOrZero(const double channels[4]) {
    uint32_t value = 0;
    for (int c = 0; c < 4; ++c) {
        // Truncation toward zero keeps (−1, 0) at 0; NaN fails the test.
        if (channels[c] > -1 && channels[c] < 256)
            value |= static_cast<uint32_t>(static_cast<int32_t>(channels[c])) << (8 * c);
    }
    return value;
}

bool CornerFillable(const HCBITMAP* b, const uint32_t* colours, const float* weights) {
    return b != nullptr && b->pixels != nullptr && b->width >= 1 && b->height >= 1 && colours != nullptr &&
           weights != nullptr && pixmora::BytesPerPixel(b->format, b->bits) == 4;
}

// |p − B| / |A − B| where the line through p along `direction` meets edge
// lines 1 (A) and 3 (B); 0 when either is parallel.
double Across(Point p, Point direction, const std::array<Point, 4>& q) {
    const std::optional<Point> a = pixmora::Crossing(p, direction, q[1], q[2]);
    const std::optional<Point> b = pixmora::Crossing(p, direction, q[3], q[0]);
    if (!a || !b)
        return 0;
    return Ratio(std::hypot(p.x - b->x, p.y - b->y), std::hypot(a->x - b->x, a->y - b->y));
}

} // namespace

extern "C" {

void _bitmap_linear_pattern_quadpoints(HCBITMAP* b, int32_t stopCount, const uint32_t* cornerColors,
                                       int32_t /*ignored*/, const float* cornerWeights, int32_t, int32_t, int32_t,
                                       const float* quadCorners) {
    if (!CornerFillable(b, cornerColors, cornerWeights) || quadCorners == nullptr)
        return;
    const Corners k = ReadCorners(stopCount, cornerColors, cornerWeights);
    const std::array<Point, 4> q = pixmora::QuadCornersInPixels(quadCorners, b->width, b->height);
    const Point edge0{q[1].x - q[0].x, q[1].y - q[0].y}, edge2{q[3].x - q[2].x, q[3].y - q[2].y};
    pixmora::FillPixels(*b, [&](int32_t j, int32_t r) -> uint32_t {
        const Point p{static_cast<double>(b->width - 1 - j), static_cast<double>(b->height - 1 - r)};
        if (!pixmora::InTriangle(p, q[0], q[1], q[2]) && !pixmora::InTriangle(p, q[2], q[3], q[0]))
            return 0;
        const double d0 = pixmora::DistanceToLine(p, q[0], q[1]), d2 = pixmora::DistanceToLine(p, q[2], q[3]);
        const double v = Ratio(d2, d0 + d2);
        const double s = Across(p, edge0, q), s2 = Across(p, edge2, q);
        const double w03 = s * k.weight[0] + (1 - s) * k.weight[3];
        const double w12 = s2 * k.weight[1] + (1 - s2) * k.weight[2];
        const double u0 = Ratio(s * k.weight[0], w03), u1 = Ratio(s2 * k.weight[1], w12);
        const double vv = Ratio(v * w12, v * w12 + (1 - v) * w03);
        double channels[4];
        for (int c = 0; c < 4; ++c)
            channels[c] = (k.colour[0][c] * u0 + k.colour[1][c] * (1 - u0)) * vv +
                          (k.colour[2][c] * (1 - u1) + k.colour[3][c] * u1) * (1 - vv);
        return ChannelsOrZero(channels);
    });
}

void _bitmap_linear_pattern_4point(HCBITMAP* b, int32_t stopCount, const uint32_t* cornerColors,
                                   int32_t /*ignored*/, const float* cornerWeights) {
    if (!CornerFillable(b, cornerColors, cornerWeights))
        return;
    const Corners k = ReadCorners(stopCount, cornerColors, cornerWeights);
    pixmora::FillPixels(*b, [&](int32_t j, int32_t r) {
        // A single row or column sits at 0.
        const double ty = Ratio(r, b->height - 1), tx = Ratio(j, b->width - 1);
        const double a = Ratio(ty * k.weight[2], ty * k.weight[2] + (1 - ty) * k.weight[0]);
        const double left = (1 - ty) * k.weight[0] + ty * k.weight[2];
        const double bb = Ratio(ty * k.weight[3], ty * k.weight[3] + (1 - ty) * k.weight[1]);
        const double right = (1 - ty) * k.weight[1] + ty * k.weight[3];
        const double h = Ratio(tx * right, tx * right + (1 - tx) * left);
        double channels[4];
        for (int c = 0; c < 4; ++c) {
            const double l = k.colour[0][c] * (1 - a) + k.colour[2][c] * a;
            const double rr = k.colour[1][c] * (1 - bb) + k.colour[3][c] * bb;
            channels[c] = l * (1 - h) + rr * h;
        }
        return ChannelsOrZero(channels);
    });
}

} // extern "C"
