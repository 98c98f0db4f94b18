// Gaussian smoothing: the mask and frame each size picks, the frame zeroed row
// by row on a padded pitch, and in place equal to out of place.
#include <gtest/gtest.h>

#include "imaging/jpeg/imvex.h"
#include "tests/imaging/jpeg/test_images.h"

namespace imvextest {
namespace {

// One channel goes to the 8-bit filter, anything else to the 32-bit one. The same picture may be
// passed as src and dst, which is how the in-place test calls it.
int32_t Gauss(const Picture& src, Picture& dst, int size) {
    return (src.Channels() == 1 ? Imvex_FilterGauss8 : Imvex_FilterGauss32)(
        src.Pixels(), src.Pitch(), dst.Pixels(), dst.Pitch(), src.Width(), src.Height(), size);
}

// The binomial mask applied directly in two dimensions.
int Binomial(const Picture& src, int x, int y, int c, int radius) {
    static const int k3[] = {1, 2, 1};
    static const int k5[] = {1, 4, 6, 4, 1};
    // The caller must keep x and y at least radius away from the border, since neighbours are read
    // without a bounds check.
    const int* k = radius == 2 ? k5 : k3;
    int sum = 0;
    for (int j = -radius; j <= radius; ++j)
        for (int i = -radius; i <= radius; ++i) sum += k[j + radius] * k[i + radius] * src.At(x + i, y + j, c);
    // The weights of a row add up to 16 or 4, so over two dimensions to 256 or 16, which are
    // shifts of 8 and 4. Adding half the divisor rounds halves up: a sum of 24 with shift 4 gives
    // 2.
    const int shift = radius == 2 ? 8 : 4;
    return (sum + (1 << (shift - 1))) >> shift;
}

TEST(ImvexGaussian, EachSizePicksItsMaskAndLeavesAZeroFrameOfItsRadius) {
    // Sizes 0 and 1 both use the 3 by 3 mask, and sizes from 2 up, here 2 and 5, the 5 by 5 mask.
    const struct {
        int size, radius;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {5, 2}};
    for (int channels : {1, 4}) {
        for (const auto& c : cases) {
            Picture src(23, 17, channels, 6);
            src.Fill(Pattern::Noise, 5 + c.size);
            Picture dst(23, 17, channels, 24);  // padded: the padding keeps its canary
            ASSERT_EQ(Gauss(src, dst, c.size), 1);
            for (int y = 0; y < 17; ++y)
                for (int x = 0; x < 23; ++x)
                    for (int ch = 0; ch < channels; ++ch) {
                        // Frame pixels expect 0, and the choice below then skips Binomial, which
                        // would read outside the picture there.
                        const bool frame = x < c.radius || y < c.radius || x >= 23 - c.radius || y >= 17 - c.radius;
                        ASSERT_EQ(dst.At(x, y, ch), frame ? 0 : Binomial(src, x, y, ch, c.radius))
                            << "size " << c.size << " at " << x << "," << y;
                    }
            EXPECT_TRUE(dst.CanariesIntact());
        }
    }
}

TEST(ImvexGaussian, InPlaceGivesTheOutOfPlaceResultAndKeepsTheFrame) {
    for (int channels : {1, 4}) {
        for (int size : {1, 2}) {
            Picture src(29, 21, channels, 4);
            src.Fill(Pattern::Edges, 9);
            Picture apart(29, 21, channels, 4);
            ASSERT_EQ(Gauss(src, apart, size), 1);
            // A copy, so that src keeps the original pixels for checking the frame.
            Picture inPlace = src;
            ASSERT_EQ(Gauss(inPlace, inPlace, size), 1);
            const int r = size > 1 ? 2 : 1;
            for (int y = 0; y < 21; ++y)
                for (int x = 0; x < 29; ++x)
                    for (int ch = 0; ch < channels; ++ch) {
                        // In place, the frame keeps its source pixels instead of turning to 0;
                        // only the inside must equal the result written to a separate picture.
                        const bool frame = x < r || y < r || x >= 29 - r || y >= 21 - r;
                        ASSERT_EQ(inPlace.At(x, y, ch), frame ? src.At(x, y, ch) : apart.At(x, y, ch))
                            << x << "," << y;
                    }
            EXPECT_TRUE(inPlace.CanariesIntact());
        }
    }
}

}  // namespace
}  // namespace imvextest
