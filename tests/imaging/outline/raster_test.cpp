/*
 * Checks the even-odd and nonzero rasterisers against independent results: FreeType's glyph
 * rendering, a supersampled winding count and areas known from geometry. Helpers build shapes as
 * streams, Rasterise turns them into masks, and the tests compare pixels, boxes or coverage sums.
 * Further tests look at the byte form handed to the engine, the buffer that holds it, refused
 * input and concurrent calls. That buffer keeps its capacity from call to call, so the capacity
 * test depends on no earlier call in the process having needed more.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "imaging/bitmap/bitmap_heap.h"
#include "imaging/outline/engine_shape.h"
#include "imaging/outline/glyphar.h"
#include "imaging/outline/raster_engine_holder.h"
#include "tests/imaging/outline/outline_fixture.h"

namespace {

using outlinetest::MakeOutline;
using outlinetest::Mask;
using outlinetest::Rasterise;
using outlinetest::kDejaVuSans;
using outlinetest::Rec;
using outlinetest::Stream;

// Steps by pitch, which can exceed the width, so a column past the width reads the row's padding.
uint8_t At(const HCBITMAP& mask, int col, int row) { return mask.pixels[static_cast<size_t>(row) * mask.pitch + col]; }

// A closed polygon from its corners.
Stream Polygon(const std::vector<glyphar::OutlinePoint>& corners) {
    std::vector<Rec> records;
    // Starts at corner 1 because corner 0 is the stream's start point; the closing edge is left to
    // the reader of the stream.
    for (size_t i = 1; i < corners.size(); ++i) records.push_back({OUTLINE_LINE, {corners[i].x, corners[i].y}});
    return MakeOutline(corners[0].x, corners[0].y, records);
}

// Two squares, the inner one turning the same way or the other way.
Stream NestedSquares(float outer0, float outer1, float inner0, float inner1, bool sameTurn) {
    std::vector<Rec> records = {{OUTLINE_LINE, {outer1, outer0}},
                                {OUTLINE_LINE, {outer1, outer1}},
                                {OUTLINE_LINE, {outer0, outer1}},
                                {OUTLINE_MOVE, {inner0, inner0}}};
    // Turning alike winds the inner square twice, a hole under even-odd only. Turning apart
    // cancels to 0, a hole under both rules.
    if (sameTurn) {
        records.insert(
            records.end(),
            {{OUTLINE_LINE, {inner1, inner0}}, {OUTLINE_LINE, {inner1, inner1}}, {OUTLINE_LINE, {inner0, inner1}}});
    } else {
        records.insert(
            records.end(),
            {{OUTLINE_LINE, {inner0, inner1}}, {OUTLINE_LINE, {inner1, inner1}}, {OUTLINE_LINE, {inner1, inner0}}});
    }
    return MakeOutline(outer0, outer0, records);
}

TEST(Raster, GlyphMasksMatchFreeTypesOwnRendering) {
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(library, kDejaVuSans, 0, &face), 0);
    for (int pixels : {16, 48}) {
        GlyphFont* font = _glyph_font_open(kDejaVuSans, pixels);
        ASSERT_NE(font, nullptr);
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
        for (uint32_t character : {U'A', U'g', U'O', U'S', U'@', U'&', U'i', U'.', U'\u00e9', U'\u03a9'}) {
            SCOPED_TRACE(testing::Message() << pixels << " px, U+" << std::hex << character);
            const Stream outline(
                _query_text_outline(font, character, outlinetest::MallocBlock, outlinetest::FreeBlock));
            const Mask mask = Rasterise(outline.get(), 1);
            ASSERT_NE(mask, nullptr);
            // Hinting would shift the reference outline to fit the pixel grid, and an embedded
            // bitmap would bypass the outline altogether.
            ASSERT_EQ(FT_Load_Char(face, character, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
            ASSERT_EQ(FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL), 0);
            const FT_Bitmap& reference = face->glyph->bitmap;
            // Asserted, not just expected, because the loops below index FreeType's buffer with
            // the mask's dimensions.
            ASSERT_EQ(mask->width, static_cast<int>(reference.width));
            ASSERT_EQ(mask->height, static_cast<int>(reference.rows));
            EXPECT_EQ(mask->x, face->glyph->bitmap_left);
            // FreeType measures bitmap_top upwards from the baseline while mask rows run
            // downwards: a top of 12 means y = -12.
            EXPECT_EQ(mask->y, -face->glyph->bitmap_top);
            EXPECT_EQ(mask->format, ALPH);
            EXPECT_EQ(mask->bits, 8);
            int worst = 0;
            for (int row = 0; row < mask->height; ++row) {
                for (int col = 0; col < mask->width; ++col) {
                    const int theirs = reference.buffer[row * reference.pitch + col];
                    worst = std::max(worst, std::abs(At(*mask, col, row) - theirs));
                }
            }
            EXPECT_LE(worst, 4);
        }
        _glyph_font_close(font);
    }
    // This also releases the face, which belongs to the library.
    FT_Done_FreeType(library);
}

Stream Circle(float cx, float cy, float r) {
    const double step = std::numbers::pi / 4;
    // Distance at which the tangents at both ends of a 45 degree arc meet, where the quadratic's
    // control point goes. For r = 10.6 it is 10.6 / cos(22.5°), about 11.47.
    const float reach = r / static_cast<float>(std::cos(step / 2));
    std::vector<Rec> records;
    for (int k = 1; k <= 8; ++k) {
        const double a = (k - 0.5) * step, b = k * step;
        records.push_back({OUTLINE_QUAD,
                           {cx + reach * float(std::cos(a)), cy + reach * float(std::sin(a)),
                            cx + r * float(std::cos(b)), cy + r * float(std::sin(b))}});
    }
    return MakeOutline(cx + r, cy, records);
}

constexpr glyphar::OutlinePoint kStarCentre{12.3f, 12.6f};
constexpr float kStarRadius = 11;

glyphar::OutlinePoint OnStar(double degrees, float radius) {
    const double a = degrees * std::numbers::pi / 180;
    return {kStarCentre.x + radius * float(std::cos(a)), kStarCentre.y + radius * float(std::sin(a))};
}

// A pentagram: its centre is wound twice.
Stream Star() {
    std::vector<glyphar::OutlinePoint> corners;
    // Steps of 144 degrees join every second tip, so five edges go round the centre twice.
    for (int k = 0; k < 5; ++k) corners.push_back(OnStar(-90 + k * 144, kStarRadius));
    return Polygon(corners);
}

// Where the star's edges cross: the corners of its inner pentagon.
std::vector<glyphar::OutlinePoint> StarCrossings() {
    std::vector<glyphar::OutlinePoint> crossings;
    // The inner corners lie at cos 72° / cos 36° = 0.382 of the tip radius, about 4.2 here, and at
    // angles halfway between neighbouring tips, starting at -54 between -90 and -18.
    const float inner = kStarRadius * float(std::cos(0.4 * std::numbers::pi) / std::cos(0.2 * std::numbers::pi));
    for (int k = 0; k < 5; ++k) crossings.push_back(OnStar(-54 + k * 72, inner));
    return crossings;
}

Stream CubicBlob() {
    // The last cubic ends on the start point, so closing the contour adds no edge.
    return MakeOutline(2.5f, 12,
                       {{OUTLINE_CUBIC, {2.5f, -3, 20, 1, 21.25f, 10}},
                        {OUTLINE_CUBIC, {22, 16, 14, 24.5f, 9, 21}},
                        {OUTLINE_CUBIC, {4, 24, 2.5f, 20, 2.5f, 12}}});
}

// FreeType's anti-aliasing gives each pixel its exact area under straight
// edges; it draws a conic within 1/16 pixel of the curve and a cubic within
// about 1/6, and where edges cross inside a pixel it applies the rule to the
// pixel's summed area. The oracle's 16 x 16 samples err by up to 16 levels.
TEST(Raster, SyntheticShapesMatchASupersampledWindingOracle) {
    struct Case {
        const char* name;
        Stream outline;
        // The oracle's 16 levels plus the curve allowance: 1/16 of a pixel is about 16 levels and
        // 1/6 is about 43.
        int maxDelta;
        std::vector<glyphar::OutlinePoint> crossings;  // pixels near these are left out of the maximum
    };
    const Case cases[] = {
        {"nested squares turning alike", NestedSquares(1.25f, 20.5f, 6.5f, 14.75f, true), 16, {}},
        {"nested squares turning apart", NestedSquares(1.25f, 20.5f, 6.5f, 14.75f, false), 16, {}},
        {"a circle of quadratics", Circle(13.3f, 12.7f, 10.6f), 16 + 16, {}},
        {"a self-intersecting star", Star(), 16, StarCrossings()},
        {"a cubic blob", CubicBlob(), 16 + 43, {}},
    };
    for (const Case& c : cases) {
        for (int rule : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.name << ", rule " << rule);
            const Mask mask = Rasterise(c.outline.get(), rule);
            ASSERT_NE(mask, nullptr);
            // This box includes control points, so the mask may extend beyond the drawn curve: the
            // blob's control at y = -3 sets its first row.
            const OutlineBox box = _OutlinesBound(c.outline.get());
            EXPECT_EQ(mask->x, std::floor(box.minX));
            EXPECT_EQ(mask->y, std::floor(box.minY));
            EXPECT_EQ(mask->width, std::ceil(box.maxX) - std::floor(box.minX));
            EXPECT_EQ(mask->height, std::ceil(box.maxY) - std::floor(box.minY));
            // Taking the mask's own position and size makes both grids line up; the oracle's rows
            // are packed by width, not pitch.
            const std::vector<int> oracle = outlinetest::OracleCoverage(c.outline.get(), rule, *mask);
            double total = 0;
            int worst = 0;
            for (int row = 0; row < mask->height; ++row) {
                for (int col = 0; col < mask->width; ++col) {
                    const int delta =
                        std::abs(At(*mask, col, row) - oracle[static_cast<size_t>(row) * mask->width + col]);
                    // Summed before the crossing filter, so the mean below still covers the pixels
                    // left out of the maximum.
                    total += delta;
                    const float x = mask->x + col, y = mask->y + row;
                    const bool nearCrossing = std::any_of(c.crossings.begin(), c.crossings.end(), [&](auto p) {
                        // The pixel's square widened by a quarter on each side. In x, a crossing
                        // at 5.1 leaves out columns 4 and 5.
                        return p.x > x - 0.25f && p.x < x + 1.25f && p.y > y - 0.25f && p.y < y + 1.25f;
                    });
                    if (!nearCrossing) worst = std::max(worst, delta);
                }
            }
            EXPECT_LE(total / (mask->width * mask->height), 2.0);
            EXPECT_LE(worst, c.maxDelta);
        }
    }
}

TEST(Raster, NestedSquaresByRuleAndTheRuleAfterEvenOdd) {
    const Stream squares = NestedSquares(0, 10, 3, 7, true);
    // The second pass makes an even-odd call follow a nonzero one, so a rule carried over in
    // either direction would show.
    for (int pass = 0; pass < 2; ++pass) {
        const Mask evenOdd = Rasterise(squares.get(), 0);
        const Mask winding = Rasterise(squares.get(), 1);
        ASSERT_NE(evenOdd, nullptr);
        ASSERT_NE(winding, nullptr);
        ASSERT_EQ(winding->width, 10);
        ASSERT_EQ(winding->height, 10);
        EXPECT_EQ(winding->pitch, 64);
        for (int row = 0; row < 10; ++row) {
            for (int col = 0; col < 10; ++col) {
                // The inner square covers columns and rows 3 to 6 and is wound twice: odd fails
                // there, nonzero holds.
                const bool hole = row >= 3 && row < 7 && col >= 3 && col < 7;
                EXPECT_EQ(At(*winding, col, row), 255);
                EXPECT_EQ(At(*evenOdd, col, row), hole ? 0 : 255);
            }
            // Columns 10 to 63 are row padding and have to be zero as well.
            for (int tail = 10; tail < 64; ++tail) {
                EXPECT_EQ(At(*winding, tail, row), 0);
                EXPECT_EQ(At(*evenOdd, tail, row), 0);
            }
        }
    }
}

TEST(Raster, StrokesFillAsTheirAnalyticAreas) {
    const Stream square = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    outlinetest::Ledger::Reset();
    void* border = _border(square.get(), 1, 1, outlinetest::CountedAlloc, outlinetest::CountedFree);
    const Mask ring = Rasterise(border, 1);
    // Freed ahead of the assertion, which leaves the test when it fails; the mask has its own
    // pixels and no longer needs the stroke.
    outlinetest::CountedFree(border);
    ASSERT_NE(ring, nullptr);
    // Every point within 1 of the square's edges: 140 + pi outside the
    // inner 8 x 8 square.
    EXPECT_NEAR(outlinetest::CoverageSum(*ring) / 255, 76 + std::numbers::pi, 0.01 * (76 + std::numbers::pi));

    const Stream segment = MakeOutline(0, 0, {{OUTLINE_LINE, {10, 0}}});
    void* capped = _lineborder(segment.get(), 2, 1, 0, outlinetest::CountedAlloc, outlinetest::CountedFree);
    const Mask rectangle = Rasterise(capped, 1);
    outlinetest::CountedFree(capped);
    ASSERT_NE(rectangle, nullptr);
    EXPECT_EQ(rectangle->x, -2);
    EXPECT_EQ(rectangle->y, -2);
    // Length 10 plus 2 at each end gives 14, and 2 on either side of the line gives 4. All edges
    // fall on whole pixels, so full coverage is expected throughout.
    EXPECT_EQ(rectangle->width, 14);
    EXPECT_EQ(rectangle->height, 4);
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 14; ++col) EXPECT_EQ(At(*rectangle, col, row), 255);
    }
    // Covers both strokes, including any block the stroking code took through the callbacks for
    // its own work.
    EXPECT_EQ(outlinetest::Ledger::Live(), 0);
}

std::vector<uint8_t> ShapeOf(const void* outline) {
    std::vector<uint8_t> shape(glyphar::EngineShapeSize(outline));
    // EXPECT is used because gtest's ASSERT macros need a void function. The buffer has exactly
    // the size announced, so the two functions have to agree.
    EXPECT_TRUE(glyphar::WriteEngineShape(outline, shape));
    return shape;
}

TEST(Raster, TheEngineShapeCarriesItsBoxSizesAndSegmentCounts) {
    const Stream mixed = MakeOutline(0.5f, -1.5f, {{OUTLINE_LINE, {3, 2}}, {OUTLINE_QUAD, {4, 8, 6.25f, 2}}});
    const std::vector<uint8_t> shape = ShapeOf(mixed.get());
    // 16 bytes of box, 18 for the move, 18 for the line, 36 for the quadratic and 1 end byte. The
    // offsets 16, 34, 52 and 88 below follow from these sizes.
    ASSERT_EQ(shape.size(), 89u);
    int32_t box[4];
    std::memcpy(box, shape.data(), sizeof box);
    // The box is rounded outwards to integers: 0.5 to 0, -1.5 to -2, 6.25 to 7, while 8 stays.
    EXPECT_EQ(box[0], 0);
    EXPECT_EQ(box[1], -2);
    EXPECT_EQ(box[2], 7);
    EXPECT_EQ(box[3], 8);
    EXPECT_EQ(shape[16], OUTLINE_MOVE);
    EXPECT_EQ(shape[34], OUTLINE_LINE);
    double dx;
    // Copied out because offset 36, two bytes into the line record, is not a multiple of 8.
    std::memcpy(&dx, shape.data() + 36, 8);
    // The line runs from x = 0.5 to x = 3.
    EXPECT_EQ(dx, 2.5);  // relative to the current point
    EXPECT_EQ(shape[52], OUTLINE_QUAD);
    EXPECT_EQ(shape[88], OUTLINE_END);

    struct Case {
        float controlY;  // the chord runs from (0, 0) to (10, 0)
        uint16_t segments;
    };
    // The segment count grows with the control point's distance from the chord, but slowly: 0.5
    // gives 1, 4 gives 4, and 5000 gives just 16.
    for (const Case& c : {Case{4, 4}, Case{0.5f, 1}, Case{1, 2}, Case{5000, 16}}) {
        SCOPED_TRACE(c.controlY);
        const Stream quad = MakeOutline(0, 0, {{OUTLINE_QUAD, {5, c.controlY, 10, 0}}});
        const std::vector<uint8_t> bytes = ShapeOf(quad.get());
        uint16_t segments;
        // The quadratic follows the move at offset 34, and its count sits two bytes in.
        std::memcpy(&segments, bytes.data() + 36, 2);
        EXPECT_EQ(segments, c.segments);
    }
    const Stream cubic = MakeOutline(0, 0, {{OUTLINE_CUBIC, {1, 1, 2, 2, 3, 0}}});
    EXPECT_EQ(ShapeOf(cubic.get()).size(), 34u + 52 + 1);
}

Stream Lines(int count, float width) {
    std::vector<Rec> records;
    // y alternates between 0 and 1 and x stays below width, so the number of points can grow while
    // the box stays small.
    for (int i = 1; i < count; ++i) records.push_back({OUTLINE_LINE, {width * i / count, float(i % 2)}});
    return MakeOutline(0, 0, records);
}

TEST(Raster, TheShapeBufferGrowsInStepsOf4096AndIsReused) {
    glyphar::RasterEngineHolder& holder = glyphar::RasterEngineHolder::Instance();
    const Stream large = Lines(6000, 500);  // 34 + 5999 x 18 + 1 = 108,017 bytes
    ASSERT_NE(Rasterise(large.get(), 1), nullptr);
    const size_t grown = holder.ShapeCapacity();
    EXPECT_EQ(grown, 110592u);  // 27 x 4096
    // Needs 34 + 9 × 18 + 1 = 197 bytes; the capacity must not shrink to fit it.
    const Stream small = Lines(10, 5);
    ASSERT_NE(Rasterise(small.get(), 1), nullptr);
    EXPECT_EQ(holder.ShapeCapacity(), grown);
    const Stream larger = Lines(6300, 500);  // 113,417 bytes
    // Uses the other rule, which shows that both exports fill the same buffer. 113,417 bytes round
    // up to 28 × 4096 = 114,688.
    ASSERT_NE(Rasterise(larger.get(), 0), nullptr);
    EXPECT_EQ(holder.ShapeCapacity(), 114688u);
}

TEST(Raster, OutlinesBeyondTheLimitsGiveZeroWithTheRecordUntouched) {
    const float nan = std::nanf("");
    struct Case {
        const char* name;
        Stream outline;
    };
    // The 40,000 points span a box at most 100 by 1, so their number alone is the reason for
    // refusal. The other rows have few points and are refused for their size, their values or for
    // having nothing to fill.
    const Case cases[] = {
        {"40,000 points", Lines(40000, 100)},
        {"a box 20,000 pixels wide", MakeOutline(0, 0, {{OUTLINE_LINE, {20000, 0}}, {OUTLINE_LINE, {0, 5}}})},
        {"a box 20,000 pixels tall", MakeOutline(0, 0, {{OUTLINE_LINE, {5, 20000}}, {OUTLINE_LINE, {0, 5}}})},
        {"a NaN point", MakeOutline(0, 0, {{OUTLINE_LINE, {nan, 5}}, {OUTLINE_LINE, {0, 5}}})},
        {"an infinite control point", MakeOutline(0, 0, {{OUTLINE_QUAD, {INFINITY, 5, 0, 5}}})},
        {"a box beyond 32-bit integers", MakeOutline(0, 0, {{OUTLINE_LINE, {1e10f, 5}}, {OUTLINE_LINE, {0, 5}}})},
        {"a single point", MakeOutline(3, 3, {})},
        {"no outline", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int rule : {0, 1}) {
            HCBITMAP canary;
            // A nonzero pattern, so that even a write of zeros to the record would be noticed by
            // the comparison.
            std::memset(&canary, 0xA5, sizeof canary);
            HCBITMAP out = canary;
            EXPECT_EQ(rule == 0 ? _raster_nor(c.outline.get(), &out) : _raster_nzw(c.outline.get(), &out), 0);
            EXPECT_EQ(std::memcmp(&out, &canary, sizeof out), 0);
        }
    }
    // The bitmap library cannot supply the pixel block.
    const Stream square = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    HCBITMAP out{};
    pixmora::BitmapHeap::FailAllocationAfterForTesting(0);
    EXPECT_EQ(_raster_nzw(square.get(), &out), 0);
    // Restored straight after the one call under test, because the setting is static and not tied
    // to this test.
    pixmora::BitmapHeap::FailAllocationAfterForTesting(-1);
    EXPECT_EQ(out.pixels, nullptr);
    EXPECT_EQ(_raster_nzw(square.get(), nullptr), 0);
}

TEST(Raster, ThreadsGetIdenticalMasks) {
    GlyphFont* font = _glyph_font_open(kDejaVuSans, 40);
    const Stream glyph(_query_text_outline(font, U'&', outlinetest::MallocBlock, outlinetest::FreeBlock));
    // The stream does not depend on the font once built, so the font can be closed before
    // rasterising.
    _glyph_font_close(font);
    const Mask reference = Rasterise(glyph.get(), 1);
    ASSERT_NE(reference, nullptr);
    // Whole rows including padding, so the threads' masks must match there too.
    const size_t bytes = static_cast<size_t>(reference->pitch) * reference->height;
    // One slot per thread, so counting needs no lock; the slots are read after all threads have
    // joined.
    std::vector<int> mismatches(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                // Alternates the rules to mix even-odd calls in among the threads; only the
                // nonzero mask that follows is compared.
                const Mask mask = Rasterise(glyph.get(), i % 2);
                const Mask again = Rasterise(glyph.get(), 1);
                if (!again || std::memcmp(again->pixels, reference->pixels, bytes) != 0) ++mismatches[t];
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(8, 0));
}

}  // namespace
