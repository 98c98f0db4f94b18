// The ramp fills: direct (along an angle), round, fan, rect, quadrangle, and
// the pattern fills that pick ramp colours by an 8-bit pattern's bytes. Each
// writes four bytes per pixel, `width` pixels per row; the rest of the
// record stays as it was.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <numbers>

#include "imaging/bitmap/fill_geometry.h"
#include "imaging/bitmap/gradient_ramp.h"
#include "imaging/bitmap/pixel_fill.h"
#include "imaging/bitmap/pixel_format.h"
#include "imaging/bitmap/pixmora.h"

namespace {

using pixmora::GradientRamp;
using pixmora::GradientStops;
using pixmora::Point;

// The null test must stay first, since the other conditions read through the pointer. Formats
// other than four bytes per pixel are refused because the fills write whole 32-bit values.
bool Fillable(const HCBITMAP* b) {
    return b != nullptr && b->pixels != nullptr && b->width >= 1 && b->height >= 1 &&
           pixmora::BytesPerPixel(b->format, b->bits) == 4;
}

// All three arrays are required, even the midpoints of a single stop, although the ramp reads none
// of them then. The stop count is not looked at here.
bool StopsGiven(const uint8_t* colours, const float* positions, const float* midpoints) {
    return colours != nullptr && positions != nullptr && midpoints != nullptr;
}

// Projects each pixel onto the direction given by angle, in radians. Unlike the other fills it
// accepts the IMGE format alone, which also holds when the file fill falls back to it.
void FillDirect(HCBITMAP* b, const GradientStops& stops, float angle, int32_t repeat, int32_t wrapMode) {
    if (b == nullptr || b->format != IMGE || !Fillable(b))
        return;
    const GradientRamp ramp(stops, repeat, wrapMode);
    const double w = b->width, h = b->height;
    // The extent of the bitmap along the gradient direction. It cannot be zero, because sine and
    // cosine are never both zero and both sides are at least 1. A 2 × 2 bitmap at 45 degrees has
    // length 2.83 and steps of 64, so its pixels lie at 0, 64, 64 and 128.
    const double length = std::fabs(std::sin(angle) * h) + std::fabs(std::cos(angle) * w);
    const double dx = 256 * std::cos(angle) / length, dy = 256 * std::sin(angle) / length;
    // A negative step would start below zero, so the origin moves to the far row or column, where
    // the ramp then begins. At angle π and width 4, dx is -64 and f0 about 192, which brings
    // column 3 to about 0.
    double f0 = 0;
    if (dy < 0)
        f0 = -(h - 1) * dy;
    if (dx < 0)
        f0 -= (w - 1) * dx;
    pixmora::FillPixels(*b, [&](int32_t x, int32_t y) { return ramp.At(f0 + x * dx + y * dy); });
}

// The sampling grid of round, fan and rect: pixel (j, r) at (X, Y) in −S..S.
template <typename Position>
void FillCentred(HCBITMAP* b, const GradientRamp& ramp, double s, Position position) {
    // Samples sit at the far edge of each pixel, so the last column lands on +s and the first one
    // step inside -s. With s = 256 and width 4 the columns are at -128, 0, 128 and 256. Both axes
    // span the same range, so shapes stretch with the bitmap.
    const double stepX = 2 * s / b->width, stepY = 2 * s / b->height;
    pixmora::FillPixels(*b, [&](int32_t j, int32_t r) { return ramp.At(position(-s + (j + 1) * stepX, -s + (r + 1) * stepY)); });
}

// Maps a one-byte pattern of at least the bitmap's size through the packed ramp.
void MapPattern(HCBITMAP* b, const HCBITMAP& pattern, const GradientRamp& ramp) {
    // Packing the 256 entries once replaces a float conversion per pixel with a lookup. The
    // pattern's size is not checked here; both callers do that before the call.
    uint32_t table[256];
    for (int k = 0; k < 256; ++k)
        table[k] = ramp.Packed(k);
    pixmora::FillPixels(*b, [&](int32_t x, int32_t y) { return table[pattern.pixels[static_cast<ptrdiff_t>(y) * pattern.pitch + x]]; });
}

} // namespace

extern "C" {

void _bitmap_linear_pattern_direct(HCBITMAP* b, int32_t stopCount, const uint8_t* stopColors,
                                   const float* stopPositions, const float* stopMidpoints, float angle,
                                   int32_t repeat, int32_t wrapMode) {
    // The ramp constructor reads the first stop whatever the count, so the arrays have to be
    // checked before it runs. The bitmap itself is checked in FillDirect.
    if (!StopsGiven(stopColors, stopPositions, stopMidpoints))
        return;
    FillDirect(b, {stopCount, stopColors, stopPositions, stopMidpoints}, angle, repeat, wrapMode);
}

void _bitmap_linear_pattern_round(HCBITMAP* b, int32_t stopCount, const uint8_t* stopColors,
                                  const float* stopPositions, const float* stopMidpoints, int32_t /*ignored*/,
                                  int32_t repeat, int32_t wrapMode) {
    if (!Fillable(b) || !StopsGiven(stopColors, stopPositions, stopMidpoints))
        return;
    const GradientRamp ramp({stopCount, stopColors, stopPositions, stopMidpoints}, repeat, wrapMode);
    // With s = 256 / √2 the corner (s, s) lies at distance 256, the end of the ramp, while the
    // middle of an edge reaches only about 181. On a bitmap that is not square the rings are
    // ellipses.
    FillCentred(b, ramp, static_cast<float>(256 / std::numbers::sqrt2), [](double x, double y) {
        return std::sqrt(x * x + y * y);
    });
}

void _bitmap_linear_pattern_rect(HCBITMAP* b, int32_t stopCount, const uint8_t* stopColors,
                                 const float* stopPositions, const float* stopMidpoints, int32_t /*ignored*/,
                                 int32_t repeat, int32_t wrapMode) {
    if (!Fillable(b) || !StopsGiven(stopColors, stopPositions, stopMidpoints))
        return;
    const GradientRamp ramp({stopCount, stopColors, stopPositions, stopMidpoints}, repeat, wrapMode);
    // The larger of the two distances gives nested rectangles, and the ramp's end falls on the
    // last row and column.
    FillCentred(b, ramp, 256, [](double x, double y) { return std::max(std::fabs(x), std::fabs(y)); });
}

void _bitmap_linear_pattern_fan(HCBITMAP* b, int32_t stopCount, const uint8_t* stopColors,
                                const float* stopPositions, const float* stopMidpoints, float angle, int32_t repeat,
                                int32_t wrapMode) {
    if (!Fillable(b) || !StopsGiven(stopColors, stopPositions, stopMidpoints))
        return;
    const GradientRamp ramp({stopCount, stopColors, stopPositions, stopMidpoints}, repeat, wrapMode);
    // Dropping whole turns brings the offset o into 0..2, in the same half-turn units as u, for
    // negative angles too.
    const double turns = angle / (2 * std::numbers::pi);
    const double o = 2 * (turns - std::floor(turns));
    FillCentred(b, ramp, 256, [&](double x, double y) {
        // u runs from 0 to 2 around the centre. At angle 0 the direction to the right has u = 1,
        // which gives position 256 with wrapMode 0 and 128 otherwise; straight down has u = 1.5,
        // which gives 128 and 192.
        const double u = std::atan2(y, x) / std::numbers::pi + 1;
        double v = wrapMode != 0 ? u + o : 2 * (u + o);
        // Doubling brings v up to 8, so a single subtraction is enough. The fold that follows
        // turns 2..4 into 2..0, which keeps the position within 0..256.
        if (v > 4)
            v -= 4;
        if (v > 2)
            v = 4 - v;
        return 128 * v;
    });
}

// Splits the quadrangle into four triangles, one for each edge with the centre as its tip, and
// runs the ramp from the edge (0) to the centre (256). Pixels outside the triangles take the
// ramp's first colour, the same one as on the edges.
void _bitmap_linear_pattern_quadrangle(HCBITMAP* b, int32_t stopCount, const uint8_t* stopColors,
                                       const float* stopPositions, const float* stopMidpoints, int32_t /*ignored*/,
                                       int32_t repeat, int32_t wrapMode, const float* quadCorners) {
    if (!Fillable(b) || !StopsGiven(stopColors, stopPositions, stopMidpoints) || quadCorners == nullptr)
        return;
    const GradientRamp ramp({stopCount, stopColors, stopPositions, stopMidpoints}, repeat, wrapMode);
    const std::array<Point, 4> corner = pixmora::QuadCornersInPixels(quadCorners, b->width, b->height);
    // The bimedians meet at the mean of the corners.
    const Point centre{(corner[0].x + corner[1].x + corner[2].x + corner[3].x) / 4,
                       (corner[0].y + corner[1].y + corner[2].y + corner[3].y) / 4};
    // The centre's distance to each edge scales that edge's triangle. An edge whose two corners
    // coincide has distance 0, so the test below skips it and also avoids dividing by zero.
    double reach[4];
    for (int k = 0; k < 4; ++k)
        reach[k] = pixmora::DistanceToLine(centre, corner[k], corner[(k + 1) % 4]);
    const uint32_t start = ramp.Packed(0);
    pixmora::FillPixels(*b, [&](int32_t j, int32_t r) {
        // Evaluated turned by 180 degrees: corner (−1, −1) lies at the bottom right.
        const Point p{static_cast<double>(b->width - 1 - j), static_cast<double>(b->height - 1 - r)};
        for (int k = 0; k < 4; ++k) {
            const Point a = corner[k], c = corner[(k + 1) % 4];
            // An edge through the centre forms no triangle.
            if (reach[k] == 0 || !pixmora::InTriangle(p, a, c, centre))
                continue;
            // With a reach of 50, a pixel 25 away from the edge gets position 128. Along the line
            // from a corner to the centre both neighbouring triangles give the same ratio, so no
            // seam appears there.
            return ramp.At(256 * pixmora::DistanceToLine(p, a, c) / reach[k]);
        }
        return start;
    });
}

// Loads an 8-bit pattern, scales it to the bitmap and maps its bytes through the ramp. When there
// is no usable pattern, the same stops are drawn as a direct fill at angle 0.
void _bitmap_linear_pattern_file(HCBITMAP* b, int32_t stopCount, const uint8_t* stopColors,
                                 const float* stopPositions, const float* stopMidpoints, const char* path,
                                 int32_t repeat, int32_t wrapMode) {
    if (!Fillable(b) || !StopsGiven(stopColors, stopPositions, stopMidpoints))
        return;
    const GradientStops stops{stopCount, stopColors, stopPositions, stopMidpoints};
    HCBITMAP pattern{};
    // The loaded pixels belong to this function from here on, and both ways out of the block free
    // them as they stand after scaling.
    if (path != nullptr && *path != '\0' && _LoadBitmap8(path, &pattern) == 1) {
        const RECT whole{0, 0, b->width, b->height};
        _bitmap_scale_to(&pattern, &whole);
        // A pattern that could not be brought to the bitmap's size falls back too.
        if (pattern.width == b->width && pattern.height == b->height) {
            MapPattern(b, pattern, GradientRamp(stops, repeat, wrapMode));
            _bitmap_free(pattern.pixels);
            return;
        }
        _bitmap_free(pattern.pixels);
    }
    FillDirect(b, stops, 0, repeat, wrapMode);
}

// The pattern is not scaled; a larger one contributes its top left part. The struct comes by value
// and its pixels are only read, so the caller still owns them.
void _bitmap_linearsrc_pattern_file(HCBITMAP* b, int32_t stopCount, const uint8_t* stopColors,
                                    const float* stopPositions, const float* stopMidpoints, HCBITMAP pattern,
                                    int32_t repeat, int32_t wrapMode) {
    // The pattern is read width × height bytes: it must be a mask at least that large.
    if (!Fillable(b) || !StopsGiven(stopColors, stopPositions, stopMidpoints) || pattern.pixels == nullptr ||
        pattern.format != ALPH || pattern.bits != 8 || pattern.width < b->width || pattern.height < b->height)
        return;
    MapPattern(b, pattern, GradientRamp({stopCount, stopColors, stopPositions, stopMidpoints}, repeat, wrapMode));
}

} // extern "C"
