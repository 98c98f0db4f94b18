// The perspective warp: the destination rectangle as quad gives the linear
// resize, a parallelogram follows a double oracle, and pixels outside the
// quad keep what they held.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "imaging/jpeg/imvex.h"
#include "tests/imaging/jpeg/test_images.h"

namespace imvextest {
namespace {

// When the quad is the destination rectangle, the perspective map is a plain scale, so both
// exports should sample the same source points. One level of difference is allowed for their
// separate arithmetic.
TEST(ImvexWarp, TheDestinationRectangleAsQuadGivesTheLinearResize) {
    const struct {
        int srcW, srcH, dstW, dstH;
    } sizes[] = {{40, 30, 40, 30}, {40, 30, 97, 61}, {64, 48, 21, 17}};
    for (const auto& s : sizes) {
        Picture src(s.srcW, s.srcH, 4, 8);
        src.Fill(Pattern::Noise, 21);
        Picture warped(s.dstW, s.dstH, 4, 12), resized(s.dstW, s.dstH, 4, 12);
        // The corners are x, y pairs in the order of the source corners (0,0), (W,0), (W,H),
        // (0,H). Another order would turn or mirror the picture.
        const double quad[] = {0, 0, double(s.dstW), 0, double(s.dstW), double(s.dstH), 0, double(s.dstH)};
        ASSERT_EQ(Imvex_WarpPerspectiveQuad32(src.Pixels(), src.Pitch(), s.srcW, s.srcH, warped.Pixels(),
                                              warped.Pitch(), s.dstW, s.dstH, quad),
                  1);
        ASSERT_EQ(Imvex_Resize32(src.Pixels(), src.Pitch(), s.srcW, s.srcH, resized.Pixels(), resized.Pitch(),
                                 s.dstW, s.dstH, 1),
                  1);
        for (int c = 0; c < 4; ++c) EXPECT_LE(MaxError(warped, resized, c), 1) << s.dstW << "x" << s.dstH;
        EXPECT_TRUE(warped.CanariesIntact());
    }
}

TEST(ImvexWarp, AParallelogramFollowsTheOracleAndLeavesTheOutsideAlone) {
    const int w = 32, h = 24, dw = 80, dh = 60;
    Picture src(w, h, 4);
    src.Fill(Pattern::Gradient, 1);
    Picture dst(dw, dh, 4, 16);
    // The fill stops at 4 * dw bytes so that the row padding keeps its canary. The value gives the
    // pixels outside the quad something known to keep.
    for (int y = 0; y < dh; ++y) std::fill(dst.Row(y), dst.Row(y) + 4 * dw, 0x3C);
    // (0,0) -> (10,5), (W,0) -> (60,15), (W,H) -> (70,55), (0,H) -> (20,45)
    const double quad[] = {10, 5, 60, 15, 70, 55, 20, 45};
    ASSERT_EQ(Imvex_WarpPerspectiveQuad32(src.Pixels(), src.Pitch(), w, h, dst.Pixels(), dst.Pitch(), dw, dh, quad),
              1);
    // The affine inverse: p = q0 + u e1 + v e2 with e1 = (50, 10) / W, e2 = (10, 40) / H.
    const double det = 50.0 * 40 - 10.0 * 10;
    int inside = 0;
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) {
            // Pixel centres lie at half coordinates, and the corner (10, 5) is the origin of the
            // two edge vectors.
            const double px = x + 0.5 - 10, py = y + 0.5 - 5;
            // Solves px = 50u + 10v and py = 10u + 40v by Cramer's rule. Pixel (40, 30) has px =
            // 30.5 and py = 25.5, giving u = 965 / 1900 = 0.508 and v = 970 / 1900 = 0.511, near
            // the middle of the source.
            const double u = (px * 40 - py * 10) / det, v = (py * 50 - px * 10) / det;
            const bool in = u > 1e-9 && u < 1 - 1e-9 && v > 1e-9 && v < 1 - 1e-9;
            // Catches centres that lie on the boundary or within about 1e-6 outside it, where
            // rounding decides the side. Those further out must be untouched.
            const bool edge = std::min({u, 1 - u, v, 1 - v}) > -1e-6 && !in;
            if (edge) continue;  // a centre on the boundary may fall either way
            for (int c = 0; c < 4; ++c) {
                if (!in) {
                    ASSERT_EQ(dst.At(x, y, c), 0x3C) << x << "," << y;
                    continue;
                }
                // u and v run from 0 to 1 over the whole source, so the - 0.5 turns them into
                // coordinates with pixel centres at whole numbers. The clamp repeats the border
                // pixels within half a pixel of the edge.
                const double sx = std::clamp(u * w - 0.5, 0.0, w - 1.0), sy = std::clamp(v * h - 0.5, 0.0, h - 1.0);
                const int x0 = int(sx), y0 = int(sy), x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
                const double fx = sx - x0, fy = sy - y0;
                const double value = (src.At(x0, y0, c) * (1 - fx) + src.At(x1, y0, c) * fx) * (1 - fy) +
                                     (src.At(x0, y1, c) * (1 - fx) + src.At(x1, y1, c) * fx) * fy;
                ASSERT_NEAR(dst.At(x, y, c), value, 1.0) << x << "," << y;
            }
            inside += in;
        }
    // Keeps the test from passing with hardly any pixel compared against the oracle. The bound
    // leaves room below the expected 1900 or so.
    EXPECT_GT(inside, 1500);
    EXPECT_TRUE(dst.CanariesIntact());
}

// A perspective map needs four finite corners with no three on one line. Each case breaks that
// rule, and the call must return 0 before it writes a single byte.
TEST(ImvexWarp, AQuadThatIsNotAPlaneMapIsRefusedUntouched) {
    const double nan = std::nan("");
    const struct {
        const char* what;
        double quad[8];
    } cases[] = {
        {"all corners on one point", {5, 5, 5, 5, 5, 5, 5, 5}},
        {"three corners on one line", {0, 0, 10, 0, 20, 0, 0, 10}},
        {"flat quad", {0, 0, 10, 10, 20, 20, 30, 30}},
        {"non-finite corner", {0, 0, 10, 0, nan, 10, 0, 10}},
        {"infinite corner", {0, 0, HUGE_VAL, 0, 10, 10, 0, 10}},
    };
    Picture src(8, 8, 4);
    src.Fill(Pattern::Noise, 2);
    for (const auto& c : cases) {
        // A new picture for each case starts as all canary, so Untouched covers its pixels as well
        // as the surroundings.
        Picture dst(16, 16, 4, 4);
        EXPECT_EQ(Imvex_WarpPerspectiveQuad32(src.Pixels(), src.Pitch(), 8, 8, dst.Pixels(), dst.Pitch(), 16, 16,
                                              c.quad),
                  0)
            << c.what;
        EXPECT_TRUE(dst.Untouched()) << c.what;
    }
}

}  // namespace
}  // namespace imvextest
