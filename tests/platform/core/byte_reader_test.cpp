/*
 * Drives a cursor over a byte buffer through single loads, spans, copies, seeks and skips. A load
 * that fits stores its value and moves the position by its width; one that does not returns false
 * and changes neither the output nor the position. Several calls share one reader in a test, so an
 * expectation depends on the position the earlier calls left. The buffers are laid out by hand,
 * and the counts of bytes left are part of what is checked.
 */
#include "platform/core/byte_reader.h"

#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

using core::ByteReader;

TEST(ByteReaderTest, LoadsLittleEndianValuesInOrder) {
    const std::vector<uint8_t> bytes = {0x01,                                            // u8
                                        0x34, 0x12,                                      // u16
                                        0x78, 0x56, 0x34, 0x12,                          // u32
                                        0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01,  // u64
                                        0xFE, 0xFF, 0xFF, 0xFF,                          // i32 -2
                                        0, 0, 0, 0, 0, 0, 0xF8, 0x3F};                   // f64 1.5
    ByteReader reader(bytes.data(), bytes.size());
    uint8_t u8 = 0;
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    uint64_t u64 = 0;
    int32_t i32 = 0;
    double f64 = 0;
    // The chain stops at the first failure, and its order must match the layout above, since a
    // load starts where the previous one ended. The widths 1+2+4+8+4+8 use up all 27 bytes, so
    // nothing remains afterwards.
    ASSERT_TRUE(reader.ReadU8(u8) && reader.ReadU16(u16) && reader.ReadU32(u32) && reader.ReadU64(u64) &&
                reader.ReadI32(i32) && reader.ReadF64(f64));
    EXPECT_EQ(u8, 0x01);
    EXPECT_EQ(u16, 0x1234);
    EXPECT_EQ(u32, 0x12345678u);
    EXPECT_EQ(u64, 0x0123456789ABCDEFull);
    EXPECT_EQ(i32, -2);
    EXPECT_EQ(f64, 1.5);
    EXPECT_EQ(reader.Remaining(), 0u);
    EXPECT_FALSE(reader.ReadU8(u8));
}

TEST(ByteReaderTest, LoadsBigEndianValues) {
    // The two loads take 2+4 of the 7 bytes. The one left over is too short for either width, so
    // the repeated loads must fail and keep the old values.
    const std::vector<uint8_t> bytes = {0x12, 0x34, 0x12, 0x34, 0x56, 0x78, 0xAB};
    ByteReader reader(bytes.data(), bytes.size());
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    ASSERT_TRUE(reader.ReadU16BE(u16) && reader.ReadU32BE(u32));
    EXPECT_EQ(u16, 0x1234);
    EXPECT_EQ(u32, 0x12345678u);
    EXPECT_FALSE(reader.ReadU16BE(u16));
    EXPECT_FALSE(reader.ReadU32BE(u32));
    EXPECT_EQ(u16, 0x1234);
    EXPECT_EQ(u32, 0x12345678u);
    EXPECT_EQ(reader.Remaining(), 1u);
}

// Every load of a width that does not fit fails without moving or writing,
// on a heap buffer of exactly the given size so that an overrun would show
// under the sanitizers.
TEST(ByteReaderTest, ShortInputFailsWithoutMovingOrWriting) {
    for (size_t size = 0; size < 8; ++size) {
        SCOPED_TRACE(size);
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[size]);
        memset(bytes.get(), 0xAB, size);
        ByteReader reader(bytes.get(), size);
        uint64_t u64 = 7;
        uint32_t u32 = 7;
        uint16_t u16 = 7;
        double f64 = 7;
        EXPECT_FALSE(reader.ReadU64(u64));
        EXPECT_FALSE(reader.ReadF64(f64));
        EXPECT_EQ(u64, 7u);
        EXPECT_EQ(f64, 7.0);
        // The failed 8-byte loads left the position at 0, so this fits from size 4 on.
        EXPECT_EQ(reader.ReadU32(u32), size >= 4);
        EXPECT_EQ(u32, size >= 4 ? 0xABABABABu : 7u);
        EXPECT_EQ(reader.Position(), size >= 4 ? 4u : 0u);
        // Size 5 leaves one byte after the 4-byte load, so this load fails; size 3 still has all
        // three bytes, so it succeeds.
        const bool u16Fits = reader.Remaining() >= 2;
        EXPECT_EQ(reader.ReadU16(u16), u16Fits);
    }
}

TEST(ByteReaderTest, SeekSkipAndSpansStayInside) {
    const uint8_t bytes[] = {10, 11, 12, 13, 14};
    ByteReader reader(bytes, sizeof bytes);
    // The position just past the last byte is valid; one further is refused and the position stays
    // at 5.
    EXPECT_TRUE(reader.Seek(5));
    EXPECT_FALSE(reader.Seek(6));
    EXPECT_EQ(reader.Position(), 5u);
    ASSERT_TRUE(reader.Seek(1));
    EXPECT_FALSE(reader.Skip(5));
    EXPECT_TRUE(reader.Skip(1));

    std::span<const uint8_t> view;
    // From position 2 three bytes remain. The span points into the caller's array rather than at a
    // copy.
    EXPECT_FALSE(reader.ReadSpan(4, view));
    ASSERT_TRUE(reader.ReadSpan(3, view));
    EXPECT_EQ(view.data(), bytes + 2);
    EXPECT_EQ(view.size(), 3u);

    uint8_t copy[2] = {1, 2};
    // At the end a read of zero bytes still succeeds, while one byte fails without touching the
    // target.
    EXPECT_TRUE(reader.ReadBytes(copy, 0));
    EXPECT_FALSE(reader.ReadBytes(copy, 1));
    EXPECT_EQ(copy[0], 1);

    // A huge count must not wrap around the bounds check.
    ASSERT_TRUE(reader.Seek(1));
    // 1 + SIZE_MAX wraps to 0, which a check of position plus count against the size would accept.
    EXPECT_FALSE(reader.Skip(SIZE_MAX));
    EXPECT_FALSE(reader.ReadSpan(SIZE_MAX, view));
    EXPECT_EQ(reader.Position(), 1u);
}

TEST(ByteReaderTest, NullDataReadsAsEmpty) {
    // A null pointer makes the reader empty whatever size is passed with it.
    ByteReader reader(nullptr, 100);
    uint8_t value = 0;
    EXPECT_EQ(reader.Size(), 0u);
    EXPECT_FALSE(reader.ReadU8(value));
    EXPECT_TRUE(reader.Skip(0));
}

}  // namespace
