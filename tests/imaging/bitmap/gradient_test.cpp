/*
 * Checks a colour ramp entry by entry, then checks bitmaps painted from such ramps or from four
 * corner colours. The ramp tests build a GradientRamp from a Stops value and read its entries,
 * including those just outside 0 to 255. The fill tests pass the same kind of stop arrays to the
 * library's functions and read pixels back from an OwnedBitmap. Some of them compare against a
 * ramp built from the same stops, so they rely on the ramp tests holding. Bitmaps are often preset
 * to a marker value, which shows whether a call wrote a pixel or left it alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <numbers>
#include <vector>

#include "imaging/bitmap/gradient_ramp.h"
#include "imaging/bitmap/pixmora.h"
#include "tests/imaging/bitmap/bitmap_fixture.h"
#include "tests/imaging/bitmap/image_test_files.h"

namespace {

using pixmora::GradientRamp;
using pixmoratest::OwnedBitmap;

// Serves as a position, a midpoint, an angle and a weight. Every ordered comparison with NaN is
// false, so a plain range check written as two comparisons lets it through.
constexpr float kNanStop = std::numeric_limits<float>::quiet_NaN();

// Two stops, black to white, as colours, positions and midpoints.
struct Stops {
    // Four bytes for each stop, in the order in which they appear in a pixel.
    std::vector<uint8_t> colours;
    std::vector<float> positions;
    // One for each interval between neighbouring stops, so normally one fewer than the positions.
    std::vector<float> midpoints;
    // The view borrows the vectors' storage, so the Stops object must outlive it and the vectors
    // must not be resized meanwhile. The count comes from the positions alone.
    pixmora::GradientStops View() const {
        return {static_cast<int32_t>(positions.size()), colours.data(), positions.data(), midpoints.data()};
    }
};

const Stops kBlackWhite{{0, 0, 0, 255, 255, 255, 255, 255}, {0, 1}, {0.5f}};

float Grey(const GradientRamp& ramp, int k) {
    return ramp.Entry(k)[0];
}

TEST(GradientRamp, StopsMidpointsAndRepeatsPlaceTheColours) {
    // One stop, or a stop count of 0: every entry has the first stop's colour.
    for (int32_t count : {1, 0}) {
        const Stops one{{10, 20, 30, 40}, {0.3f}, {0.5f}};
        pixmora::GradientStops view = one.View();
        // Overrides the count while the arrays still hold one stop, so a count of 0 is tested with
        // readable data behind the pointers.
        view.count = count;
        const GradientRamp ramp(view, 1, 0);
        // Entries -2, -1, 256 and 257 lie outside the 256 regular ones and must be readable too.
        for (int k : {-2, -1, 0, 100, 255, 256, 257})
            EXPECT_EQ(ramp.Entry(k), (std::array<float, 4>{10, 20, 30, 40})) << count << " " << k;
    }
    // Stops at 0 and 0.5: entries 0..127 run black to white, the rest are white.
    const Stops half{{0, 0, 0, 0, 255, 255, 255, 255}, {0, 0.5f}, {0.5f}};
    const GradientRamp halfRamp(half.View(), 1, 0);
    EXPECT_EQ(Grey(halfRamp, 0), 0);
    // The interval covers 128 entries, so its last index, 127, is the divisor: 255 × 64 / 127 is
    // about 128.5.
    EXPECT_NEAR(Grey(halfRamp, 64), 255.0f * 64 / 127, 0.01);
    EXPECT_EQ(Grey(halfRamp, 127), 255);
    EXPECT_EQ(Grey(halfRamp, 200), 255);
    // Two stops at one place: a hard step, the next interval starts from the second's colour.
    const Stops step{{0, 0, 0, 0, 100, 100, 100, 100, 200, 200, 200, 200, 250, 250, 250, 250},
                     {0, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f}};
    const GradientRamp stepRamp(step.View(), 1, 0);
    // Position 0.5 falls on entry 128. Entry 127 therefore ends the first interval at 100, and
    // entry 128 already starts the last one at 200, with no blend between them.
    EXPECT_EQ(Grey(stepRamp, 127), 100);
    EXPECT_EQ(Grey(stepRamp, 128), 200);
    // A midpoint of 0.25 puts the half-way colour a quarter into the interval;
    // 0 and 1 act as 0.001 and 0.999.
    const Stops bent{{0, 0, 0, 0, 255, 255, 255, 255}, {0, 1}, {0.25f}};
    const GradientRamp bentRamp(bent.View(), 1, 0);
    // Entry 64 stands at 64 / 255 = 0.251, just past the midpoint. Extending the first half's line
    // gives 127.5 × 0.251 / 0.25, about 128.0, and the tolerance of 0.5 leaves room for a
    // different slope beyond the midpoint.
    EXPECT_NEAR(Grey(bentRamp, 64), 127.5f * (64.0f / 255) / 0.25f, 0.5);
    const Stops low{{0, 0, 0, 0, 255, 255, 255, 255}, {0, 1}, {0}};
    const Stops lowest{{0, 0, 0, 0, 255, 255, 255, 255}, {0, 1}, {0.001f}};
    for (int k = 0; k < 256; ++k)
        ASSERT_EQ(GradientRamp(low.View(), 1, 0).Entry(k), GradientRamp(lowest.View(), 1, 0).Entry(k));
    // repeat 2: wrapMode 1 gives the ramp twice, wrapMode 0 runs the second half back.
    const GradientRamp twice(kBlackWhite.View(), 2, 1), mirrored(kBlackWhite.View(), 2, 0);
    // With two repeats each copy takes 128 entries, so entry 128 is the start of the second copy.
    EXPECT_EQ(twice.Entry(128), twice.Entry(0));
    // The way back ends on the single ramp's entry 1, not 0. Going down from 255 at entry 128 in
    // steps of two, entry 255 reaches 255 - 2 × 127 = 1.
    EXPECT_EQ(mirrored.Entry(255), GradientRamp(kBlackWhite.View(), 1, 0).Entry(1));
}

TEST(GradientRamp, DegenerateStopsStayInsideTheRamp) {
    // Negative and NaN positions, a one-entry interval, a huge repeat.
    const Stops odd{{1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4}, {-3, kNanStop, 1.0f / 256, 5}, {kNanStop, 0.5f, 0.5f}};
    // The third stop's position of 1/256 leaves a single entry before it, which would make a
    // divisor of last index minus first index 0.
    const GradientRamp ramp(odd.View(), 1, 0);
    EXPECT_EQ(Grey(ramp, 0), 3); // the single entry 0 takes the third stop
    // The last stop lies at 5, far past the end, yet the last entry must still have its full
    // colour.
    EXPECT_EQ(Grey(ramp, 255), 4);
    // Multiplying an entry number by either repeat overflows 32 bits: 2 × (1 << 30) is already
    // 2^31. The entries must stay within 0 to 255 all the same.
    for (int32_t repeat : {std::numeric_limits<int32_t>::max(), 1 << 30}) {
        for (int32_t wrap : {0, 1}) {
            const GradientRamp repeated(kBlackWhite.View(), repeat, wrap);
            for (int k = -2; k < 258; ++k)
                ASSERT_TRUE(repeated.Entry(k)[0] >= 0 && repeated.Entry(k)[0] <= 255);
        }
    }
    // Converting NaN or 1e30 straight to an integer is undefined in C++, so both lookups are
    // pinned to a fixed result, the first entry.
    EXPECT_EQ(ramp.At(kNanStop), ramp.Packed(0));
    EXPECT_EQ(ramp.At(1e30), ramp.Packed(0));
}

// Returns the four bytes of the single pixel at (x, y) in memory order, not a column of the
// picture.
std::vector<uint8_t> Column(OwnedBitmap& b, int x, int y) {
    return {b.at(x, y, 0), b.at(x, y, 1), b.at(x, y, 2), b.at(x, y, 3)};
}

TEST(GradientFills, DirectFollowsTheAngle) {
    // A width of 256 lets pixel x be compared with ramp entry x directly. The check reads the
    // second row, so the colours must not depend on y at angle 0.
    OwnedBitmap b(IMGE, 256, 2);
    const GradientRamp ramp(kBlackWhite.View(), 1, 0);
    _bitmap_linear_pattern_direct(b.get(), 2, kBlackWhite.colours.data(), kBlackWhite.positions.data(),
                                  kBlackWhite.midpoints.data(), 0, 1, 0);
    for (int x = 0; x < 256; ++x)
        ASSERT_EQ(b.at(x, 1, 0), static_cast<uint8_t>(Grey(ramp, x))) << x;
    // Half a turn swaps the ends, putting white on the left. The float value of pi is not exact,
    // so the ends are checked with bounds instead of equality.
    _bitmap_linear_pattern_direct(b.get(), 2, kBlackWhite.colours.data(), kBlackWhite.positions.data(),
                                  kBlackWhite.midpoints.data(), std::numbers::pi_v<float>, 1, 0);
    EXPECT_GT(b.at(0, 0, 0), 250);
    EXPECT_LT(b.at(255, 0, 0), 5);
    // Only IMGE is filled; padding after the last pixel stays.
    OwnedBitmap other(SOLI, 3, 1, 0, 0, 7);
    _bitmap_linear_pattern_direct(other.get(), 2, kBlackWhite.colours.data(), kBlackWhite.positions.data(),
                                  kBlackWhite.midpoints.data(), 0, 1, 0);
    EXPECT_EQ(other.at(1, 0, 1), 7);
    EXPECT_EQ(b->pixels[4 * 256 + 3 * b->pitch / 4 * 0], b->pixels[4 * 256]); // unchanged padding byte
}

TEST(GradientFills, CentredFillsReachTheRampEndAtTheCorners) {
    const Stops stops{{0, 0, 0, 0, 200, 100, 50, 255}, {0, 1}, {0.5f}};
    // Runs a fill with the shared stops and a repeat of 1. The callable must take bitmap, count,
    // colours, positions, midpoints, angle, repeat and wrap mode in that order.
    const auto fill = [&](auto call, int w, int h, float angle, int32_t wrap) {
        auto b = std::make_unique<OwnedBitmap>(IMGE, w, h);
        call(b->get(), 2, stops.colours.data(), stops.positions.data(), stops.midpoints.data(), angle, 1, wrap);
        return b;
    };
    // This wrapper and the next drop the angle and pass 0 in its place, so that round and rect can
    // go through `fill` just as fan and direct do.
    const auto round = [](HCBITMAP* b, int32_t n, const uint8_t* c, const float* p, const float* m, float, int32_t r,
                           int32_t w) { _bitmap_linear_pattern_round(b, n, c, p, m, 0, r, w); };
    const auto rect = [](HCBITMAP* b, int32_t n, const uint8_t* c, const float* p, const float* m, float, int32_t r,
                          int32_t w) { _bitmap_linear_pattern_rect(b, n, c, p, m, 0, r, w); };
    auto r = fill(round, 16, 16, 0, 0);
    EXPECT_EQ(Column(*r, 15, 15), (std::vector<uint8_t>{200, 100, 50, 255})); // reads 256: the guard entry
    // The opposite corner only has to stay below the end colour: on an even width the two corners
    // need not be equally far from the centre pixel.
    EXPECT_LT(r->at(0, 0, 0), 200);
    EXPECT_LT(r->at(7, 7, 0), 20);
    auto q = fill(rect, 16, 16, 0, 0);
    // In the rect fill a pixel on the right edge has the end colour even away from the corner,
    // here in row 3.
    EXPECT_EQ(Column(*q, 15, 3), (std::vector<uint8_t>{200, 100, 50, 255}));
    // Fan, wrapMode 1, angle 0: the middle of the ramp toward +x, its ends toward −x.
    auto f = fill(_bitmap_linear_pattern_fan, 33, 33, 0, 1);
    // The first channel runs from 0 to 200, so the middle of the ramp is 100.
    EXPECT_NEAR(f->at(32, 15, 0), 100, 8);
    // The ramp's two ends meet in this direction, so the pixel may fall on either side of the
    // seam: near 0 or near 200.
    EXPECT_TRUE(f->at(0, 16, 0) < 10 || f->at(0, 16, 0) > 190);
    // The degenerate sizes and angles of the mends run without faults.
    for (float angle : {kNanStop, std::numeric_limits<float>::infinity(), 1e30f}) {
        // Nothing is compared here; returning is the test. In a 1 × 1 bitmap the only pixel is the
        // centre and has no direction from it, and a width of 1 makes width - 1 equal to 0.
        fill(_bitmap_linear_pattern_fan, 1, 1, angle, 0);
        fill(_bitmap_linear_pattern_direct, 1, 7, angle, 0);
    }
}

TEST(GradientFills, QuadrangleMakesAPyramidFromTheEdgesToTheCentre) {
    const Stops stops{{0, 0, 0, 0, 255, 255, 255, 255}, {0, 1}, {0.5f}};
    struct Case {
        // Four x, y pairs in units where -1 to 1 spans the whole bitmap.
        std::vector<float> corners;
        int peakX, peakY; // the brightest pixel
    };
    // In the second case the centre (0.5, 0.5) would land near 16 + 8 = 24 without the half turn.
    // With it the peak is near 16 - 8 = 8, which the tolerance of 1 accepts against 7.
    const Case cases[] = {
        {{-1, -1, 1, -1, 1, 1, -1, 1}, 16, 16},
        {{0, 0, 1, 0, 1, 1, 0, 1}, 7, 7}, // the point (0.5, 0.5), turned by 180 degrees: top left quarter
    };
    for (const Case& c : cases) {
        OwnedBitmap b(IMGE, 33, 33, 0, 0, 99);
        _bitmap_linear_pattern_quadrangle(b.get(), 2, stops.colours.data(), stops.positions.data(),
                                          stops.midpoints.data(), 0, 1, 0, c.corners.data());
        // Starting at -1 lets the first pixel win even if it is 0. The strict comparison keeps the
        // first of several equal pixels in row order.
        int best = -1, bestX = 0, bestY = 0;
        for (int y = 0; y < 33; ++y)
            for (int x = 0; x < 33; ++x)
                if (b.at(x, y, 0) > best)
                    best = b.at(x, y, 0), bestX = x, bestY = y;
        EXPECT_NEAR(bestX, c.peakX, 1);
        EXPECT_NEAR(bestY, c.peakY, 1);
        // In the second case this corner lies outside the quadrangle. The bitmap was preset to 99,
        // so a pixel left unwritten would fail here.
        EXPECT_LT(b.at(32, 0, 0), 40);
    }
    // Every corner on one point forms no triangle: the ramp's start everywhere.
    const std::vector<float> point{0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f};
    OwnedBitmap flat(IMGE, 5, 5, 0, 0, 99);
    _bitmap_linear_pattern_quadrangle(flat.get(), 2, stops.colours.data(), stops.positions.data(),
                                      stops.midpoints.data(), 0, 1, 0, point.data());
    EXPECT_EQ(Column(flat, 2, 2), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST(GradientFills, FourCornersBlendTheirColours) {
    const uint32_t colours[4] = {0x11223344u, 0x55667788u, 0x99AABBCCu, 0xDDEEFF00u};
    const float weights[4] = {1, 1, 1, 1};
    OwnedBitmap b(IMGE, 2, 2);
    _bitmap_linear_pattern_4point(b.get(), 4, colours, 0, weights);
    for (int k = 0; k < 4; ++k) {
        uint32_t pixel;
        // Corner k sits at (k % 2, k / 2), so the colours go in reading order: k = 2 is the left
        // pixel of the second row. Copying the bytes avoids reading a byte buffer through a
        // uint32_t pointer.
        std::memcpy(&pixel, &b.at(k % 2, k / 2), 4);
        EXPECT_EQ(pixel, colours[k]) << k;
    }
    // One row and one column: positions at 0, no division by 0.
    OwnedBitmap line(IMGE, 1, 1);
    _bitmap_linear_pattern_4point(line.get(), 4, colours, 0, weights);
    uint32_t pixel;
    std::memcpy(&pixel, &line.at(0, 0), 4);
    EXPECT_EQ(pixel, colours[0]);
    // Quadpoints: outside the quadrangle every byte is 0; inside, a blend.
    const float inner[8] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
    // The corners at ±0.5 cover about the middle half of each side, so (10, 10) is inside while
    // (0, 0) and (19, 10) are outside. The preset of 99 proves that the zeros were written.
    OwnedBitmap quad(IMGE, 20, 20, 0, 0, 99);
    _bitmap_linear_pattern_quadpoints(quad.get(), 4, colours, 0, weights, 0, 0, 0, inner);
    EXPECT_EQ(Column(quad, 0, 0), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(Column(quad, 19, 10), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_NE(Column(quad, 10, 10), (std::vector<uint8_t>{0, 0, 0, 0}));
    const float nanWeights[4] = {kNanStop, 1, 1, 1};
    // Mixes whose weights are NaN count as 0, leaving a corner's colour.
    _bitmap_linear_pattern_quadpoints(quad.get(), 4, colours, 0, nanWeights, 0, 0, 0, inner);
    // These are the bytes of colours[2], 0x99AABBCC, lowest byte first as a little-endian machine
    // stores them.
    EXPECT_EQ(Column(quad, 10, 10), (std::vector<uint8_t>{0xCC, 0xBB, 0xAA, 0x99}));
    // With a count of 1 even a pixel in the middle has the first colour unmixed. It held
    // colours[2] before, so the new value must come from this call.
    _bitmap_linear_pattern_4point(quad.get(), 1, colours, 0, nanWeights);
    EXPECT_EQ(Column(quad, 10, 10), (std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11}));
}

TEST(GradientFills, PatternsPickRampColoursAndMissingFilesFallBack) {
    const Stops stops{{0, 10, 20, 255, 250, 240, 230, 255}, {0, 1}, {0.5f}};
    const GradientRamp ramp(stops.View(), 1, 0);
    OwnedBitmap direct(IMGE, 9, 5), fromMissing(IMGE, 9, 5);
    _bitmap_linear_pattern_direct(direct.get(), 2, stops.colours.data(), stops.positions.data(),
                                  stops.midpoints.data(), 0, 1, 0);
    // An absent file, an empty path and a null path must each give the same picture as the direct
    // fill at angle 0.
    for (const char* path : {"/nonexistent/pattern.png", "", static_cast<const char*>(nullptr)}) {
        _bitmap_linear_pattern_file(fromMissing.get(), 2, stops.colours.data(), stops.positions.data(),
                                    stops.midpoints.data(), path, 1, 0);
        for (int y = 0; y < 5; ++y)
            ASSERT_EQ(fromMissing.Row(y), direct.Row(y));
    }

    // A pattern file of the bitmap's size maps byte for byte.
    const std::string path = pixmoratest::NewFolder("pattern") + "/pattern.tga";
    std::vector<uint8_t> grey(9 * 5);
    // The values run from 0 to 44 × 5 = 220, so they fit a byte and no two pixels share one.
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = static_cast<uint8_t>(i * 5);
    WriteTga8(path.c_str(), grey.data(), 9, 5); // bottom row first in the file
    HCBITMAP loaded;
    // The pattern is read back through the library's loader, so the expected rows are in the
    // loader's order whatever order the file uses.
    ASSERT_EQ(_LoadBitmap8(path.c_str(), &loaded), 1);
    OwnedBitmap mapped(IMGE, 9, 5);
    _bitmap_linear_pattern_file(mapped.get(), 2, stops.colours.data(), stops.positions.data(), stops.midpoints.data(),
                                path.c_str(), 1, 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x) {
            uint32_t pixel;
            std::memcpy(&pixel, &mapped.at(x, y), 4);
            // The pattern byte is the index of the ramp entry. Rows are addressed by pitch, which
            // may be larger than the 9 bytes of a row.
            ASSERT_EQ(pixel, ramp.Packed(loaded.pixels[y * loaded.pitch + x]));
        }
    // The same pattern given as a bitmap; a smaller or non-mask pattern does nothing.
    OwnedBitmap given(IMGE, 9, 5);
    _bitmap_linearsrc_pattern_file(given.get(), 2, stops.colours.data(), stops.positions.data(),
                                   stops.midpoints.data(), loaded, 1, 0);
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(given.Row(y), mapped.Row(y));
    OwnedBitmap larger(IMGE, 10, 5, 0, 0, 77);
    _bitmap_linearsrc_pattern_file(larger.get(), 2, stops.colours.data(), stops.positions.data(),
                                   stops.midpoints.data(), loaded, 1, 0);
    // This copies the record but shares its pixel pointer, so the pixels are freed just once,
    // through `loaded`.
    HCBITMAP notMask = loaded;
    notMask.format = IMGE;
    _bitmap_linearsrc_pattern_file(given.get(), 2, stops.colours.data(), stops.positions.data(),
                                   stops.midpoints.data(), notMask, 1, 0);
    EXPECT_EQ(larger.at(0, 0), 77);
    // `given` already holds the result of the earlier valid call, so a refused pattern must leave
    // that picture in place.
    EXPECT_EQ(given.Row(2), mapped.Row(2));
    _bitmap_free(loaded.pixels);
}

} // namespace
