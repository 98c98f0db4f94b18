// The growable byte buffer: growth up to its maximum, cuts and searches at
// the edges of the held bytes, typed peeks, and the refused requests.
#include "foundation/xlib/x_ring_buffer.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Builds the string from pointer and length, so zero bytes inside the buffer are kept and compared
// like the others.
std::string Held(const xRingBuffer& buffer) {
    return std::string(reinterpret_cast<const char*>(buffer.GetData()),
                       static_cast<size_t>(buffer.GetLength()));
}

// A small buffer that had to grow to hold `text`.
void Fill(xRingBuffer& buffer, const std::string& text) {
    // ASSERT_TRUE in a helper returns from the helper alone; the calling test goes on and fails
    // later on its own checks.
    ASSERT_TRUE(buffer.Append(text.data(), static_cast<int32_t>(text.size())));
}

// 3000 + 2000 = 5000 bytes do not fit in 4096, yet the second append succeeds: the 3000 old bytes
// are given up and only the new 2000 remain. A single append that fits the maximum by itself is
// therefore not refused for what is already held.
TEST(xRingBuffer, PassingTheMaximumDropsWhatWasHeld) {
    xRingBuffer buffer(1024, 4096);
    EXPECT_EQ(buffer.GetCapacity(), 1024);
    const std::vector<uint8_t> first(3000, 'a');
    std::vector<uint8_t> second(2000);
    // A counting pattern, repeating after 256 bytes, tells the new bytes from the old run of 'a'
    // and shows a copy that starts at the wrong place.
    for (size_t i = 0; i < second.size(); ++i) second[i] = static_cast<uint8_t>(i);
    ASSERT_TRUE(buffer.Append(first.data(), 3000));
    ASSERT_TRUE(buffer.Append(second.data(), 2000));
    ASSERT_EQ(buffer.GetLength(), 2000);
    EXPECT_EQ(buffer.GetCapacity(), 4096);
    EXPECT_EQ(memcmp(buffer.GetData(), second.data(), 2000), 0);
}

TEST(xRingBuffer, ARequestAboveTheMaximumOrNegativeChangesNothing) {
    xRingBuffer buffer(4, 16);
    Fill(buffer, "keep");
    const std::vector<uint8_t> big(17, 'x');
    EXPECT_FALSE(buffer.Append(big.data(), 17));
    EXPECT_FALSE(buffer.Append(big.data(), -1));
    // 17 is one above the maximum of 16. A zero request also gets null, so a caller cannot use it
    // to ask for the current end.
    EXPECT_EQ(buffer.GetWritePointer(17), nullptr);
    EXPECT_EQ(buffer.GetWritePointer(0), nullptr);
    EXPECT_EQ(Held(buffer), "keep");
    // A null source with a positive length counts as success but adds nothing, unlike the negative
    // length above, which is refused.
    EXPECT_TRUE(buffer.Append(nullptr, 5));
    EXPECT_EQ(Held(buffer), "keep");
}

TEST(xRingBuffer, BytesWrittenThroughTheWritePointerCountOnceCommitted) {
    xRingBuffer buffer(4, 4096);
        Fill(buffer, "ab");
    uint8_t* at = buffer.GetWritePointer(3);
    ASSERT_NE(at, nullptr);
    memcpy(at, "cde", 3);
    // Asking for the write pointer makes room without moving the length, so the three copied bytes
    // stay invisible until they are committed.
    EXPECT_EQ(Held(buffer), "ab");
    EXPECT_TRUE(buffer.CommitWrite(3));
    EXPECT_EQ(Held(buffer), "abcde");
    // Five bytes are held, so committing a whole capacity more would run past the end by five; the
    // length must stay at 5.
    EXPECT_FALSE(buffer.CommitWrite(buffer.GetCapacity()));
    EXPECT_FALSE(buffer.CommitWrite(-1));
    EXPECT_EQ(Held(buffer), "abcde");
}

TEST(xRingBuffer, RemoveCutsAtTheEdges) {
    // A count past the end is cut to what is there, so {0, 100} empties the buffer. An offset at
    // or past the length of 6 succeeds and removes nothing, while a negative offset or count is
    // refused.
    const struct {
        int32_t offset;
        int32_t count;
        bool result;
        std::string left;
    } cases[] = {
        {0, 6, true, ""},        {0, 100, true, ""},      {2, 4, true, "ab"},
        {1, 2, true, "adef"},    {6, 1, true, "abcdef"},  {9, 1, true, "abcdef"},
        {-1, 2, false, "abcdef"}, {1, -2, false, "abcdef"}, {3, 0, true, "abcdef"},
    };
    for (const auto& c : cases) {
        xRingBuffer buffer(4, 4096);
        Fill(buffer, "abcdef");
        EXPECT_EQ(buffer.Remove(c.offset, c.count), c.result) << c.offset << "," << c.count;
        EXPECT_EQ(Held(buffer), c.left) << c.offset << "," << c.count;
    }
}

TEST(xRingBuffer, PeekExtractAndReadFront) {
    xRingBuffer buffer(4, 4096);
        Fill(buffer, "abcdef");
    char out[8] = {};
    // Only two bytes follow offset 4, so the request for eight is shortened and still succeeds;
    // the zeroed array supplies the terminator for the comparison.
    EXPECT_TRUE(buffer.Peek(out, 4, 8));
    EXPECT_STREQ(out, "ef");
    // Offset 6 equals the length and is accepted with nothing to copy; 7 is refused. Remove is
    // more lenient and accepts offsets beyond the end.
    EXPECT_TRUE(buffer.Peek(out, 6, 1));
    EXPECT_FALSE(buffer.Peek(out, 7, 1));
    EXPECT_FALSE(buffer.Peek(out, -1, 1));

    memset(out, 0, sizeof out);
    EXPECT_TRUE(buffer.Extract(out, 1, 2));
    EXPECT_STREQ(out, "bc");
    EXPECT_EQ(Held(buffer), "adef");

    memset(out, 0, sizeof out);
    EXPECT_TRUE(buffer.ReadFront(out, 1));
    EXPECT_STREQ(out, "a");
    // Asking for 10 with 3 held returns false, but the three bytes are still delivered and taken
    // out, so a false result does not mean that the buffer is untouched.
    EXPECT_FALSE(buffer.ReadFront(out, 10));
    EXPECT_STREQ(out, "def");
    EXPECT_EQ(buffer.GetLength(), 0);
}

TEST(xRingBuffer, FindsOnlyPatternsWhollyInsideTheHeldBytes) {
    xRingBuffer buffer(4, 4096);
        Fill(buffer, "abcabd");
    // The index counts from the start of the buffer, not from the offset: "ab" searched from 1 is
    // found at 3. "bdx" matches its first two bytes at 4 but would need a byte past the end, so it
    // is not found.
    const struct {
        int32_t offset;
        std::string pattern;
        int32_t index;
    } cases[] = {
        {0, "ab", 0}, {1, "ab", 3}, {0, "abd", 3}, {4, "bd", 4},
        {4, "bdx", -1}, {0, "x", -1}, {6, "a", -1}, {-1, "a", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(buffer.IndexOf(c.offset, c.pattern.data(), static_cast<int32_t>(c.pattern.size())),
                  c.index)
            << c.offset << " " << c.pattern;
    }
    EXPECT_EQ(buffer.Find(0, nullptr, 1), nullptr);
    // The odd start value proves that a successful search writes the position.
    int32_t position = -7;
    EXPECT_TRUE(buffer.FindAt(1, "ca", 2, position));
    EXPECT_EQ(position, 2);
    EXPECT_EQ(buffer.Find(0, "ca", 2), buffer.GetData() + 2);
}

TEST(xRingBuffer, TypedPeeksReadNetworkOrderAndLayShortReadsOverTheFallback) {
    xRingBuffer buffer(4, 4096);
        // The explicit length of 5 is needed because the first byte is zero and would otherwise
        // end the string at once.
        Fill(buffer, std::string("\x00\x00\x01\x02\x7f", 5));
    EXPECT_EQ(buffer.PeekUInt32(0, 0, true), 258u);
    EXPECT_EQ(buffer.PeekUInt32(0, 0, false), 0x02010000u);
    EXPECT_EQ(buffer.PeekUInt16(2, 0, true), 0x0102);
    // One byte is left at offset 4. It replaces the lowest byte in memory of the fallback, so DD
    // becomes 7F and the other three stay.
    EXPECT_EQ(buffer.PeekUInt32(4, 0xAABBCCDD, false), 0xAABBCC7Fu);
    // Nothing can be read at offset 9, but the byte swap still runs over the fallback, so
    // 0x11223344 comes back as 0x44332211.
    EXPECT_EQ(buffer.PeekUInt32(9, 0x11223344, true), 0x44332211u);
    // Extracting gives the same value as the peek and also removes its four bytes, leaving only
    // 0x7f.
    EXPECT_EQ(buffer.ExtractUInt32(0, 0, true), 258u);
    EXPECT_EQ(buffer.GetLength(), 1);
    EXPECT_EQ(buffer.ByteAt(0), 0x7f);
}

}  // namespace
