// Every refused argument gives 0 and leaves the destination untouched.
#include <gtest/gtest.h>

#include <functional>

#include "imaging/jpeg/imvex.h"
#include "tests/imaging/jpeg/test_images.h"

namespace imvextest {
namespace {

// The shared source and the helper arrays are valid by themselves, so each case is refused for the
// argument its text names. The source is larger than the 8 by 8 destinations, which leaves room to
// start the filters inside it.
TEST(ImvexKernelErrors, EachRefusedCallGivesZeroAndWritesNothing) {
    Picture src(16, 16, 4);
    src.Fill(Pattern::Noise, 4);
    const uint8_t* s = src.Pixels();
    const int sp = src.Pitch();
    // With three taps the valid anchors are 0 to 2, so the cases try 3 and -1, one step outside at
    // either end.
    const int32_t kernel[] = {1, 2, 1};
    // The limit is on the sum of magnitudes. The first weight alone stays below it, as 255 *
    // 8421504 = 2147483520, and a signed sum would be smaller still; only counting -1 as 1 gives
    // 2147483775, past 2^31 = 2147483648.
    const int32_t heavy[] = {8421504, -1};  // 255 * 8421505 >= 2^31
    // Four x, y corner pairs of an ordinary square, so the width and pitch cases cannot be refused
    // because of the quad.
    const double quad[] = {0, 0, 8, 0, 8, 8, 0, 8};
    using Call = std::function<int32_t(uint8_t* d, int dp)>;
    // Short pitches miss by one byte: 63 for 16 four-byte pixels, 31 for 8 of them, 7 for 8 grey
    // ones. The Gauss pictures are one line smaller than the kernel, 2 rows for 3x3 and 4 for 5x5.
    // Filter sources start 4 pixels or 4 rows in, so the taps have real neighbours.
    const struct {
        const char* what;
        Call call;
    } cases[] = {
        {"resize to width 0", [&](uint8_t* d, int dp) { return Imvex_Resize8(s, sp, 16, 16, d, dp, 0, 8, 1); }},
        {"resize to negative height", [&](uint8_t* d, int dp) { return Imvex_Resize32(s, sp, 16, 16, d, dp, 8, -1, 0); }},
        {"resize from height 0", [&](uint8_t* d, int dp) { return Imvex_Resize8(s, sp, 16, 0, d, dp, 8, 8, 1); }},
        {"resize from null", [&](uint8_t* d, int dp) { return Imvex_Resize8(nullptr, sp, 16, 16, d, dp, 8, 8, 1); }},
        {"resize into null", [&](uint8_t*, int dp) { return Imvex_Resize32(s, sp, 16, 16, nullptr, dp, 8, 8, 1); }},
        {"resize source pitch short", [&](uint8_t* d, int dp) { return Imvex_Resize32(s, 63, 16, 16, d, dp, 8, 8, 1); }},
        {"resize destination pitch short", [&](uint8_t* d, int) { return Imvex_Resize32(s, sp, 16, 16, d, 31, 8, 8, 1); }},
        {"filter with no taps", [&](uint8_t* d, int dp) { return Imvex_FilterRow8(s + 4, sp, d, dp, 8, 8, kernel, 0, 0, 1); }},
        {"filter anchor past the taps", [&](uint8_t* d, int dp) { return Imvex_FilterRow8(s + 4, sp, d, dp, 8, 8, kernel, 3, 3, 1); }},
        {"filter negative anchor", [&](uint8_t* d, int dp) { return Imvex_FilterColumn8(s + 4 * sp, sp, d, dp, 8, 8, kernel, 3, -1, 1); }},
        {"filter divisor 0", [&](uint8_t* d, int dp) { return Imvex_FilterColumn8(s + 4 * sp, sp, d, dp, 8, 8, kernel, 3, 1, 0); }},
        {"filter weights that overflow", [&](uint8_t* d, int dp) { return Imvex_FilterRow8(s + 4, sp, d, dp, 8, 8, heavy, 2, 1, 1); }},
        {"filter null kernel", [&](uint8_t* d, int dp) { return Imvex_FilterRow8(s + 4, sp, d, dp, 8, 8, nullptr, 3, 1, 1); }},
        {"filter width 0", [&](uint8_t* d, int dp) { return Imvex_FilterRow8(s + 4, sp, d, dp, 0, 8, kernel, 3, 1, 1); }},
        {"filter pitch short", [&](uint8_t* d, int) { return Imvex_FilterColumn8(s + 4 * sp, sp, d, 7, 8, 8, kernel, 3, 1, 1); }},
        {"gauss 3x3 on 2 rows", [&](uint8_t* d, int dp) { return Imvex_FilterGauss8(s, sp, d, dp, 8, 2, 1); }},
        {"gauss 5x5 on 4x4", [&](uint8_t* d, int dp) { return Imvex_FilterGauss32(s, sp, d, dp, 4, 4, 2); }},
        {"gauss null source", [&](uint8_t* d, int dp) { return Imvex_FilterGauss8(nullptr, sp, d, dp, 8, 8, 1); }},
        {"gauss pitch short", [&](uint8_t* d, int) { return Imvex_FilterGauss32(s, sp, d, 31, 8, 8, 1); }},
        {"warp null quad", [&](uint8_t* d, int dp) { return Imvex_WarpPerspectiveQuad32(s, sp, 16, 16, d, dp, 8, 8, nullptr); }},
        {"warp width 0", [&](uint8_t* d, int dp) { return Imvex_WarpPerspectiveQuad32(s, sp, 0, 16, d, dp, 8, 8, quad); }},
        {"warp pitch short", [&](uint8_t* d, int) { return Imvex_WarpPerspectiveQuad32(s, sp, 16, 16, d, 31, 8, 8, quad); }},
    };
    for (const auto& c : cases) {
        // A new destination for each case keeps a stray write in one from being blamed on the
        // next. It has four channels, so the 8-bit calls also fit in it.
        Picture dst(8, 8, 4);
        EXPECT_EQ(c.call(dst.Pixels(), dst.Pitch()), 0) << c.what;
        EXPECT_TRUE(dst.Untouched()) << c.what;
    }
}

}  // namespace
}  // namespace imvextest
