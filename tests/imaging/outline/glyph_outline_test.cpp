/*
 * Tests the way from a font glyph to an outline stream. WriteGlyphReply turns a FreeType outline
 * into a byte reply of polygons and curves, ParseGlyphReply feeds that reply into a CGOutline, and
 * Finish yields the stream that RecordsOf reads back. The first tests use replies and outlines
 * made by hand, so each conversion rule shows in small numbers. The later ones load DejaVu Sans
 * through the exports and compare with FreeType's own boxes. Replies have y pointing up and
 * streams have it pointing down, so expected y values change sign.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BBOX_H
#include FT_OUTLINE_H

#include "imaging/outline/glyph_reply_parser.h"
#include "imaging/outline/glyph_reply_writer.h"
#include "imaging/outline/glyphar.h"
#include "tests/imaging/outline/outline_fixture.h"

namespace {

using outlinetest::CountedAlloc;
using outlinetest::CountedFree;
using outlinetest::Ledger;
using outlinetest::kDejaVuSans;
using outlinetest::Rec;
using outlinetest::RecordsOf;

// A native reply written by hand: polygons of curve records, 16.16 points.
class Reply {
public:
    // xy is a flat list of x, y pairs, so the point count written to the reply is half its length.
    struct Curve {
        uint16_t type;
        std::vector<float> xy;
    };
    // Appends one polygon: 16 bytes of size, type and start point, then for each curve a 2-byte
    // type, a 2-byte point count and 8 bytes per point. It returns the object so that polygons can
    // be chained. extraBytes makes the stated size larger than what is there, for the case of a
    // polygon that runs past the reply.
    Reply& Polygon(float x, float y, const std::vector<Curve>& curves, uint32_t extraBytes = 0) {
        const size_t start = bytes_.size();
        U32(0);
        U32(24);
        Fixed(x);
        Fixed(y);
        for (const Curve& c : curves) {
            U16(c.type);
            U16(static_cast<uint16_t>(c.xy.size() / 2));
            for (float v : c.xy) Fixed(v);
        }
        // The size is known only after the curves are written, so it is patched over the zero put
        // down at the start. It counts the 16 leading bytes too: one line to one point gives 16 +
        // 4 + 8 = 28.
        const uint32_t size = static_cast<uint32_t>(bytes_.size() - start) + extraBytes;
        std::memcpy(bytes_.data() + start, &size, 4);
        return *this;
    }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    void U16(uint16_t v) { Append(&v, 2); }
    void U32(uint32_t v) { Append(&v, 4); }
    // 16.16 stores the value times 65536, so 0.5 becomes 32768 and -0.25 becomes -16384.
    void Fixed(float v) {
        const int32_t fixed = static_cast<int32_t>(std::lround(v * 65536));
        Append(&fixed, 4);
    }
    void Append(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        bytes_.insert(bytes_.end(), b, b + n);
    }
    std::vector<uint8_t> bytes_;
};

// Parses a reply with a new builder and returns the records. The origin must be set before the
// parse, because it is applied as points are added. Finish passes the block to the Stream, which
// frees it on return.
std::vector<Rec> Parse(const std::vector<uint8_t>& reply, float originX = 0, float originY = 0) {
    CGOutline b;
    b.Init(outlinetest::MallocBlock, outlinetest::FreeBlock);
    b.originX = originX;
    b.originY = originY;
    glyphar::ParseGlyphReply(reply, b);
    const outlinetest::Stream stream(b.Finish());
    return RecordsOf(stream.get());
}

// In a quadratic spline the points before the last are controls, and the curve passes through the
// midpoint of two neighbouring controls. Controls (2,2) and (4,0) thus meet at (3,1), which is
// (3,-1) after the flip. The first polygon opens with a begin record and later ones with a move. A
// polygon whose size overruns the reply is dropped whole, while those before it stay.
TEST(GlyphReply, CurveRecordsBecomeOutlineRecords) {
    struct Case {
        const char* name;
        Reply reply;
        std::vector<Rec> expected;
    };
    const Case cases[] = {
        {"a quadratic spline of three points",
         Reply().Polygon(0, 0, {{2, {2, 2, 4, 0, 6, 2}}}),
         {{OUTLINE_BEGIN, {0, 0}}, {OUTLINE_QUAD, {2, -2, 3, -1}}, {OUTLINE_QUAD, {4, 0, 6, -2}}}},
        {"a square has no closing record",
         Reply().Polygon(0, 0, {{1, {10, 0, 10, 10, 0, 10}}}),
         {{OUTLINE_BEGIN, {0, 0}}, {OUTLINE_LINE, {10, 0}}, {OUTLINE_LINE, {10, -10}}, {OUTLINE_LINE, {0, -10}}}},
        {"unknown types are stepped over, type 3 gives one cubic per three points",
         Reply().Polygon(1, 1, {{7, {5, 5}}, {3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}}, {1, {0, 1}}}),
         {{OUTLINE_BEGIN, {1, -1}},
          {OUTLINE_CUBIC, {1, -2, 3, -4, 5, -6}},
          {OUTLINE_CUBIC, {7, -8, 9, -10, 11, -12}},
          {OUTLINE_LINE, {0, -1}}}},
        {"each polygon is a contour; a spline below two points adds nothing",
         Reply().Polygon(0, 0, {{1, {1, 0}}}).Polygon(5, 5, {{2, {6, 6}}, {1, {0.5f, -0.25f}}}),
         {{OUTLINE_BEGIN, {0, 0}}, {OUTLINE_LINE, {1, 0}}, {OUTLINE_MOVE, {5, -5}}, {OUTLINE_LINE, {0.5f, 0.25f}}}},
        {"a polygon's byte count past the reply ends the parse",
         Reply().Polygon(0, 0, {{1, {1, 0}}}).Polygon(5, 5, {{1, {6, 6}}}, 4),
         {{OUTLINE_BEGIN, {0, 0}}, {OUTLINE_LINE, {1, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Parse(c.reply.Bytes()), c.expected);
    }
    // The curve's own count claims more points than its polygon holds.
    std::vector<uint8_t> overlong = Reply().Polygon(0, 0, {{1, {1, 0, 2, 0}}}).Bytes();
    // The curve follows the 16 bytes of polygon header, and its count follows the 2-byte type.
    // Overwriting the low byte turns 2 points into 200, and the whole curve must be dropped,
    // leaving just the start point.
    overlong[16 + 2] = 200;
    EXPECT_EQ(Parse(overlong), (std::vector<Rec>{{OUTLINE_BEGIN, {0, 0}}}));
    // Every cut of a reply parses within its bytes (clean under the sanitizers).
    const std::vector<uint8_t> whole =
        Reply().Polygon(0, 0, {{2, {2, 2, 4, 0, 6, 2}}}).Polygon(1, 1, {{1, {2, 2}}}).Bytes();
    // Starts at an empty reply and ends one byte short of the whole. Each cut is copied into its
    // own vector so that a read past its end leaves the allocation, where a sanitizer can see it.
    // The records do not matter here.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        const std::vector<uint8_t> part(whole.begin(), whole.begin() + cut);
        Parse(part);
    }
}

// The origin is added after the y flip: a control point at y = 2 becomes -2 and then 48. Even
// positions in xy are x and odd ones y. Exact comparison works because these small numbers add in
// float without rounding.
TEST(GlyphReply, TheOriginShiftsEveryPointControlPointsIncluded) {
    const Reply reply = Reply().Polygon(0, 0, {{2, {2, 2, 4, 0, 6, 2}}, {3, {1, 1, 2, 2, 3, 3}}});
    const std::vector<Rec> plain = Parse(reply.Bytes());
    std::vector<Rec> shifted = Parse(reply.Bytes(), 100, 50);
    ASSERT_EQ(shifted.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        ASSERT_EQ(shifted[i].xy.size(), plain[i].xy.size());
        for (size_t k = 0; k < plain[i].xy.size(); ++k) {
            EXPECT_EQ(shifted[i].xy[k], plain[i].xy[k] + (k % 2 == 0 ? 100 : 50));
        }
    }
}

// FreeType outlines in 26.6 (64 = 1 pixel), y up, through the writer and
// back through the parser.
TEST(GlyphReply, TheWriterKeepsFreeTypeCurvesAndImpliedStartPoints) {
    // The tags tell how each point is used: on the curve, control of a quadratic, or control of a
    // cubic. Cubic controls come in pairs, whereas two quadratic controls in a row imply a curve
    // point halfway between them.
    constexpr char on = FT_CURVE_TAG_ON, conic = FT_CURVE_TAG_CONIC, cubic = FT_CURVE_TAG_CUBIC;
    FT_Vector points[] = {// Starts and ends off the curve: the start is their midpoint.
                          {64, 64},
                          {128, 0},
                          {256, 0},
                          {320, 64},
                          {384, 128},
                          {448, 64},
                          {512, 0},
                          {576, 64},
                          {640, 0},
                          {0, 128},
                          // On the curve throughout: the straight closing segment stays implicit.
                          {0, 0},
                          {640, 0},
                          {640, 640},
                          // Starts off the curve, ends on it: the start is the last point.
                          {64, 0},
                          {128, 64},
                          {0, 64}};
    char tags[] = {conic, on, on, conic, conic, on, cubic, cubic, on, conic, on, on, on, conic, on, on};
    // Each entry is the index of a contour's last point, so the contours are points 0 to 9, 10 to
    // 12 and 13 to 15.
    short contours[] = {9, 12, 15};
    FT_Outline outline{};
    outline.n_points = 16;
    outline.n_contours = 3;
    outline.points = points;
    outline.tags = tags;
    outline.contours = contours;
    // The first contour starts between its last point (0,128) and its first (64,64), at (32,96),
    // which is (0.5, -1.5) in pixels with y flipped. Its controls (320,64) and (384,128) likewise
    // imply (5.5, -1.5). The third contour starts at its last point (0,64), and its straight way
    // back there gets no record.
    const std::vector<Rec> expected = {
        {OUTLINE_BEGIN, {0.5f, -1.5f}},
        {OUTLINE_QUAD, {1, -1, 2, 0}},
        {OUTLINE_LINE, {4, 0}},
        {OUTLINE_QUAD, {5, -1, 5.5f, -1.5f}},
        {OUTLINE_QUAD, {6, -2, 7, -1}},
        {OUTLINE_CUBIC, {8, 0, 9, -1, 10, 0}},
        {OUTLINE_QUAD, {0, -2, 0.5f, -1.5f}},
        {OUTLINE_MOVE, {0, 0}},
        {OUTLINE_LINE, {10, 0}},
        {OUTLINE_LINE, {10, -10}},
        {OUTLINE_MOVE, {0, -1}},
        {OUTLINE_QUAD, {1, 0, 2, -1}},
    };
    EXPECT_EQ(Parse(glyphar::WriteGlyphReply(outline)), expected);
    // A coordinate beyond 16.16 gives no reply at all.
    points[2].x = 1 << 26;
    // 1 << 26 in 26.6 is 1048576 pixels, while 16.16 ends just below 32768. The outline refers to
    // the points array, so the changed coordinate is seen without setting it again.
    EXPECT_TRUE(glyphar::WriteGlyphReply(outline).empty());
}

// The same glyph loaded by FreeType itself, unhinted.
class FreeTypeGlyph {
public:
    // A width of 0 tells FreeType to use the height for both directions.
    FreeTypeGlyph(int pixels) {
        FT_Init_FreeType(&library_);
        FT_New_Face(library_, kDejaVuSans, 0, &face_);
        FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixels));
    }
    // FT_Done_FreeType also destroys the faces opened from the library, so face_ needs no call of
    // its own.
    ~FreeTypeGlyph() { FT_Done_FreeType(library_); }
    // The outline belongs to the face's single glyph slot, so the next Load overwrites it and the
    // reference must be used before then. Hinting would move the points, and an embedded bitmap
    // would come without an outline.
    FT_Outline& Load(uint32_t character) {
        FT_Load_Char(face_, character, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
        return face_->glyph->outline;
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

// Lets a unique_ptr close the font, so that a failed ASSERT, which returns early, does not leak
// it.
struct FontDeleter {
    void operator()(GlyphFont* font) const { _glyph_font_close(font); }
};
using Font = std::unique_ptr<GlyphFont, FontDeleter>;

// Checks three boxes per glyph. _OutlinesBound includes control points and must equal FreeType's
// control box exactly, the box stored in the stream must equal that one, and the sampled box is
// held close to the exact one.
TEST(GlyphOutline, BoundsMatchFreeTypesBoxesAcrossCharactersAndSizes) {
    for (int pixels : {16, 64}) {
        const Font font(_glyph_font_open(kDejaVuSans, pixels));
        ASSERT_NE(font, nullptr);
        FreeTypeGlyph reference(pixels);
        for (uint32_t character : {U'A', U'g', U'O', U'S', U'@', U'&', U'%', U'\u00e9', U'\u03a9', U'\u0416'}) {
            SCOPED_TRACE(testing::Message() << pixels << " px, U+" << std::hex << character);
            const outlinetest::Stream stream(
                _query_text_outline(font.get(), character, outlinetest::MallocBlock, outlinetest::FreeBlock));
            ASSERT_NE(stream, nullptr);
            FT_BBox cbox, bbox;
            FT_Outline_Get_CBox(&reference.Load(character), &cbox);
            FT_Outline_Get_BBox(&reference.Load(character), &bbox);
            const OutlineBox control = _OutlinesBound(stream.get());
            EXPECT_EQ(control.minX, cbox.xMin / 64.0f);
            EXPECT_EQ(control.maxX, cbox.xMax / 64.0f);
            // With y flipped, the top of FreeType's box becomes the minimum, so yMax and yMin
            // change places as well as sign.
            EXPECT_EQ(control.minY, -cbox.yMax / 64.0f);
            EXPECT_EQ(control.maxY, -cbox.yMin / 64.0f);
            const OutlineBox stored = _quickOutlinesBound(stream.get());
            // Comparing the bytes is stricter than comparing the floats, since 0 and -0 would
            // count as different.
            EXPECT_EQ(std::memcmp(&stored, &control, sizeof stored), 0);
            // Sampling at 1/16 steps stays inside the exact box and misses it
            // by a fraction of a pixel at most.
            const OutlineBox detail = _detailOutlinesBound(stream.get());
            // slack absorbs float rounding where the sampled box may touch the exact one. miss is
            // how far sampling may fall short of a curve's extreme, and it grows with the glyph:
            // 0.0625 pixel at 16 pixels and 0.25 at 64.
            const float slack = 1e-3f, miss = pixels / 256.0f;
            EXPECT_GE(detail.minX, bbox.xMin / 64.0f - slack);
            EXPECT_LE(detail.maxX, bbox.xMax / 64.0f + slack);
            EXPECT_GE(detail.minY, -bbox.yMax / 64.0f - slack);
            EXPECT_LE(detail.maxY, -bbox.yMin / 64.0f + slack);
            // The other side of the tolerance: without these four checks a box far too small would
            // pass.
            EXPECT_LE(detail.minX, bbox.xMin / 64.0f + miss);
            EXPECT_GE(detail.maxX, bbox.xMax / 64.0f - miss);
            EXPECT_LE(detail.minY, -bbox.yMax / 64.0f + miss);
            EXPECT_GE(detail.maxY, -bbox.yMin / 64.0f - miss);
        }
    }
}

// A stream marks its first contour with a begin record and later ones with a move, so both have to
// be counted.
int Contours(const std::vector<Rec>& records) {
    int contours = 0;
    for (const Rec& r : records) contours += r.tag == OUTLINE_BEGIN || r.tag == OUTLINE_MOVE;
    return contours;
}

TEST(GlyphOutline, CharactersWithoutContoursGiveNullAndLeaveNoBlock) {
    Ledger::Reset();
    EXPECT_EQ(_query_text_outline(nullptr, ' ', CountedAlloc, CountedFree), nullptr);
    EXPECT_EQ(Ledger::Live(), 0);
    // The space still costs the one block taken by the builder, and the live count of 0 shows that
    // it was freed before null came back.
    EXPECT_EQ(Ledger::Allocs(), 1);

    void* o = _query_text_outline(nullptr, 'O', CountedAlloc, CountedFree);
    ASSERT_NE(o, nullptr);
    // An O has an outer and an inner contour.
    EXPECT_EQ(Contours(RecordsOf(o)), 2);
    // The default font is DejaVu Sans at 16 pixels per em.
    const Font font16(_glyph_font_open(kDejaVuSans, 16));
    const outlinetest::Stream same(
        _query_text_outline(font16.get(), 'O', outlinetest::MallocBlock, outlinetest::FreeBlock));
    EXPECT_EQ(RecordsOf(same.get()), RecordsOf(o));
    CountedFree(o);
    EXPECT_EQ(Ledger::Live(), 0);
}

TEST(GlyphOutline, AppendingHonoursTheBuilderAndTheFont) {
    const Font font(_glyph_font_open(kDejaVuSans, 32));
    // Appends one glyph to a builder of its own at the given origin and returns the records. The
    // export writes into the caller's builder, so finishing and freeing stay with the caller.
    auto appended = [&](GlyphFont* f, float x, float y) {
        CGOutline b;
        b.Init(outlinetest::MallocBlock, outlinetest::FreeBlock);
        b.originX = x;
        b.originY = y;
        xCGOutline_Font(f, 'g', &b);
        const outlinetest::Stream stream(b.Finish());
        return RecordsOf(stream.get());
    };
    const std::vector<Rec> plain = appended(font.get(), 0, 0);
    std::vector<Rec> moved = appended(font.get(), 100, 50);
    ASSERT_FALSE(plain.empty());
    ASSERT_EQ(moved.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        for (size_t k = 0; k < plain[i].xy.size(); ++k) {
            EXPECT_EQ(moved[i].xy[k], plain[i].xy[k] + (k % 2 == 0 ? 100 : 50));
        }
    }
    // A null font appends nothing here, unlike _query_text_outline, where null selects the default
    // font.
    EXPECT_TRUE(appended(nullptr, 0, 0).empty());
    // A null builder has no result to check; the call just has to return.
    xCGOutline_Font(font.get(), 'g', nullptr);
    // A builder whose first block never came appends nothing and allocates nothing.
    Ledger::Reset();
    // The failure strikes the allocation in Init. The count must still be 1 after the append,
    // which shows that the export did not try to get a block again.
    Ledger::FailAt(1);
    CGOutline empty;
    empty.Init(CountedAlloc, CountedFree);
    xCGOutline_Font(font.get(), 'g', &empty);
    EXPECT_EQ(empty.Finish(), nullptr);
    EXPECT_EQ(Ledger::Allocs(), 1);

    // Opening must give null for a missing file, a file that is not a font, a size of 0, a size of
    // 4097 and a null path.
    EXPECT_EQ(_glyph_font_open("/nonexistent/font.ttf", 16), nullptr);
    EXPECT_EQ(_glyph_font_open(CORVANE_SOURCE_DIR "/README.md", 16), nullptr);  // not a font
    EXPECT_EQ(_glyph_font_open(kDejaVuSans, 0), nullptr);
    EXPECT_EQ(_glyph_font_open(kDejaVuSans, 4097), nullptr);
    EXPECT_EQ(_glyph_font_open(nullptr, 16), nullptr);
    // Closing null must do nothing, so a caller can pass on the result of a failed open.
    _glyph_font_close(nullptr);
}

}  // namespace
