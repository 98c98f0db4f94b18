// The row and column filters: where an impulse lands for each anchor, the
// column filter as the row filter of the transposed picture, and the rounding
// and saturation of the contract.
#include <gtest/gtest.h>

#include <vector>

#include "imaging/jpeg/imvex.h"
#include "tests/imaging/jpeg/test_images.h"

namespace imvextest {
namespace {

constexpr int kWidth = 12;

// Output x sums kernel[k] * src[x + anchor - k], so an impulse reproduces the kernel in its
// written order. With anchor 1, the impulse at 6 gives 40, 80, 120 at positions 5, 6 and 7.
TEST(ImvexFilters, AnImpulseLandsAfterItsPositionByTheTapLessTheAnchor) {
    const int32_t kernel[] = {1, 2, 3};
    for (int anchor = 0; anchor < 3; ++anchor) {
        // Two spare pixels either side, which the taps may reach.
        Picture src(kWidth + 4, 1, 1);
        std::fill(src.Row(0), src.Row(0) + kWidth + 4, 0);
        const int impulse = 6;
        // The filter is handed pixel 2 as its column 0, so the impulse is stored two further
        // along.
        src.At(2 + impulse, 0) = 40;
        Picture dst(kWidth, 1, 1);
        ASSERT_EQ(Imvex_FilterRow8(src.Pixels() + 2, src.Pitch(), dst.Pixels(), dst.Pitch(), kWidth, 1, kernel, 3,
                                   anchor, 1),
                  1);
        std::vector<uint8_t> expected(kWidth, 0);
        for (int k = 0; k < 3; ++k) expected[impulse - anchor + k] = static_cast<uint8_t>(40 * kernel[k]);
        EXPECT_EQ(dst.Packed(), expected) << "anchor " << anchor;
        EXPECT_TRUE(dst.CanariesIntact());
    }
}

TEST(ImvexFilters, TheColumnFilterIsTheRowFilterOfTheTransposedPicture) {
    // The weights are uneven, so a flipped kernel or wrong anchor changes the result. They add up
    // to 7, the divisor, which keeps flat areas at their brightness.
    const int32_t kernel[] = {3, -1, 7, 2, -4};
    const int taps = 5, anchor = 3, divisor = 7;
    const int w = 19, h = 11;
    // Sources carry the spare rows or columns the taps reach.
    Picture tall(w, h + taps - 1, 1);
    tall.Fill(Pattern::Noise, 11);
    Picture wide(h + taps - 1, w, 1);
    for (int y = 0; y < h + taps - 1; ++y)
        for (int x = 0; x < w; ++x) wide.At(y, x) = tall.At(x, y);
    // With 5 taps and anchor 3 this is 1: one row before the pixel and three after it, which
    // together use the taps - 1 spare rows.
    const int before = taps - 1 - anchor;  // taps that reach ahead of the pixel
    Picture columns(w, h, 1, 8), rows(h, w, 1, 8);
    ASSERT_EQ(Imvex_FilterColumn8(tall.Row(before), tall.Pitch(), columns.Pixels(), columns.Pitch(), w, h, kernel,
                                  taps, anchor, divisor),
              1);
    // The same samples are filtered along x, so width and height swap places, and the spare
    // columns are skipped by moving the pointer instead of the row.
    ASSERT_EQ(Imvex_FilterRow8(wide.Pixels() + before, wide.Pitch(), rows.Pixels(), rows.Pitch(), h, w, kernel, taps,
                               anchor, divisor),
              1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ASSERT_EQ(columns.At(x, y), rows.At(y, x)) << x << "," << y;
    EXPECT_TRUE(columns.CanariesIntact());
    EXPECT_TRUE(rows.CanariesIntact());
}

// The divided sum goes to the nearest integer before it is limited to 0 to 255: 5 / 2 = 2.5 gives
// 3, 4 / 3 gives 1, and 200 * 2 = 400 gives 255.
TEST(ImvexFilters, SumsRoundHalfUpThenSaturate) {
    const struct {
        const char* what;
        std::vector<int32_t> kernel;
        int divisor;
        uint8_t in, expected;
    } cases[] = {
        {"half rounds up", {5}, 2, 1, 3},
        {"below half rounds down", {4}, 3, 1, 1},
        {"above half rounds up", {5}, 3, 1, 2},
        {"over 255 saturates", {2}, 1, 200, 255},
        {"negative sum saturates to 0", {-3}, 2, 9, 0},
        {"negative weights that stay positive", {3, -1}, 1, 50, 100},
        {"large divisor", {1000}, 1000, 77, 77},
    };
    for (const auto& c : cases) {
        // The source is flat, so each output is the value times the sum of the weights. Starting
        // at pixel 1 with anchor taps - 1, two taps read no further than pixel 3, the last one.
        Picture src(4, 1, 1);
        std::fill(src.Row(0), src.Row(0) + 4, c.in);
        Picture dst(2, 1, 1);
        const int taps = static_cast<int>(c.kernel.size());
        ASSERT_EQ(Imvex_FilterRow8(src.Pixels() + 1, src.Pitch(), dst.Pixels(), dst.Pitch(), 2, 1, c.kernel.data(),
                                   taps, taps - 1, c.divisor),
                  1)
            << c.what;
        EXPECT_EQ(dst.At(0, 0), c.expected) << c.what;
        EXPECT_EQ(dst.At(1, 0), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace imvextest
