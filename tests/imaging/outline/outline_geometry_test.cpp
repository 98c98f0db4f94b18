/*
 * Checks the operations that transform, move, bound and duplicate outline streams. A mixed stream
 * with line, quadratic, cubic and move records feeds most tests, and results are read back as
 * record rows or boxes. The later tests also reach into the raw bytes, where the total length is
 * stored at offset 4, to show that copying and walking depend on that length.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "imaging/outline/glyphar.h"
#include "tests/imaging/outline/outline_fixture.h"

namespace {

using outlinetest::MakeOutline;
using outlinetest::Rec;
using outlinetest::RecordsOf;

// Compares without tolerance, so callers choose coordinates whose results a float holds exactly.
void ExpectBox(const OutlineBox& box, float minX, float minY, float maxX, float maxY) {
    EXPECT_EQ(box.minX, minX);
    EXPECT_EQ(box.minY, minY);
    EXPECT_EQ(box.maxX, maxX);
    EXPECT_EQ(box.maxY, maxY);
}

// A contour with every kind of record and a second contour.
outlinetest::Stream Mixed() {
    return MakeOutline(1, 2,
                       {{OUTLINE_LINE, {4, 2}},
                        {OUTLINE_QUAD, {6, 8, 4, 9}},
                        {OUTLINE_CUBIC, {3, 11, -2, 7, 1, 5}},
                        {OUTLINE_MOVE, {20, -3}},
                        {OUTLINE_LINE, {21, -3}}});
}

TEST(OutlineGeometry, TransformAndMoveRewriteEveryPointAndTheBox) {
    const outlinetest::Stream swapped = Mixed();
    const std::vector<Rec> before = RecordsOf(swapped.get());
    // Control points count here: -2 and 11 come from the cubic's two control points, not from its
    // ends.
    ExpectBox(_quickOutlinesBound(swapped.get()), -2, -3, 21, 11);
    // Exchanges x and y, so the expected box below is the first one with its axes swapped.
    const OutlineMatrix swap{0, 1, 1, 0, 0, 0};
    _OutlinesTrans(&swap, swapped.get());
    ExpectBox(_quickOutlinesBound(swapped.get()), -3, -2, 11, 21);
    const std::vector<Rec> after = RecordsOf(swapped.get());
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        for (size_t k = 0; k < after[i].xy.size(); k += 2) {
            EXPECT_EQ(after[i].xy[k], before[i].xy[k + 1]);
            EXPECT_EQ(after[i].xy[k + 1], before[i].xy[k]);
        }
    }

    const outlinetest::Stream moved = Mixed();
    _OutlinesMove(moved.get(), 3, 4);
    ExpectBox(_quickOutlinesBound(moved.get()), 1, 1, 24, 15);
    ExpectBox(_OutlinesBound(moved.get()), 1, 1, 24, 15);
    // Row 0 is the start point, so row 2 is the second table record: (6, 8, 4, 9) shifted by (3,
    // 4).
    EXPECT_EQ(RecordsOf(moved.get())[2], (Rec{OUTLINE_QUAD, {9, 12, 7, 13}}));
}

TEST(OutlineGeometry, TheFourBounds) {
    const OutlineMatrix scale{2, 0, 0, 3, 10, 0};
    // The box of the square from -1 to 1 after the matrix: x is 10 ± 2 and y is 0 ± 3.
    ExpectBox(_OutlinesBoundStandard(&scale), 8, -3, 12, 3);

    const outlinetest::Stream arch = MakeOutline(0, 0, {{OUTLINE_QUAD, {10, 10, 20, 0}}});
    ExpectBox(_OutlinesBound(arch.get()), 0, 0, 20, 10);
    // The control point is at height 10, but the curve peaks at t = 0.5 with 2 × 0.25 × 10 = 5.
    ExpectBox(_detailOutlinesBound(arch.get()), 0, 0, 20, 5);
    // A cubic's samples: its control points stay out.
    const outlinetest::Stream bump = MakeOutline(0, 0, {{OUTLINE_CUBIC, {0, 8, 16, 8, 16, 0}}});
    // At t = 0.5 both controls weigh 3/8, so the height is 2 × 3/8 × 8 = 6.
    ExpectBox(_detailOutlinesBound(bump.get()), 0, 0, 16, 6);

    // A stream without its first point, or no stream, bounds to zeros.
    ExpectBox(_OutlinesBound(nullptr), 0, 0, 0, 0);
    ExpectBox(_detailOutlinesBound(nullptr), 0, 0, 0, 0);
    ExpectBox(_quickOutlinesBound(nullptr), 0, 0, 0, 0);
    ExpectBox(_OutlinesBoundStandard(nullptr), 0, 0, 0, 0);
}

TEST(OutlineGeometry, DuplicatesCopyExactlyTheStoredLength) {
    const outlinetest::Stream source = Mixed();
    uint32_t length;
    std::memcpy(&length, static_cast<uint8_t*>(source.get()) + 4, 4);
    // 32 bytes precede the first record; a record takes 4 bytes of tag plus 8 per point, and the
    // end tag takes 4, which makes 120.
    EXPECT_EQ(length, 32u + 12 + 20 + 28 + 12 + 12 + 4);
    outlinetest::Ledger::Reset();
    void* copy = _DuplateOutline(source.get(), outlinetest::CountedAlloc);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::memcmp(copy, source.get(), length), 0);
    outlinetest::CountedFree(copy);

    // A stream still being built has length 0 and cannot be copied.
    CGOutline building;
    building.Init(outlinetest::MallocBlock, outlinetest::FreeBlock);
    building.MoveTo(1, 1);
    EXPECT_EQ(_DuplateOutline(building.Terminate(), outlinetest::CountedAlloc), nullptr);
    building.Release();
    // Still the one allocation from the successful copy: the refused one returned before calling
    // the allocator.
    EXPECT_EQ(outlinetest::Ledger::Allocs(), 1);
    EXPECT_EQ(_DuplateOutline(nullptr, outlinetest::CountedAlloc), nullptr);
}

TEST(OutlineGeometry, ReadersStopAtTheStoredLength) {
    // The end tag overwritten by a record tag: only the length stops a walk.
    // The copy is exactly as long as the stream, so a read past it would be
    // caught by the sanitizers.
    const outlinetest::Stream source = Mixed();
    uint32_t length;
    std::memcpy(&length, static_cast<uint8_t*>(source.get()) + 4, 4);
    std::vector<uint8_t> exact(static_cast<uint8_t*>(source.get()), static_cast<uint8_t*>(source.get()) + length);
    const uint32_t line = OUTLINE_LINE;
    std::memcpy(exact.data() + length - 4, &line, 4);
    // The start point plus five records; the forged tag in the last four bytes must not produce a
    // seventh row.
    EXPECT_EQ(RecordsOf(exact.data()).size(), 6u);
    ExpectBox(_OutlinesBound(exact.data()), -2, -3, 21, 11);
    _OutlinesMove(exact.data(), 1, 1);
    const OutlineMatrix identity{1, 0, 0, 1, 0, 0};
    _OutlinesTrans(&identity, exact.data());
    const OutlineBox sampled = _detailOutlinesBound(source.get());
    // Only the altered copy was moved, by (1, 1), and the identity transform changes nothing, so
    // its box is the source's shifted by 1.
    ExpectBox(_detailOutlinesBound(exact.data()), sampled.minX + 1, sampled.minY + 1, sampled.maxX + 1,
              sampled.maxY + 1);
    // A length too short for the first point: nothing is read or written.
    const uint32_t shortLength = 28;
    // 28 is four bytes less than the 32 that precede the first record.
    std::memcpy(exact.data() + 4, &shortLength, 4);
    const std::vector<uint8_t> before = exact;
    _OutlinesMove(exact.data(), 5, 5);
    _OutlinesTrans(&identity, exact.data());
    EXPECT_EQ(exact, before);
    ExpectBox(_OutlinesBound(exact.data()), 0, 0, 0, 0);
}

}  // namespace
