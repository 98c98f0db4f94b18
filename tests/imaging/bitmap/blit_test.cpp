/*
 * Checks the operations that combine a source bitmap with a destination: where the source lands,
 * which rule is applied to the bytes, and when nothing may happen. Both bitmaps carry a position,
 * and only their difference decides the overlap. Most tests fill whole bitmaps with one value, run
 * one operation and compare a row without its padding. The clearing multiply is the exception to
 * leaving the rest alone, so it gets a test that covers the padding too.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "imaging/bitmap/pixmora.h"
#include "tests/imaging/bitmap/bitmap_fixture.h"

namespace {

using pixmoratest::OwnedBitmap;
using Bytes = std::vector<uint8_t>;

TEST(Blit, TheSourceLandsAtTheFloorOfItsOffsetPlusOneHalf) {
    struct Case {
        float srcX;
        Bytes row; // destination row 0 after copying a 2-pixel source {7, 9}
    };
    // 2.4 gives floor(2.9) = 2, and 5.49 gives floor(5.99) = 5, where only the first source pixel
    // still fits. −2.0 gives floor(−1.5) = −2, which puts both pixels left of the destination.
    const Case cases[] = {
        {2.5f, {0, 0, 0, 7, 9, 0}}, // floor(3.0)
        {2.4f, {0, 0, 7, 9, 0, 0}},
        {-0.6f, {9, 0, 0, 0, 0, 0}}, // floor(−0.1): the first column is cut off
        {5.49f, {0, 0, 0, 0, 0, 7}},
        {6.0f, {0, 0, 0, 0, 0, 0}}, // no overlap
        {-2.0f, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.srcX);
        // Both bitmaps start from x = 10, so a result that used the source position by itself
        // would land outside.
        OwnedBitmap dst(ALPH, 6, 1, 10.0f, 0.0f);
        OwnedBitmap src(ALPH, 2, 1, 10.0f + c.srcX, 0.0f);
        src.SetRows({{7, 9}});
        _bitmap_copy(dst.get(), src.get());
        EXPECT_EQ(dst.Row(0), c.row);
    }
}

TEST(Blit, EachOperationAppliesItsRuleOnlyToTheFormatsItAccepts) {
    using Export = void (*)(HCBITMAP*, const HCBITMAP*);
    struct Case {
        const char* name;
        Export op;
        uint8_t d;
        uint8_t s;
        uint8_t expected;
    };
    // add stops at 255 and sub at 0. For back and fore, 100 over 100 is 255 − 155·155/255 = 160.8,
    // cut to 160. In mul, 255 times 255 must stay 255, which rules out a plain shift by 8, as that
    // would give 254.
    const Case cases[] = {
        {"add", _bitmap_combine_add, 200, 100, 255},    {"add", _bitmap_combine_add, 100, 54, 154},
        {"sub", _bitmap_combine_sub, 100, 200, 0},      {"sub", _bitmap_combine_sub, 200, 100, 100},
        {"back", _bitmap_combine_back, 255, 77, 255},   {"back", _bitmap_combine_back, 100, 100, 160},
        {"fore", _bitmap_combine_fore, 3, 255, 255},    {"fore", _bitmap_combine_fore, 100, 100, 160},
        {"mul", _bitmap_multiply, 255, 255, 255},       {"mul", _bitmap_multiply, 128, 128, 64},
        {"mulx", _bitmap_multiply_clamp, 128, 128, 64}, {"max", _bitmap_combine_max, 12, 200, 200},
        {"max", _bitmap_combine_max, 201, 200, 201},    {"copy", _bitmap_copy, 201, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedBitmap dst(ALPH, 3, 2, 0, 0, c.d);
        OwnedBitmap src(ALPH, 3, 2, 0, 0, c.s);
        c.op(dst.get(), src.get());
        EXPECT_EQ(dst.Row(1), Bytes(3, c.expected));

        // Mixed formats, and two IMGE bitmaps for every mask-only rule, leave the destination.
        OwnedBitmap image(IMGE, 3, 2, 0, 0, c.d);
        OwnedBitmap imageSource(IMGE, 3, 2, 0, 0, c.s);
        c.op(image.get(), src.get());
        EXPECT_EQ(image.Row(1), Bytes(12, c.d));
        c.op(dst.get(), imageSource.get());
        EXPECT_EQ(dst.Row(1), Bytes(3, c.expected));
        // Copy and fore also have a rule for two images, which the next test covers; the remaining
        // operations must ignore such a pair.
        if (c.op != _bitmap_copy && c.op != _bitmap_combine_fore) {
            c.op(image.get(), imageSource.get());
            EXPECT_EQ(image.Row(1), Bytes(12, c.d));
        }
    }
}

TEST(Blit, FormatsAndBitsDecideWhetherAnythingHappens) {
    OwnedBitmap image(IMGE, 2, 1, 0, 0, 10);
    OwnedBitmap source(IMGE, 2, 1, 0, 0, 255); // opaque white
    _bitmap_combine_fore(image.get(), source.get());
    EXPECT_EQ(image.Row(0), Bytes(8, 255));

    OwnedBitmap copyTarget(IMGE, 2, 1, 0, 0, 1);
    // The source here is the result of the blend above, so all eight bytes, alpha included, must
    // arrive as 255.
    _bitmap_copy(copyTarget.get(), image.get());
    EXPECT_EQ(copyTarget.Row(0), Bytes(8, 255));

    // Other bits on either side, or a missing block, do nothing.
    OwnedBitmap mask(ALPH, 2, 1, 0, 0, 40);
    OwnedBitmap other(ALPH, 2, 1, 0, 0, 50);
    other->bits = 16;
    _bitmap_combine_add(mask.get(), other.get());
    // Now both sides have 16 bits: matching each other is not enough, the operation works on 8
    // only.
    mask->bits = 16;
    _bitmap_combine_add(mask.get(), other.get());
    mask->bits = 8;
    HCBITMAP empty = *other;
    // Back to 8 bits, so that the null block alone is the reason for doing nothing. The record is
    // a plain copy that owns no pixels.
    empty.bits = 8;
    empty.pixels = nullptr;
    _bitmap_combine_add(mask.get(), &empty);
    // One check serves all three calls, since any that ran would have added to the 40.
    EXPECT_EQ(mask.Row(0), Bytes(2, 40));
}

TEST(Blit, MultiplyClampClearsEverythingOutsideTheOverlap) {
    OwnedBitmap dst(ALPH, 10, 10, 0, 0, 200);
    OwnedBitmap src(ALPH, 4, 4, 3, 3, 255);
    // The source is 255 throughout, so multiplying keeps 200 in the 4×4 overlap, and each 0
    // elsewhere comes from the clearing.
    _bitmap_multiply_clamp(dst.get(), src.get());
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool inside = x >= 3 && x < 7 && y >= 3 && y < 7;
            ASSERT_EQ(dst.at(x, y), inside ? 200 : 0) << x << "," << y;
        }
    // The pitch's padding lies outside too.
    for (int i = 10; i < dst->pitch; ++i)
        ASSERT_EQ(dst->pixels[4 * dst->pitch + i], 0);
}

TEST(Blit, ImageForeBlendsOverTheOverlapOnly) {
    OwnedBitmap dst(IMGE, 3, 1, 0, 0, 0);
    for (int x = 0; x < 3; ++x) {
        dst.at(x, 0, 0) = 200;
        dst.at(x, 0, 3) = 255;
    }
    OwnedBitmap src(IMGE, 1, 1, 1, 0, 0);
    src.at(0, 0, 0) = 100;
    src.at(0, 0, 3) = 128;
    // The source covers the middle pixel only. Its sum is 38200 / 255 = 149.8, cut to 149, and the
    // pixels on both sides keep all four bytes.
    _bitmap_combine_fore(dst.get(), src.get());
    // k = 127·255, a = 255: B = (127·200 + 128·100) / 255 = 149.
    EXPECT_EQ(dst.Row(0), (Bytes{200, 0, 0, 255, 149, 0, 0, 255, 200, 0, 0, 255}));
}

} // namespace
