/*
 * Pins down the pixel arithmetic and row handling of the raw bitmap functions, which work on bare
 * pointers, pitches and sizes. The blend and border tests build their expected bytes with slow
 * scalar oracles. The others compare against short literals worked out by hand. Bytes beyond the
 * pixels of a row are part of each expectation, because some functions zero that padding and
 * others must leave it as it was. The tests share no state, and the random rectangles come from a
 * fixed seed, so a failure repeats.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "imaging/bitmap/exact_division.h"
#include "imaging/bitmap/pixmora.h"

namespace {

using Bytes = std::vector<uint8_t>;

// DivideSmall is compared with the real division for divisors 1 to 255 and dividends below 2^24.
// Dividends under 300000 are all tried. After that the step is 4093, a prime, so it shares no
// factor with a divisor and the samples run through every remainder.
TEST(ExactDivision, ReciprocalsMatchTheDivideInstruction) {
    for (uint32_t d = 1; d < 256; ++d)
        for (uint32_t n = 0; n < (1u << 24); n += (n < 300000 ? 1 : 4093))
            ASSERT_EQ(pixmora::DivideSmall(n, d), n / d) << n << " / " << d;
    // The error of a rounded reciprocal grows with the dividend, so Divide255 is tried on the last
    // 70000 values below 2^24.
    for (uint32_t n = (1u << 24) - 70000; n < (1u << 24); ++n)
        ASSERT_EQ(pixmora::Divide255(n), n / 255);
}

// The straight blend with the Part's divisions, clamped to 255.
void ReferenceBlend(uint8_t* d, const uint8_t* s) {
    // The destination's weight, scaled by 255. It must be taken before d[3] is overwritten below.
    const uint32_t k = (255 - s[3]) * d[3];
    const uint32_t a = k / 255 + s[3];
    // This happens only when both alphas are 0. Returning here also keeps the colour division from
    // dividing by zero.
    if (a == 0) {
        std::fill_n(d, 4, 0);
        return;
    }
    for (int c = 0; c < 3; ++c)
        d[c] = static_cast<uint8_t>(std::min<uint32_t>(255, (k * d[c] / 255 + s[3] * s[c]) / a));
    // No clamp is needed: k / 255 is at most 255 - s[3], so the sum stays within 255.
    d[3] = static_cast<uint8_t>(a);
}

// All 65536 alpha pairs meet 36 colour pairs, giving 2359296 pixels blended as a single row. With
// a height of 1 there is no second row, so the pitches can be 0.
TEST(ForeBlend, EveryAlphaPairMatchesTheFormulaAndNeverPassesWhite) {
    const uint8_t colours[] = {0, 1, 127, 128, 254, 255};
    Bytes dst, src, expected, expectedPremultiplied;
    for (int sA = 0; sA < 256; ++sA)
        for (int dA = 0; dA < 256; ++dA)
            for (uint8_t sc : colours)
                for (uint8_t dc : colours) {
                    // The middle source channel and the last destination colour channel are
                    // inverted, so the channels carry different pairs and a mix-up between them
                    // shows.
                    const uint8_t s[4] = {sc, static_cast<uint8_t>(255 - sc), sc, static_cast<uint8_t>(sA)};
                    uint8_t d[4] = {dc, dc, static_cast<uint8_t>(255 - dc), static_cast<uint8_t>(dA)};
                    src.insert(src.end(), s, s + 4);
                    dst.insert(dst.end(), d, d + 4);
                    // ReferenceBlend overwrites d, so the second formula needs its own copy of the
                    // destination first.
                    uint8_t premultiplied[4];
                    std::memcpy(premultiplied, d, 4);
                    ReferenceBlend(d, s);
                    expected.insert(expected.end(), d, d + 4);
                    // The premultiplied rule divides by a constant 255 instead of the resulting
                    // alpha. The weights then add up to at most 255 * 255, so no clamp is needed
                    // here.
                    const uint32_t k = (255 - sA) * premultiplied[3];
                    for (int c = 0; c < 3; ++c)
                        premultiplied[c] = static_cast<uint8_t>((k * premultiplied[c] / 255 + sA * s[c]) / 255);
                    premultiplied[3] = static_cast<uint8_t>(k / 255 + sA);
                    expectedPremultiplied.insert(expectedPremultiplied.end(), premultiplied, premultiplied + 4);
                }
    const int32_t pixels = static_cast<int32_t>(src.size() / 4);
    Bytes straight = dst;
    _bitmap_bitblt_fore_image(straight.data(), 0, src.data(), 0, pixels, 1);
    EXPECT_EQ(straight, expected);
    Bytes premultiplied = dst;
    _bitmap_bitblt_fore_image_no(premultiplied.data(), 0, src.data(), 0, pixels, 1);
    EXPECT_EQ(premultiplied, expectedPremultiplied);

    // The mended overflow: half-transparent white over half-transparent white
    // reaches 256 before the clamp.
    uint8_t white[4] = {255, 255, 255, 128};
    // Here k = 127 * 128 = 16256 and the alpha is 16256 / 255 + 128 = 63 + 128 = 191. Each colour
    // sums to 16256 + 128 * 255 = 48896, and 48896 / 191 is 256, because the alpha was truncated
    // and the colour sum was not.
    const uint8_t over[4] = {255, 255, 255, 128};
    _bitmap_bitblt_fore_image(white, 4, over, 4, 1, 1);
    EXPECT_EQ(Bytes(white, white + 4), (Bytes{255, 255, 255, 191}));
}

TEST(ForeBlend, TransparentOverTransparentIsZeroAndOpaqueReplaces) {
    // The first pixel must lose its leftover colour 9, 8, 7 as well. In the second, k is 0, so the
    // source comes through unchanged.
    uint8_t d[8] = {9, 8, 7, 0, 9, 8, 7, 30};
    const uint8_t s[8] = {1, 2, 3, 0, 4, 5, 6, 255};
    _bitmap_bitblt_fore_image(d, 8, s, 8, 2, 1);
    EXPECT_EQ(Bytes(d, d + 8), (Bytes{0, 0, 0, 0, 4, 5, 6, 255}));
}

// Per-byte oracle: every byte outside the clamped rectangle takes the value;
// an empty clamped rectangle leaves nothing out.
Bytes BorderOracle(Bytes image, int pitch, int height, int left, int top, int right, int bottom, uint8_t value) {
    // A rectangle wholly outside ends up empty after clamping: {8, 0, 12, 4} on a pitch of 8
    // becomes l = 8, r = 8, and the whole image is filled.
    const int l = std::max(left, 0), t = std::max(top, 0), r = std::min(right, pitch), b = std::min(bottom, height);
    const bool empty = b - t < 1 || r <= l;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < pitch; ++x)
            if (empty || x < l || x >= r || y < t || y >= b)
                image[y * pitch + x] = value;
    return image;
}

TEST(SetBorder, MatchesAPerByteOracleOverRandomAndClampedRectangles) {
    std::mt19937 random(29);
    struct Rect {
        int left, top, right, bottom;
    };
    std::vector<Rect> rects = {
        {2, 1, 5, 3},     {0, 0, 8, 4},     {-3, -2, 20, 20}, {3, 0, 3, 4},  {5, 1, 2, 3},
        {8, 0, 12, 4},    {-5, 1, -1, 3},   {2, 4, 5, 9},     {2, 2, 5, 3},  {7, 3, 8, 4},
        {0, -9, 1, 1},    {1, 1, 7, 3},     {2, 3, 6, 2},
    };
    // The range -4 to 12 overshoots the 8 by 4 image on each side, and unordered corners give
    // inverted rectangles too.
    for (int i = 0; i < 300; ++i) {
        std::uniform_int_distribution<int> coordinate(-4, 12);
        rects.push_back({coordinate(random), coordinate(random), coordinate(random), coordinate(random)});
    }
    const int pitch = 8, height = 4;
    Bytes image(pitch * height);
    // The values 1 to 32 are distinct and never 0xEE, so both a wrongly filled and a wrongly kept
    // byte are noticed.
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(i + 1);
    for (const Rect& r : rects) {
        SCOPED_TRACE(testing::Message() << r.left << " " << r.top << " " << r.right << " " << r.bottom);
        Bytes actual = image;
        _image_setborder_r_8(actual.data(), pitch, height, r.left, r.top, r.right, r.bottom, 0xEE);
        ASSERT_EQ(actual, BorderOracle(image, pitch, height, r.left, r.top, r.right, r.bottom, 0xEE));
    }
}

TEST(RawRows, CopiesHonourBothPitches) {
    const Bytes src = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    Bytes wide(12, 0xAA);
    // The destination row is one byte longer than the source row, and that byte is zeroed. In the
    // narrow copy below, each source row loses its third byte instead.
    _image_copy(wide.data(), 4, src.data(), 3, 3);
    EXPECT_EQ(wide, (Bytes{1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0}));
    Bytes narrow(6, 0xAA);
    _image_copy(narrow.data(), 2, src.data(), 3, 3);
    EXPECT_EQ(narrow, (Bytes{1, 2, 4, 5, 7, 8}));
    Bytes flipped(12, 0xAA);
    // Only the order of the rows is reversed; the bytes within a row keep theirs.
    _image_copy_r(flipped.data(), 4, src.data(), 3, 3);
    EXPECT_EQ(flipped, (Bytes{7, 8, 9, 0, 4, 5, 6, 0, 1, 2, 3, 0}));
    Bytes part(12, 0xAA);
    // Two bytes are copied from each of three rows, and unlike the full copy this one leaves the
    // rest of the destination row alone.
    _image_copy_part(part.data(), 4, src.data(), 3, 2, 3);
    EXPECT_EQ(part, (Bytes{1, 2, 0xAA, 0xAA, 4, 5, 0xAA, 0xAA, 7, 8, 0xAA, 0xAA}));
}

TEST(RawRows, MultiplyScalesSaturatesAndSkipsBeyondTheRow) {
    struct Case {
        float factor;
        Bytes expected; // of {0, 1, 100, 200, 255}
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Products are truncated, so 255 * 0.5 = 127.5 gives 127. Infinity times 0 is NaN in float
    // arithmetic, yet a 0 byte must stay 0. A NaN factor leaves the bytes unchanged.
    const Case cases[] = {
        {0.5f, {0, 0, 50, 100, 127}},
        {1.0f, {0, 1, 100, 200, 255}},
        {2.0f, {0, 2, 200, 255, 255}}, // 200 saturates instead of wrapping to 144
        {1e30f, {0, 255, 255, 255, 255}},
        {std::numeric_limits<float>::infinity(), {0, 255, 255, 255, 255}},
        {-0.5f, {0, 0, 0, 0, 0}},
        {nan, {0, 1, 100, 200, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        // Two rows with a pitch of 6 and a width of 5; the 77 ending each row lies past the width
        // and must survive.
        Bytes image = {0, 1, 100, 200, 255, 77, 0, 1, 100, 200, 255, 77};
        _image_multiply(image.data(), 6, 5, 2, c.factor);
        Bytes expected = c.expected;
        expected.push_back(77);
        expected.insert(expected.end(), expected.begin(), expected.end());
        EXPECT_EQ(image, expected);
    }
}

TEST(RawPixels, AlphaColourAndMaskRulesPadTheirRows) {
    const Bytes start = {10, 20, 30, 40, 50, 60, 70, 80, 0xAA, 0xAA, 0xAA, 0xAA};
    Bytes pixels = start;
    _image_setalpha_32(pixels.data(), 12, 99, 2, 1);
    EXPECT_EQ(pixels, (Bytes{10, 20, 30, 99, 50, 60, 70, 99, 0, 0, 0, 0}));

    pixels = start;
    _image_multiplyalpha_32(pixels.data(), 12, 128, 2, 1);
    // 40 × 0.50196… = 20.08, 80 × 0.50196… = 40.16, truncated.
    EXPECT_EQ(pixels, (Bytes{10, 20, 30, 20, 50, 60, 70, 40, 0, 0, 0, 0}));

    pixels = start;
    // The colour's lowest byte comes first in memory, so 0x80112233 is stored as 33 22 11 80 with
    // the alpha last.
    _image_setcolor_32(pixels.data(), 12, 0x80112233u, 2, 1);
    EXPECT_EQ(pixels, (Bytes{0x33, 0x22, 0x11, 0x80, 0x33, 0x22, 0x11, 0x80, 0, 0, 0, 0}));

    const Bytes mask = {255, 100};
    pixels = start;
    // The mask scales only the colour's alpha: 128 * 100 / 255 = 50.2, truncated to 50.
    _image_map_8_to_32(pixels.data(), 12, mask.data(), 2, 2, 1, 0x80112233u);
    EXPECT_EQ(pixels, (Bytes{0x33, 0x22, 0x11, 0x80, 0x33, 0x22, 0x11, 50, 0, 0, 0, 0}));

    pixels = start;
    // The picture's own alpha is scaled, 80 * 100 / 255 = 31.4 to 31, and here the row padding is
    // not zeroed.
    _image_multiply_8_to_32(pixels.data(), 12, mask.data(), 2, 2, 1);
    EXPECT_EQ(pixels, (Bytes{10, 20, 30, 40, 50, 60, 70, 31, 0xAA, 0xAA, 0xAA, 0xAA}));

    // On rows narrower than the pitch every colour byte stays, the first pixel of each row included.
    Bytes rows = {1, 2, 3, 4, 0xAA, 0xAA, 0xAA, 0xAA, 5, 6, 7, 8, 0xAA, 0xAA, 0xAA, 0xAA};
    _image_setalpha_32(rows.data(), 8, 7, 1, 2);
    EXPECT_EQ(rows, (Bytes{1, 2, 3, 7, 0, 0, 0, 0, 5, 6, 7, 7, 0, 0, 0, 0}));
}

// Each colour becomes c * 255 / alpha, truncated and capped: 64 * 255 / 128 = 127.5 gives 127, and
// 255 over alpha 128 would be 508, so it gives 255. With alpha 0 every colour turns 255, even a
// colour of 0.
TEST(RawPixels, ShapedToUnshapedDividesByAlpha) {
    const Bytes src = {64, 128, 255, 128, 0, 5, 9, 0, 10, 20, 30, 255};
    Bytes dst(16, 0xAA);
    _image_shaped_to_unshaped(dst.data(), 16, src.data(), 12, 3, 1);
    EXPECT_EQ(dst, (Bytes{127, 255, 255, 128, 255, 255, 255, 0, 10, 20, 30, 255, 0, 0, 0, 0}));
}

// The box is left, top, right, bottom, with right and bottom one past the last set pixel. An image
// with nothing set gives four times -1.
TEST(BoundBox, FindsTheNonEmptyPixels) {
    struct Case {
        std::vector<std::pair<int, int>> set;
        std::vector<int32_t> box;
    };
    const Case cases[] = {
        {{{5, 7}}, {5, 7, 6, 8}},
        {{}, {-1, -1, -1, -1}},
        {{{3, 2}, {1, 4}, {8, 4}, {6, 9}}, {1, 2, 9, 10}},
        {{{0, 0}, {9, 9}}, {0, 0, 10, 10}},
        {{{9, 0}, {0, 5}, {4, 3}}, {0, 0, 10, 6}},
    };
    for (const Case& c : cases) {
        Bytes mask(16 * 10);
        Bytes image(48 * 10);
        for (auto [x, y] : c.set) {
            // Both layouts get the same pixels, so one expected box serves the two functions.
            // Their pitches, 16 and 48, are wider than ten pixels need.
            mask[y * 16 + x] = 1;
            image[y * 48 + 4 * x + (x + y) % 4] = 1; // any byte sets a pixel
        }
        int32_t box[4] = {9, 9, 9, 9};
        EXPECT_EQ(_image_bound_check_8(box, mask.data(), 16, 10, 10), box);
        EXPECT_EQ(std::vector<int32_t>(box, box + 4), c.box);
        EXPECT_EQ(_image_bound_check_32(box, image.data(), 48, 10, 10), box);
        EXPECT_EQ(std::vector<int32_t>(box, box + 4), c.box);
    }
}

} // namespace
