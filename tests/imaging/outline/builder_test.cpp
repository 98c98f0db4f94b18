/*
 * Tests the outline builder, and the exports that allocate through caller-supplied callbacks, for
 * their byte layout, growth and cleanup. A builder gets its callbacks in Init, takes points
 * through MoveTo, LineTo, QuadTo and CubicTo, and ends with Finish, which hands the block to the
 * caller, or with Release. RecordsOf reads a stream back so that tests can compare its contents.
 * The Ledger is shared static state that counts the callbacks' blocks and can make a chosen
 * allocation fail or throw.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "imaging/outline/glyphar.h"
#include "tests/imaging/outline/outline_fixture.h"

namespace {

using outlinetest::CountedAlloc;
using outlinetest::CountedFree;
using outlinetest::Ledger;
using outlinetest::Rec;
using outlinetest::RecordsOf;

// The stream keeps its total byte count in the four bytes at offset 4. memcpy reads them without
// assuming that the pointer is aligned.
uint32_t LengthOf(const void* stream) {
    uint32_t length;
    std::memcpy(&length, static_cast<const uint8_t*>(stream) + 4, 4);
    return length;
}

// Each test starts from a reset ledger and must end with no live block, so a stream returned by
// Finish has to go back through CountedFree.
class Builder : public testing::Test {
protected:
    void SetUp() override { Ledger::Reset(); }
    void TearDown() override { EXPECT_EQ(Ledger::Live(), 0); }
};

// The origin is added to each point: 100 + 2.5 = 102.5 and 50 - 3 = 47. With one point, the
// minimum and maximum of the box coincide.
TEST_F(Builder, ASinglePointOutlineIs36BytesBoxedAtThatPoint) {
    CGOutline b;
    b.Init(CountedAlloc, CountedFree);
    b.originX = 100;
    b.originY = 50;
    b.MoveTo(2.5f, -3);
    void* stream = b.Finish();
    ASSERT_NE(stream, nullptr);
    // Finish gives up the buffer, so the builder no longer owns it and the test must free the
    // stream.
    EXPECT_EQ(b.buffer, nullptr);
    EXPECT_EQ(LengthOf(stream), 36u);
    const OutlineBox box = _quickOutlinesBound(stream);
    EXPECT_EQ(box.minX, 102.5f);
    EXPECT_EQ(box.maxX, 102.5f);
    EXPECT_EQ(box.minY, 47);
    EXPECT_EQ(box.maxY, 47);
    EXPECT_EQ(RecordsOf(stream), (std::vector<Rec>{{OUTLINE_BEGIN, {102.5f, 47}}}));
    CountedFree(stream);
}

TEST_F(Builder, GrowsByOneStepOf4096OnlyWhenARecordDoesNotFit) {
    CGOutline b;
    b.Init(CountedAlloc, CountedFree);
    b.MoveTo(0, 0);
    b.LineTo(1, 0);
    for (int i = 0; i < 202; ++i) b.QuadTo(1, 1, 0, 1);
    // 24 bytes before the first point, 8 for that point, 12 for the line and 202 * 20 for the
    // quadratics make 4084. The next line's 12 bytes then fill the block exactly.
    ASSERT_EQ(b.writePos - b.buffer, 4084);
    b.LineTo(2, 2);  // 4096 exactly: still fits
    EXPECT_EQ(b.capacity, 4096);
    EXPECT_EQ(Ledger::Allocs(), 1);
    b.CubicTo(0, 0, 0, 0, 3, 3);
    // The cubic's 28 bytes no longer fit, so the builder moves to a block one step larger and
    // frees the old one, hence two allocations and one free.
    EXPECT_EQ(b.capacity, 8192);
    EXPECT_EQ(b.writePos - b.buffer, 4096 + 28);
    EXPECT_EQ(Ledger::Allocs(), 2);
    EXPECT_EQ(Ledger::Frees(), 1);
    const std::vector<Rec> records = RecordsOf(b.Terminate());
    ASSERT_EQ(records.size(), 206u);  // readable while building
    EXPECT_EQ(records.back(), (Rec{OUTLINE_CUBIC, {0, 0, 0, 0, 3, 3}}));
    b.Release();
}

TEST_F(Builder, AnEmptyBuilderFinishesAsNullAndResetRewindsInPlace) {
    CGOutline empty;
    empty.Init(CountedAlloc, CountedFree);
    EXPECT_EQ(empty.Finish(), nullptr);
    // Finishing without a point must also free the block that Init took, since the caller receives
    // null and has nothing to free.
    EXPECT_EQ(Ledger::Allocs(), Ledger::Frees());

    CGOutline b;
    b.Init(CountedAlloc, CountedFree);
    b.MoveTo(5, 5);
    b.LineTo(6, 6);
    uint8_t* const buffer = b.buffer;
    b.Reset();
    EXPECT_EQ(b.buffer, buffer);
    // Reset keeps the block and moves the write position back to just behind the 24 header bytes.
    // The stored box returns to its starting values, which the next point replaces rather than
    // extends.
    EXPECT_EQ(b.writePos - b.buffer, 24);
    const OutlineBox box = _quickOutlinesBound(b.buffer);
    EXPECT_EQ(box.minX, -1);
    EXPECT_EQ(box.maxY, 1);
    b.MoveTo(7, 8);
    void* stream = b.Finish();
    EXPECT_EQ(LengthOf(stream), 36u);
    EXPECT_EQ(RecordsOf(stream), (std::vector<Rec>{{OUTLINE_BEGIN, {7, 8}}}));
    CountedFree(stream);
}

// Failing the first allocation hits Init, and failing the second hits the growth: 400 lines of 12
// bytes need 4800, more than one step of 4096. In both cases later calls must be harmless and the
// block already held must be freed.
TEST_F(Builder, AnAllocationThatGivesNullStopsTheBuilderAndLeaksNothing) {
    for (int failing : {1, 2}) {
        SCOPED_TRACE(failing);
        Ledger::Reset();
        Ledger::FailAt(failing);
        CGOutline b;
        b.Init(CountedAlloc, CountedFree);
        b.MoveTo(0, 0);
        for (int i = 0; i < 400; ++i) b.LineTo(float(i), 1);
        EXPECT_EQ(b.Terminate(), nullptr);
        EXPECT_EQ(b.Finish(), nullptr);
        EXPECT_EQ(Ledger::Live(), 0);
    }
}

// A long polyline whose stroke needs more than one buffer.
outlinetest::Stream Zigzag(int points) {
    std::vector<Rec> records;
    // The y values alternate between 10 and 0 while x advances by 10, giving (10,10), (20,0),
    // (30,10) and so on. 400 points make 399 line records after the start.
    for (int i = 1; i < points; ++i) records.push_back({OUTLINE_LINE, {float(i * 10), float(i % 2 * 10)}});
    return outlinetest::MakeOutline(0, 0, records);
}

// Moves the failure through the first three allocations, so that it strikes with different numbers
// of buffers in hand. A null from the callback must become a null result, and an exception must
// reach the caller. Either way no block may stay live.
TEST_F(Builder, ExportsReleaseEveryBufferWhenACallbackFailsOrThrows) {
    const outlinetest::Stream zigzag = Zigzag(400);
    for (int n : {1, 2, 3}) {
        SCOPED_TRACE(n);
        Ledger::Reset();
        Ledger::FailAt(n);
        EXPECT_EQ(_border(zigzag.get(), 1, 1, CountedAlloc, CountedFree), nullptr);
        EXPECT_EQ(Ledger::Live(), 0);
        Ledger::Reset();
        Ledger::ThrowAt(n);
        EXPECT_THROW(_lineborder(zigzag.get(), 1, 1, 1, CountedAlloc, CountedFree), outlinetest::CallbackError);
        EXPECT_EQ(Ledger::Live(), 0);
        Ledger::Reset();
        Ledger::ThrowAt(n);
        EXPECT_THROW(_edge(zigzag.get(), 3, 1, CountedAlloc, CountedFree), outlinetest::CallbackError);
        EXPECT_EQ(Ledger::Live(), 0);
    }
    // These two calls are hit at their first allocation, so there is no earlier block to release
    // and the exception just has to come through.
    Ledger::Reset();
    Ledger::ThrowAt(1);
    EXPECT_THROW(_query_text_outline(nullptr, 'O', CountedAlloc, CountedFree), outlinetest::CallbackError);
    Ledger::Reset();
    Ledger::ThrowAt(1);
    EXPECT_THROW(_DuplateOutline(zigzag.get(), CountedAlloc), outlinetest::CallbackError);
}

}  // namespace
