// Bytes as hexadecimal text and back, bounded by the destination, and byte
// gathering through index tables.
#include "foundation/xlib/hex_bytes.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// Counts of zero or less need no bytes and give empty narrow text. The wide twin gives a single
// blank for zero and empty text only for a negative count.
TEST(HexBytes, BytesBecomeUpperCaseDigitPairs) {
    const uint8_t bytes[] = {1, 171, 0, 255};
    EXPECT_EQ(BytesToHexA(bytes, 2), "01AB");
    EXPECT_EQ(BytesToHexA(bytes, 4), "01AB00FF");
    EXPECT_EQ(BytesToHexA(bytes, 0), "");
    EXPECT_EQ(BytesToHexA(bytes, -1), "");
    EXPECT_EQ(BytesToHexW(bytes, 2), L"01AB");
    EXPECT_EQ(BytesToHexW(bytes, 0), L" ");
    EXPECT_EQ(BytesToHexW(bytes, -1), L"");

    // Each byte takes two digits and the text ends with a zero, so 4 bytes need 9 characters. The
    // returned 8 leaves the terminator out.
    char buffer[2 * 4 + 1];
    EXPECT_EQ(BytesToHexBuf(bytes, 4, buffer), 8);
    EXPECT_STREQ(buffer, "01AB00FF");
    // A count of zero still writes the terminator, which is why the earlier digits no longer show.
    EXPECT_EQ(BytesToHexBuf(bytes, 0, buffer), 0);
    EXPECT_STREQ(buffer, "");
}

// A limit of 0 sets no limit. Otherwise the smaller of limit and capacity ends the reading.
struct HexToBytesCase {
    const char* text;
    size_t capacity;
    int limit;
    std::vector<uint8_t> expected;
};

// "01ab7" splits into 01, ab and a lone 7, which counts as a byte of its own: 1, 171, 7. "0g"
// yields nothing, because a digit followed by a non-digit is not a lone last digit.
TEST(HexBytes, HexToBytesStopsAtTheLimitTheCapacityOrANonHexPair) {
    const HexToBytesCase cases[] = {
        {"01ab7", 8, 0, {1, 171, 7}},
        {"01ab7", 8, 2, {1, 171}},
        {"01ab7", 2, 0, {1, 171}},
        {"01ab7", 2, 5, {1, 171}},
        {"01ab7", 0, 0, {}},
        {"FFfe", 8, 0, {255, 254}},
        {"01zz02", 8, 0, {1}},
        {"01a", 8, 0, {1, 10}},
        {"0g", 8, 0, {}},
        {" 1", 8, 0, {}},
        {"", 8, 0, {}},
        {"0x12", 8, 0, {}},
    };
    for (const HexToBytesCase& c : cases) {
        // The check after the comparison reads the byte just past the written ones, so no case may
        // expect all 8 bytes.
        std::array<uint8_t, 8> bytes;
        bytes.fill(0xEE);
        const int written = HexToBytes(c.text, bytes.data(), c.capacity, c.limit);
        ASSERT_EQ(written, static_cast<int>(c.expected.size())) << c.text << ' ' << c.capacity;
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + written), c.expected);
        // Nothing is written beyond what is counted.
        EXPECT_EQ(bytes[static_cast<size_t>(written)], 0xEE) << c.text;
    }
    uint8_t byte = 0;
    EXPECT_EQ(HexToBytes(nullptr, &byte, 1, 0), 0);
    EXPECT_EQ(HexToBytes("01", nullptr, 1, 0), 0);
}

TEST(HexBytes, HexToBytesReadsBackWhatBytesToHexWrote) {
    std::vector<uint8_t> all(256);
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint8_t>(i);
    const std::string hex = BytesToHexA(all.data(), static_cast<int>(all.size()));
    std::vector<uint8_t> back(all.size());
    EXPECT_EQ(HexToBytes(hex.c_str(), back.data(), back.size(), 0), 256);
    EXPECT_EQ(back, all);
}

TEST(HexBytes, GatherAndScatterAreInverse) {
    // Gathering sets gathered[i] to source[indexes[i]], so the first byte is source[3] = 13.
    // Scattering puts gathered[i] back at indexes[i]. The two undo each other only while the
    // indexes name each position once.
    const int32_t indexes[] = {3, 0, 2, 1};
    const uint8_t source[] = {10, 11, 12, 13};
    uint8_t gathered[4] = {};
    GatherByIndex(indexes, 4, source, gathered);
    EXPECT_EQ(std::vector<uint8_t>(gathered, gathered + 4), (std::vector<uint8_t>{13, 10, 12, 11}));
    uint8_t scattered[4] = {};
    ScatterByIndex(indexes, 4, gathered, scattered);
    EXPECT_EQ(std::vector<uint8_t>(scattered, scattered + 4), (std::vector<uint8_t>{10, 11, 12, 13}));
}

}  // namespace
