// Resizing against the numeric contract: the mode table, exact halving and
// copying, and random pictures against a double-precision oracle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "imaging/jpeg/imvex.h"
#include "tests/imaging/jpeg/test_images.h"

namespace imvextest {
namespace {

// Picks the export by channel count. Whatever is not 1 goes to the 32-bit one, so pictures passed
// here need 1 or 4 channels.
int32_t Resize(const Picture& src, Picture& dst, int mode) {
    return (src.Channels() == 1 ? Imvex_Resize8 : Imvex_Resize32)(src.Pixels(), src.Pitch(), src.Width(),
                                                                    src.Height(), dst.Pixels(), dst.Pitch(),
                                                                    dst.Width(), dst.Height(), mode);
}

// Maps the centre of destination pixel d to a source coordinate in which whole numbers are pixel
// centres. From 2 pixels to 5, d = 1 gives 1.5 * 2 / 5 - 0.5 = 0.1, while d = 0 gives -0.3 and is
// clamped to 0, so the border pixel repeats.
double SourceCoordinate(int d, int srcCount, int dstCount) {
    return std::clamp((d + 0.5) * srcCount / dstCount - 0.5, 0.0, srcCount - 1.0);
}

// What the contract says, in doubles.
int OracleLinear(const Picture& src, double x, double y, int c) {
    // Truncation equals floor here because SourceCoordinate never returns a negative value.
    const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    // At the last column or row the neighbour would lie outside the picture, so it falls back on
    // the pixel itself. The weight is 0 there, and the clamp just keeps the read in bounds.
    const int x1 = std::min(x0 + 1, src.Width() - 1), y1 = std::min(y0 + 1, src.Height() - 1);
    const double fx = x - x0, fy = y - y0;
    const double top = src.At(x0, y0, c) * (1 - fx) + src.At(x1, y0, c) * fx;
    const double bottom = src.At(x0, y1, c) * (1 - fx) + src.At(x1, y1, c) * fx;
    // Adding 0.5 before floor rounds halves up, so 100.5 becomes 101.
    return static_cast<int>(std::floor(top * (1 - fy) + bottom * fy + 0.5));
}

// Stretching 2 pixels to 5 puts the linear coordinates at 0, 0.1, 0.5, 0.9 and 1, which on a ramp
// from 0 to 200 gives 0, 20, 100, 180, 200. Nearest takes floor((d + 0.5) * 2 / 5) = 0, 0, 1, 1,
// 1. The modes 2, 100 and -1 show that a mode other than 0 is not rejected.
TEST(ImvexResize, ModeZeroIsNearestAndEveryOtherModeIsLinear) {
    Picture ramp(2, 1, 1);
    ramp.At(0, 0) = 0;
    ramp.At(1, 0) = 200;
    const struct {
        int mode;
        std::vector<uint8_t> expected;
    } cases[] = {
        {0, {0, 0, 200, 200, 200}},
        {1, {0, 20, 100, 180, 200}},
        {2, {0, 20, 100, 180, 200}},
        {100, {0, 20, 100, 180, 200}},
        {-1, {0, 20, 100, 180, 200}},
    };
    for (const auto& c : cases) {
        Picture out(5, 1, 1);
        ASSERT_EQ(Resize(ramp, out, c.mode), 1);
        EXPECT_EQ(out.Packed(), c.expected) << "mode " << c.mode;
        EXPECT_TRUE(out.CanariesIntact());
    }
}

// At half the width the coordinate is 2x + 0.5, so both neighbours weigh one half and the result
// must be exact, with no tolerance. The + 1 rounds up: 3 and 4 give 4. The height stays at 50, so
// rows must not mix.
TEST(ImvexResize, HalvingTheWidthAveragesEachPairRoundingUpAndKeepsTheRows) {
    for (int channels : {1, 4}) {
        Picture src(100, 50, channels, 12);
        src.Fill(Pattern::Noise, 7);
        Picture dst(50, 50, channels, 20);
        for (int mode : {1, 100}) {
            ASSERT_EQ(Resize(src, dst, mode), 1);
            for (int y = 0; y < 50; ++y)
                for (int x = 0; x < 50; ++x)
                    for (int c = 0; c < channels; ++c)
                        ASSERT_EQ(dst.At(x, y, c), (src.At(2 * x, y, c) + src.At(2 * x + 1, y, c) + 1) / 2)
                            << channels << " channels at " << x << "," << y;
            EXPECT_TRUE(dst.CanariesIntact());
        }
    }
}

// With paddings of 3 and 29 the one-channel pitches are 36 and 62, so copying the block in one
// piece would shift the rows. Packed leaves the padding out of the comparison.
TEST(ImvexResize, EqualSizesCopyExactlyBetweenDifferentPitches) {
    for (int channels : {1, 4}) {
        for (int mode : {0, 100}) {
            Picture src(33, 17, channels, 3);
            src.Fill(Pattern::Noise, 3);
            Picture dst(33, 17, channels, 29);
            ASSERT_EQ(Resize(src, dst, mode), 1);
            EXPECT_EQ(dst.Packed(), src.Packed());
            EXPECT_TRUE(dst.CanariesIntact());
        }
    }
}

// The sizes cover enlarging, shrinking, both at once (5x80 to 160x3) and a single source pixel,
// where each neighbour is clamped to that pixel.
TEST(ImvexResize, RandomPicturesFollowTheOracleNearestExactlyAndLinearWithinOne) {
    const struct {
        int srcW, srcH, dstW, dstH;
    } sizes[] = {{37, 23, 91, 57}, {91, 57, 37, 23}, {64, 64, 13, 31}, {5, 80, 160, 3}, {1, 1, 7, 4}};
    for (int channels : {1, 4}) {
        for (const auto& s : sizes) {
            Picture src(s.srcW, s.srcH, channels, 5);
            src.Fill(Pattern::Noise, s.srcW * 31 + channels);
            Picture nearest(s.dstW, s.dstH, channels, 7);
            Picture linear(s.dstW, s.dstH, channels, 7);
            ASSERT_EQ(Resize(src, nearest, 0), 1);
            ASSERT_EQ(Resize(src, linear, 1), 1);
            for (int y = 0; y < s.dstH; ++y) {
                // Nearest takes the source row that holds the destination centre. No clamp is
                // needed: for 23 rows to 57 the last one gives 56.5 * 23 / 57 = 22.8, hence row
                // 22.
                const int ny = static_cast<int>(std::floor((y + 0.5) * s.srcH / s.dstH));
                const double sy = SourceCoordinate(y, s.srcH, s.dstH);
                for (int x = 0; x < s.dstW; ++x) {
                    const int nx = static_cast<int>(std::floor((x + 0.5) * s.srcW / s.dstW));
                    const double sx = SourceCoordinate(x, s.srcW, s.dstW);
                    for (int c = 0; c < channels; ++c) {
                        // Nearest copies a source byte and so must match exactly. The linear
                        // result is computed, and gets one level of room for rounding.
                        ASSERT_EQ(nearest.At(x, y, c), src.At(nx, ny, c)) << s.srcW << "x" << s.srcH;
                        ASSERT_NEAR(linear.At(x, y, c), OracleLinear(src, sx, sy, c), 1) << s.srcW << "x" << s.srcH;
                    }
                }
            }
            EXPECT_TRUE(nearest.CanariesIntact());
            EXPECT_TRUE(linear.CanariesIntact());
        }
    }
}

}  // namespace
}  // namespace imvextest
