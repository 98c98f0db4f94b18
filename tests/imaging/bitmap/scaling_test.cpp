/*
 * Exercises resizing, cutting and extending of owned bitmaps, then the BGRA reduction beneath such
 * scaling on plain buffers. The bitmap tests compare the pixel pointer before and after a call to
 * tell whether the pixels were reallocated, and check that position and depth follow each
 * operation's rule. The reduction is compared byte for byte with a scalar oracle that repeats its
 * passes in the same order, since the rounding depends on that order. Copies handed out through an
 * HCBITMAP are released by the test with _bitmap_free.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "imaging/bitmap/bitmap_heap.h"
#include "imaging/bitmap/pixmora.h"
#include "tests/imaging/bitmap/bitmap_fixture.h"

namespace {

using pixmoratest::OwnedBitmap;
using Bytes = std::vector<uint8_t>;

// Fills only the pixel bytes of each row, not the padding up to the pitch. Values wrap modulo 256;
// neighbours in a row differ by 7 and rows by 31, so a shift by a byte or a row is visible.
void FillPattern(OwnedBitmap& b) {
    const int32_t bytes = b->width * _bitmap_pixel(b->format, b->bits);
    for (int32_t y = 0; y < b->height; ++y)
        for (int32_t i = 0; i < bytes; ++i)
            b->pixels[y * b->pitch + i] = static_cast<uint8_t>(y * 31 + i * 7);
}

// When the rectangle has the bitmap's own size, the in-place calls change x and y but must keep
// the same pixel block and the depth.
TEST(Scaling, EqualSizesOnlyMoveTheBitmap) {
    OwnedBitmap b(ALPH, 5, 4, 1, 1);
    b->depth = 3;
    uint8_t* pixels = b->pixels;
    const RECT same{10, 20, 15, 24};
    _bitmap_scale_to(b.get(), &same);
    EXPECT_EQ(b->pixels, pixels);
    EXPECT_EQ(b->x, 10.0f);
    EXPECT_EQ(b->y, 20.0f);

    // The source part is the whole 5 by 4 bitmap and the target has the same size at a negative
    // position, so this too is only a move.
    const RECT whole{0, 0, 5, 4}, target{-3, -4, 2, 0};
    _bitmap_scale_part_to(b.get(), &whole, &target);
    EXPECT_EQ(b->pixels, pixels);
    EXPECT_EQ(b->x, -3.0f);
    _bitmap_extend_to(b.get(), &same);
    EXPECT_EQ(b->pixels, pixels);
    EXPECT_EQ(b->x, 10.0f);
    EXPECT_EQ(b->depth, 3);

    // Even at equal size this call gives a separate pixel block, owned by the caller, with depth 0
    // instead of the source's 3.
    HCBITMAP copy;
    ASSERT_EQ(_bitmap_scale_to_roughly(b.get(), &copy, &target), 1);
    EXPECT_NE(copy.pixels, pixels);
    EXPECT_EQ(copy.x, -3.0f);
    EXPECT_EQ(copy.y, -4.0f);
    EXPECT_EQ(copy.depth, 0);
    // Rows are compared one at a time, since the copy may have another pitch and padding bytes
    // carry no promise.
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(std::memcmp(copy.pixels + y * copy.pitch, pixels + y * b->pitch, 5), 0);
    _bitmap_free(copy.pixels);
}

// The 100 by 50 bitmap goes to 50 by 50, so only the width shrinks. Column 9 of the result comes
// from columns 18 and 19: in row 12 their first bytes are 108 and 136, which average to 122. The
// copy starts at depth 0, while scaling in place keeps depth 4.
TEST(Scaling, ResizedCopiesTakeTheRectangleAndKeepDepthInPlace) {
    OwnedBitmap b(IMGE, 100, 50, 0, 0);
    FillPattern(b);
    b->depth = 4;
    HCBITMAP half;
    const RECT r{7, 8, 57, 58};
    ASSERT_EQ(_bitmap_scale_to_roughly(b.get(), &half, &r), 1);
    EXPECT_EQ(half.width, 50);
    EXPECT_EQ(half.height, 50);
    EXPECT_EQ(half.depth, 0);
    // Halving the width averages each pixel pair, rows unchanged.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(half.pixels[12 * half.pitch + 4 * 9 + i],
                  (b.at(18, 12, i) + b.at(19, 12, i) + 1) / 2);
    _bitmap_free(half.pixels);

    _bitmap_scale_to(b.get(), &r);
    EXPECT_EQ(b->width, 50);
    EXPECT_EQ(b->depth, 4);
    EXPECT_EQ(b->x, 7.0f);
}

TEST(Scaling, APartIsCutOutExactlyAtEqualSize) {
    OwnedBitmap b(ALPH, 100, 100);
    FillPattern(b);
    // Collected before the call, because the part replaces the bitmap's pixels in place.
    Bytes expected;
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x)
            expected.push_back(b.at(x, y));
    const RECT part{10, 10, 20, 20}, target{0, 0, 10, 10};
    _bitmap_scale_part_to(b.get(), &part, &target);
    ASSERT_EQ(b->width, 10);
    Bytes actual;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            actual.push_back(b.at(x, y));
    EXPECT_EQ(actual, expected);
}

// The 3 by 3 bitmap grows to 6 by 6. The odd spare pixel goes to the right and bottom: the offset
// is (6 - 3) / 2 = 1, leaving two zero columns and rows on the far sides.
TEST(Scaling, ExtendCentresThePixelsInZeros) {
    OwnedBitmap b(ALPH, 3, 3, 0, 0, 9);
    const RECT r{-1, -1, 5, 5};
    _bitmap_extend_to(b.get(), &r);
    ASSERT_EQ(b->width, 6);
    EXPECT_EQ(b->x, -1.0f);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(b.at(x, y), (x >= 1 && x < 4 && y >= 1 && y < 4) ? 9 : 0) << x << "," << y;
    // Taller but narrower than the 6 by 6 bitmap. One side that is too small is enough for the
    // call to do nothing.
    const RECT smaller{0, 0, 5, 8};
    _bitmap_extend_to(b.get(), &smaller);
    EXPECT_EQ(b->width, 6);
}

// The inner rectangle has the bitmap's size, so the four values stay unscaled and only the margins
// are made up: one column on the left, two on the right, one row above and one below, each
// repeating the nearest edge pixel.
TEST(Scaling, ScaleExtendReplicatesTheInnerEdgesOutward) {
    OwnedBitmap b(ALPH, 2, 2);
    b.SetRows({{10, 20}, {30, 40}});
    const RECT outer{0, 0, 5, 4}, inner{1, 1, 3, 3};
    _bitmap_scale_extend_to(b.get(), &outer, &inner);
    ASSERT_EQ(b->width, 5);
    ASSERT_EQ(b->height, 4);
    EXPECT_EQ(b.Row(0), (Bytes{10, 10, 20, 20, 20}));
    EXPECT_EQ(b.Row(1), (Bytes{10, 10, 20, 20, 20}));
    EXPECT_EQ(b.Row(2), (Bytes{30, 30, 40, 40, 40}));
    EXPECT_EQ(b.Row(3), (Bytes{30, 30, 40, 40, 40}));

    // Four-byte pixels are left alone.
    OwnedBitmap image(IMGE, 2, 2);
    uint8_t* pixels = image->pixels;
    _bitmap_scale_extend_to(image.get(), &outer, &inner);
    EXPECT_EQ(image->pixels, pixels);
}

TEST(Scaling, RefusedRectanglesAndFailedAllocationsLeaveTheBitmap) {
    OwnedBitmap b(ALPH, 4, 4, 2, 3);
    uint8_t* pixels = b->pixels;
    // The width of huge is 4294967295, which does not fit in 32 bits. The rectangle outside is a
    // source part whose right edge, 5, lies beyond the 4 pixel wide bitmap.
    const RECT empty{5, 5, 5, 9}, inverted{5, 5, 1, 9}, huge{INT32_MIN, 0, INT32_MAX, 4}, outside{2, 2, 5, 4};
    const RECT fine{0, 0, 8, 8};
    for (const RECT* r : {&empty, &inverted, &huge}) {
        _bitmap_scale_to(b.get(), r);
        _bitmap_extend_to(b.get(), r);
        _bitmap_scale_part_to(b.get(), &fine, r);
        HCBITMAP out{};
        EXPECT_EQ(_bitmap_scale_to_roughly(b.get(), &out, r), 0);
    }
    _bitmap_scale_part_to(b.get(), &outside, &fine);
    // Set again before each call, so that scaling and extending each meet a failed allocation with
    // a rectangle that is otherwise acceptable.
    pixmora::BitmapHeap::FailAllocationAfterForTesting(0);
    _bitmap_scale_to(b.get(), &fine);
    pixmora::BitmapHeap::FailAllocationAfterForTesting(0);
    _bitmap_extend_to(b.get(), &fine);
    EXPECT_EQ(b->pixels, pixels);
    EXPECT_EQ(b->width, 4);
    EXPECT_EQ(b->x, 2.0f);
}

// The passes as the rules state them, one byte at a time.
struct Plane {
    // Four bytes per pixel with rows packed at 4 * w, so the oracle never deals with padding.
    std::vector<uint8_t> bytes;
    int w, h;
    uint8_t& at(int x, int y, int c) { return bytes[(static_cast<size_t>(y) * w + x) * 4 + c]; }
};

// Halves round up, so the nesting matters: averaging 0, 0, 0, 1 in pairs gives 1, although the
// true mean is 0.25.
uint8_t Avg(int a, int b) {
    return static_cast<uint8_t>((a + b + 1) >> 1);
}

// Also counts the passes: an even count leaves the result in buf.
Plane OracleCompress(Plane p, int tw, int th, int& passes) {
    // Each round takes the first reduction that keeps both sides at or above the target, until
    // neither side is twice its target. For 37 by 29 to 5 by 3 the first pass gives 9 by 7; 9 is
    // below 10, so only the height is halved, to 9 by 3. Leftover columns and rows are dropped by
    // the integer division.
    for (passes = 0;; ++passes) {
        Plane n;
        if (p.w >= 4 * tw && p.h >= 4 * th) {
            n = {std::vector<uint8_t>(static_cast<size_t>(p.w / 4) * (p.h / 4) * 4), p.w / 4, p.h / 4};
            for (int y = 0; y < n.h; ++y)
                for (int x = 0; x < n.w; ++x)
                    for (int c = 0; c < 4; ++c) {
                        uint8_t q[4];
                        for (int i = 0; i < 4; ++i)
                            q[i] = Avg(Avg(p.at(4 * x + i, 4 * y, c), p.at(4 * x + i, 4 * y + 1, c)),
                                       Avg(p.at(4 * x + i, 4 * y + 2, c), p.at(4 * x + i, 4 * y + 3, c)));
                        // The columns are chained, not paired, so they weigh about 1/8, 1/8, 1/4
                        // and 1/2. A balanced average would give different bytes.
                        n.at(x, y, c) = Avg(Avg(Avg(q[0], q[1]), q[2]), q[3]);
                    }
        } else if (p.w >= 2 * tw && p.h >= 2 * th) {
            n = {std::vector<uint8_t>(static_cast<size_t>(p.w / 2) * (p.h / 2) * 4), p.w / 2, p.h / 2};
            for (int y = 0; y < n.h; ++y)
                for (int x = 0; x < n.w; ++x)
                    for (int c = 0; c < 4; ++c)
                        n.at(x, y, c) = Avg(Avg(p.at(2 * x, 2 * y, c), p.at(2 * x, 2 * y + 1, c)),
                                            Avg(p.at(2 * x + 1, 2 * y, c), p.at(2 * x + 1, 2 * y + 1, c)));
        } else if (p.w >= 2 * tw) {
            n = {std::vector<uint8_t>(static_cast<size_t>(p.w / 2) * p.h * 4), p.w / 2, p.h};
            for (int y = 0; y < n.h; ++y)
                for (int x = 0; x < n.w; ++x)
                    for (int c = 0; c < 4; ++c)
                        n.at(x, y, c) = Avg(p.at(2 * x, y, c), p.at(2 * x + 1, y, c));
        } else if (p.h >= 2 * th) {
            n = {std::vector<uint8_t>(static_cast<size_t>(p.w) * (p.h / 2) * 4), p.w, p.h / 2};
            for (int y = 0; y < n.h; ++y)
                for (int x = 0; x < n.w; ++x)
                    for (int c = 0; c < 4; ++c)
                        n.at(x, y, c) = Avg(p.at(x, 2 * y, c), p.at(x, 2 * y + 1, c));
        } else {
            break;
        }
        p = std::move(n);
    }
    // Nearest sampling covers what the passes left, enlargements included. The index rounds down
    // and stays below the source side: for 7 to 20 pixels, x = 19 picks 19 * 7 / 20 = 6.
    Plane r{std::vector<uint8_t>(static_cast<size_t>(tw) * th * 4), tw, th};
    for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x)
            for (int c = 0; c < 4; ++c)
                r.at(x, y, c) = p.at(static_cast<int>(int64_t{x} * p.w / tw), static_cast<int>(int64_t{y} * p.h / th), c);
    return r;
}

TEST(Compress, MatchesTheScalarPassesOnTightAndPaddedRows) {
    struct Case {
        int w, h, tw, th, extraPitch;
    };
    const Case cases[] = {
        {1000, 500, 100, 100, 0}, // 4:1 to 250 × 125, 2:1 across to 125 × 125, then nearest
        {1000, 500, 100, 100, 12},
        {37, 29, 5, 3, 0}, // odd widths on tight rows: every tail runs
        {123, 77, 9, 31, 4},
        {64, 16, 1, 1, 0},
        {7, 5, 20, 11, 0}, // an enlargement: no pass at all
        {3, 300, 3, 7, 0},
        {301, 3, 13, 3, 0},
    };
    std::mt19937 random(105);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " -> " << c.tw << "x" << c.th);
        const int pitch = 4 * c.w + c.extraPitch;
        // Buffers exactly as large as their rows need, so asan sees any overrun.
        std::vector<uint8_t> src(static_cast<size_t>(pitch) * c.h);
        // A packed copy of the input for the oracle, needed because compress_bgra_to_size may use
        // src as a work buffer and overwrite it.
        Plane original{std::vector<uint8_t>(static_cast<size_t>(c.w) * c.h * 4), c.w, c.h};
        for (int y = 0; y < c.h; ++y)
            for (int i = 0; i < 4 * c.w; ++i)
                src[static_cast<size_t>(y) * pitch + i] = original.bytes[static_cast<size_t>(y) * 4 * c.w + i] =
                    static_cast<uint8_t>(random());
        // The buffer must hold a full source-sized pass as well as the final picture, and an
        // enlargement makes the latter bigger: 7 by 5 needs 140 bytes, 20 by 11 needs 880.
        const size_t bufBytes = std::max<size_t>(static_cast<size_t>(pitch) * c.h, size_t{4} * c.tw * c.th);
        std::vector<uint8_t> buf(bufBytes);
        uint8_t* result = compress_bgra_to_size(src.data(), pitch, c.w, c.h, buf.data(), pitch, c.tw, c.th);
        int passes = 0;
        const Plane expected = OracleCompress(original, c.tw, c.th, passes);
        // Passes alternate between the two buffers and the final sampling is one more move. With
        // no pass it goes from src to buf; after one pass it goes from buf back to src.
        ASSERT_EQ(result, passes % 2 == 0 ? buf.data() : src.data()) << passes << " passes";
        if (c.w == 1000) {
            EXPECT_EQ(passes, 2);
        }
        // The result's rows are packed at 4 * tw bytes, whatever pitch was passed in, so it
        // compares as one block.
        EXPECT_EQ(std::vector<uint8_t>(result, result + expected.bytes.size()), expected.bytes);
    }
}

// A target side of zero or less must be refused before either buffer is used, the source included.
TEST(Compress, ATargetBelowOnePixelGivesNullAndWritesNothing) {
    std::vector<uint8_t> src(64, 1), buf(64, 2);
    for (auto [tw, th] : {std::pair{0, 4}, std::pair{4, 0}, std::pair{-3, 2}}) {
        EXPECT_EQ(compress_bgra_to_size(src.data(), 16, 4, 4, buf.data(), 16, tw, th), nullptr);
        EXPECT_EQ(buf, std::vector<uint8_t>(64, 2));
        EXPECT_EQ(src, std::vector<uint8_t>(64, 1));
    }
}

} // namespace
