/*
 * Runs the stroking exports _border, _lineborder and _edge over small outlines and compares what
 * they return, as text, with expected strings. Stroke is the path these cases share: it resets the
 * Ledger, calls one export with the counting allocator, has Summary turn the returned stream into
 * text and frees the block. The Ledger outlives the call, so a test can still ask it for the
 * allocations of the latest Stroke. The half circle and the line intersection are checked
 * directly, by number.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/outline/cg_outline.h"
#include "imaging/outline/glyphar.h"
#include "imaging/outline/half_circle.h"
#include "imaging/outline/intersect_lines.h"
#include "tests/imaging/outline/outline_fixture.h"

namespace {

using outlinetest::CountedAlloc;
using outlinetest::CountedFree;
using outlinetest::Ledger;
using outlinetest::MakeOutline;
using outlinetest::Rec;

// Rounding to thousandths keeps float noise out of the expected strings. A tiny negative such as
// -0.0002 rounds to -0, which compares equal to 0 and is replaced, so the text is "0" and not
// "-0".
std::string Number(float v) {
    std::ostringstream out;
    const float rounded = std::round(v * 1000) / 1000;
    out << (rounded == 0 ? 0.0f : rounded);
    return out.str();
}

std::string PointText(const float* xy) { return Number(xy[0]) + "," + Number(xy[1]); }

// One line per closed piece: M (move), L (line), Q (a lone quadratic with
// its control point) and qN (a run of N quadratics, such as a half circle,
// with its end point), pieces separated by " | ".
std::string Summary(const void* stream) {
    const std::vector<Rec> records = outlinetest::RecordsOf(stream);
    std::string text;
    for (size_t i = 0; i < records.size(); ++i) {
        const Rec& r = records[i];
        if (r.tag == OUTLINE_BEGIN || r.tag == OUTLINE_MOVE) {
            text += (i == 0 ? "M" : " | M") + PointText(r.xy.data());
        } else if (r.tag == OUTLINE_LINE) {
            text += " L" + PointText(r.xy.data());
        } else if (r.tag == OUTLINE_QUAD) {
            // Looks ahead to the run's last quadratic; i then jumps there so that none is printed
            // twice. Only the end point of a run reaches the text. A q6 is one offset curve, the
            // four quadratics of a half circle and one curve back.
            size_t run = i;
            while (run + 1 < records.size() && records[run + 1].tag == OUTLINE_QUAD) ++run;
            if (run == i) {
                text += " Q" + PointText(r.xy.data()) + ">" + PointText(r.xy.data() + 2);
            } else {
                text += " q" + std::to_string(run - i + 1) + ">" + PointText(records[run].xy.data() + 2);
            }
            i = run;
        } else {
            text += " C>" + PointText(r.xy.data() + 4);
        }
    }
    return text;
}

enum class Export { kBorder, kLineBorderRound, kLineBorderSquare, kEdge };

// The text has to be built before the block is freed. Both ways out expect no live block, so a
// working buffer that an export kept would fail the case as well.
std::string Stroke(Export which, const void* outline, float a, float b) {
    Ledger::Reset();
    void* result = nullptr;
    switch (which) {
    case Export::kBorder: result = _border(outline, a, b, CountedAlloc, CountedFree); break;
    case Export::kLineBorderRound: result = _lineborder(outline, a, b, 1, CountedAlloc, CountedFree); break;
    case Export::kLineBorderSquare: result = _lineborder(outline, a, b, 0, CountedAlloc, CountedFree); break;
    case Export::kEdge: result = _edge(outline, a, b, CountedAlloc, CountedFree); break;
    }
    if (result == nullptr) {
        // Nothing emitted: no block stays behind.
        EXPECT_EQ(Ledger::Live(), 0);
        return "null";
    }
    const std::string text = Summary(result);
    CountedFree(result);
    EXPECT_EQ(Ledger::Live(), 0);
    return text;
}

// The stream with its end tag replaced: a tag that is no record ends the
// walk without a closing segment.
outlinetest::Stream WithEndTag(outlinetest::Stream stream, uint32_t tag) {
    // Bytes 4 to 7 hold the stream's length in bytes, end tag included, so the tag fills the last
    // four.
    uint32_t length;
    std::memcpy(&length, static_cast<uint8_t*>(stream.get()) + 4, 4);
    std::memcpy(static_cast<uint8_t*>(stream.get()) + length - 4, &tag, 4);
    return stream;
}

// Only three sides are recorded; the end tag closes the contour back to (0, 0) and so supplies the
// fourth.
outlinetest::Stream Square() {
    return MakeOutline(0, 0, {{OUTLINE_LINE, {10, 0}}, {OUTLINE_LINE, {10, 10}}, {OUTLINE_LINE, {0, 10}}});
}

TEST(Stroking, PiecesOfEachExport) {
    struct Case {
        const char* name;
        Export which;
        outlinetest::Stream outline;
        float a, b;  // halfWidth and sideFactor, or v
        std::string expected;
    };
    // A border piece goes along one side of its segment, round the end and back: the side from
    // (10, 0) to (10, 10) gives lines at x = 11 and x = 9. In the two cases that name d, it equals
    // the squared distance of the control point from the chord, 0.5 * 0.5 and 4 * 4. An _edge band
    // follows its sides and returns along the same points moved by v: (0, 10), (0, 0), then (3,
    // 0), (3, 10).
    const Case cases[] = {
        {"a square's border: four pieces, the first segment's last", Export::kBorder, Square(), 1, 1,
         "M11,0 L11,10 q4>9,10 L9,0 | M10,11 L0,11 q4>0,9 L10,9 | M-1,10 L-1,0 q4>1,0 L1,10 | "
         "M0,-1 L10,-1 q4>10,1 L0,1"},
        {"a segment of 0.03 gives no piece", Export::kLineBorderSquare, MakeOutline(0, 0, {{OUTLINE_LINE, {0.03f, 0}}}),
         1, 1, "null"},
        {"a segment of 0.032 gives one", Export::kLineBorderSquare, MakeOutline(0, 0, {{OUTLINE_LINE, {0.032f, 0}}}), 1,
         1, "M-1,-1 L1.032,-1 L1.032,1 L-1,1"},
        {"a quadratic back to its start splits into two line pieces", Export::kBorder,
         MakeOutline(0, 0, {{OUTLINE_QUAD, {10, 10, 0, 0}}}), 1, 1,
         "M4.293,5.707 L-0.707,0.707 q4>0.707,-0.707 L5.707,4.293 | "
         "M0.707,-0.707 L5.707,4.293 q4>4.293,5.707 L-0.707,0.707"},
        {"a contour of one piece gives nothing", Export::kBorder,
         WithEndTag(MakeOutline(0, 0, {{OUTLINE_LINE, {10, 0}}}), 99), 1, 1, "null"},
        {"a control point beyond the chord splits the quadratic", Export::kBorder,
         MakeOutline(0, 0, {{OUTLINE_QUAD, {20, 10, 10, 0}}}), 1, 1,
         "M12.434,4.162 q6>14.057,5.331 | M10,1 L0,1 q4>0,-1 L10,-1 | M0.447,-0.894 q6>-0.447,0.894"},
        {"an open polyline with round caps", Export::kLineBorderRound,
         MakeOutline(0, 0, {{OUTLINE_LINE, {10, 0}}, {OUTLINE_LINE, {10, 10}}}), 1, 1,
         "M0,1 q4>0,-1 L10,-1 q4>10,1 L0,1 | M11,0 L11,10 q4>9,10 L9,0"},
        {"square caps make a rectangle", Export::kLineBorderSquare, MakeOutline(0, 0, {{OUTLINE_LINE, {10, 0}}}), 2, 1,
         "M-2,-2 L12,-2 L12,2 L-2,2"},
        {"square caps with a round join", Export::kLineBorderSquare,
         MakeOutline(0, 0, {{OUTLINE_LINE, {10, 0}}, {OUTLINE_LINE, {10, 10}}}), 1, 1,
         "M-1,-1 L10,-1 q4>10,1 L-1,1 | M11,0 L11,11 L9,11 L9,0"},
        {"a quadratic with d = 0.25 is one line", Export::kLineBorderSquare,
         MakeOutline(0, 0, {{OUTLINE_QUAD, {5, 0.5f, 10, 0}}}), 1, 1, "M-1,-1 L11,-1 L11,1 L-1,1"},
        {"a quadratic with d = 16 is four lines", Export::kLineBorderSquare,
         MakeOutline(0, 0, {{OUTLINE_QUAD, {8, 4, 16, 0}}}), 1, 1,
         "M-0.585,-1.287 L4.351,0.564 q4>3.649,2.436 L-1.287,0.585 | M4.124,0.508 L8.124,1.008 q4>7.876,2.992 "
         "L3.876,2.492 | M7.876,1.008 L11.876,0.508 q4>12.124,2.492 L8.124,2.992 | "
         "M11.649,0.564 L16.585,-1.287 L17.287,0.585 L12.351,2.436"},
        {"extruding a square along (3, 0): the side-1 band first", Export::kEdge, Square(), 3, 0,
         "M0,10 L0,0 L3,0 L3,10 | M0,10 L10,10 L10,0 L0,0 L3,0 L13,0 L13,10 L3,10"},
        {"a contour of one side extrudes to nothing", Export::kEdge, MakeOutline(0, 0, {{OUTLINE_LINE, {10, 0}}}), 3, 0,
         "null"},
        {"a quadratic turning through v splits where its tangent is parallel", Export::kEdge,
         MakeOutline(0, 0, {{OUTLINE_QUAD, {5, 10, 10, 0}}}), 1, 0,
         "M5,5 Q7.5,5>10,0 L11,0 Q8.5,5>6,5 | M5,5 Q2.5,5>0,0 L10,0 L11,0 L1,0 Q3.5,5>6,5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Stroke(c.which, c.outline.get(), c.a, c.b), c.expected);
    }
}

TEST(Stroking, HalfCircleAndLineIntersections) {
    CGOutline b;
    b.Init(outlinetest::MallocBlock, outlinetest::FreeBlock);
    b.MoveTo(2, 0);
    glyphar::AppendHalfCircle(b, {2, 0}, {-2, 0}, 2);
    const outlinetest::Stream circle(b.Finish());
    const std::vector<Rec> records = outlinetest::RecordsOf(circle.get());
    ASSERT_EQ(records.size(), 5u);
    // Each quadratic spans 45 degrees, and its control point lies where the tangents at its ends
    // meet, at radius 2 / cos(22.5 degrees), about 2.165. For k = 1 that is at 22.5 degrees, with
    // the end at 45. The starting move is records[0], so k also indexes the records.
    const float reach = 2 * 1.0823922f;
    for (int k = 1; k <= 4; ++k) {
        const double a = (2 * k - 1) * std::numbers::pi / 8, e = k * std::numbers::pi / 4;
        const std::vector<float>& xy = records[k].xy;
        EXPECT_NEAR(xy[0], reach * std::cos(a), 1e-5);
        EXPECT_NEAR(xy[1], reach * std::sin(a), 1e-5);
        EXPECT_NEAR(xy[2], 2 * std::cos(e), 1e-5);
        EXPECT_NEAR(xy[3], 2 * std::sin(e), 1e-5);
    }
    // Compared without tolerance: a computed 2 * sin(pi) is not quite 0, so the last end has to be
    // the given point itself.
    EXPECT_EQ(records[4].xy[2], -2);  // the end is exactly E
    EXPECT_EQ(records[4].xy[3], 0);

    struct Case {
        glyphar::OutlinePoint a, da, b, db, expected;
    };
    // Each line is a point and a direction, whose length does not matter. The first row solves (t,
    // t) = (4 - s, s), so t = s = 2. Parallel lines have no single crossing, and the expected
    // point is halfway between the two given ones.
    const Case cases[] = {
        {{0, 0}, {1, 1}, {4, 0}, {-1, 1}, {2, 2}},          // general
        {{3, 0}, {0, 1}, {0, 1}, {1, 1}, {3, 4}},           // vertical first line
        {{0, 5}, {2, 0}, {1, 0}, {1, 1}, {6, 5}},           // horizontal first line
        {{0, 0}, {0, 1}, {4, 2}, {0, -3}, {2, 1}},          // both vertical: the midpoint
        {{0, 0}, {1, 0}, {4, 2}, {-3, 0}, {2, 1}},          // both horizontal
        {{0, 0}, {1, 1}, {4, 2}, {2, 2.0000001f}, {2, 1}},  // cross below 1e-7
    };
    for (const Case& c : cases) {
        const glyphar::OutlinePoint p = glyphar::IntersectLines(c.a, c.da, c.b, c.db);
        EXPECT_FLOAT_EQ(p.x, c.expected.x);
        EXPECT_FLOAT_EQ(p.y, c.expected.y);
    }
}

TEST(Stroking, NonFiniteInputGivesNull) {
    const float nan = std::nanf("");
    // The NaN comes after a usable segment, and still no allocation is expected: the input has to
    // be rejected before the first block is requested, not halfway through the output.
    const outlinetest::Stream bad = MakeOutline(0, 0, {{OUTLINE_LINE, {10, 0}}, {OUTLINE_LINE, {nan, 10}}});
    for (Export which : {Export::kBorder, Export::kLineBorderRound, Export::kEdge}) {
        EXPECT_EQ(Stroke(which, bad.get(), 1, 1), "null");
        EXPECT_EQ(Ledger::Allocs(), 0);
    }
    EXPECT_EQ(Stroke(Export::kBorder, nullptr, 1, 1), "null");
}

}  // namespace
