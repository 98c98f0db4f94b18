// MD5 and HMAC-MD5 against the RFC test vectors, the CRCs against their check
// values and a bitwise reference, and the digest of real files.
#include <array>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/xlib/crc_checksums.h"
#include "foundation/xlib/md5_digests.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"

namespace {

// 33 bytes are 32 digits and the terminator. The length is given again when the string is built,
// so the result does not rely on that terminator.
std::string Md5Hex(const std::string& data) {
    char text[33];
    EXPECT_TRUE(Md5HexDigest(text, sizeof text, data.data(), data.size()));
    return std::string(text, 32);
}

std::string HexOf(const uint8_t* bytes, size_t count) {
    std::string text;
    // Two digits and the NUL that snprintf writes; with two bytes the second digit would be cut
    // off.
    char pair[3];
    for (size_t i = 0; i < count; ++i) {
        snprintf(pair, sizeof pair, "%02x", bytes[i]);
        text += pair;
    }
    return text;
}

std::string HmacHex(const std::string& data, const std::string& key) {
    uint8_t digest[16];
    HmacMd5(data.data(), data.size(), key.data(), key.size(), digest);
    return HexOf(digest, 16);
}

// The CRC bit by bit, straight from the definition: MSB first, start 0.
uint32_t BitwiseCrc(const std::vector<uint8_t>& data, uint32_t polynomial, unsigned width) {
    const uint32_t top = 1u << (width - 1);
    // Shifting a 32-bit value by 32 is undefined, so the full width has its own branch. For width
    // 16 the mask is 0xFFFF.
    const uint32_t mask = width == 32 ? 0xFFFFFFFFu : (1u << width) - 1;
    uint32_t crc = 0;
    for (const uint8_t byte : data) {
        for (int bit = 7; bit >= 0; --bit) {
            const bool in = ((byte >> bit) & 1) != 0;
            const bool out = (crc & top) != 0;
            // The mask drops the bit shifted out above the width, which a 16-bit CRC would
            // otherwise keep in the wider variable.
            crc = (crc << 1) & mask;
            // The top bit was read before the shift. The polynomial is applied when that bit and
            // the incoming message bit differ, so no zero bits need to be appended to the message.
            if (in != out) crc ^= polynomial;
        }
    }
    return crc & mask;
}

TEST(Md5, MatchesTheRfcVectorsInOneAndInManyUpdates) {
    const struct {
        std::string data;
        std::string digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Md5Hex(c.data), c.digest);
        Md5Context context;
        Md5Init(&context);
        // Feeding single bytes makes the context collect partial blocks; the 80-digit message also
        // crosses the 64-byte block limit.
        for (const char ch : c.data) Md5Update(&context, &ch, 1);
        uint8_t digest[16];
        Md5Final(digest, &context);
        EXPECT_EQ(HexOf(digest, 16), c.digest);
        // The count is in bits and still holds the message length after Md5Final, without the
        // padding: 80 bytes give 640.
        EXPECT_EQ(context.count[0], c.data.size() * 8);
    }
}

TEST(Md5, HexDigestWritesExactlyThirtyTwoDigitsAndANulAndRefusesASmallBuffer) {
    char text[40];
    memset(text, '#', sizeof text);
    // 33 is the smallest size accepted. The filler behind the terminator shows that nothing more
    // is written.
    ASSERT_TRUE(Md5HexDigest(text, 33, "abc", 3));
    EXPECT_EQ(text[32], '\0');
    EXPECT_EQ(text[33], '#');
    EXPECT_EQ(strlen(text), 32u);

    memset(text, '#', sizeof text);
    // One byte short is refused outright; the digits are not truncated and the buffer stays as it
    // was.
    EXPECT_FALSE(Md5HexDigest(text, 32, "abc", 3));
    EXPECT_EQ(text[0], '#');
}

// One padded block of "abc" through the transform gives its digest as the
// state words.
TEST(Md5, TransformOfOnePaddedBlockGivesTheDigestWords) {
    // The message is followed by the single padding bit, 0x80, then zeros up to the length field
    // at byte 56.
    uint8_t block[64] = {'a', 'b', 'c', 0x80};
    block[56] = 24;  // the bit length, little-endian
    Md5Context context;
    Md5Init(&context);
    Md5Transform(&context, block);
    uint8_t bytes[16];
    // MD5 gives its words low byte first, so copying them from memory equals the digest on a
    // little-endian machine.
    memcpy(bytes, context.state, sizeof bytes);
    EXPECT_EQ(HexOf(bytes, 16), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Md5, AContextLeftUnfinishedFreesItself) {
    Md5Context context;
    Md5Init(&context);
    // No Md5Final follows. The test has no check of its own; a leak would show only under a leak
    // checker.
    Md5Update(&context, "partial", 7);
}

TEST(HmacMd5, MatchesRfc2104AndTheLongKeyRule) {
    EXPECT_EQ(HmacHex("Hi There", std::string(16, '\x0b')), "9294727a3638bb1c13f48ef8158bfc9d");
    EXPECT_EQ(HmacHex("what do ya want for nothing?", "Jefe"), "750c783e6ab0b503eaa86e310a5db738");

    // One byte more than the 64-byte block: such a key is first replaced by its 16-byte MD5
    // digest, so both keys must give the same result.
    const std::string longKey(65, 'k');
    uint8_t keyDigest[16];
    Md5Context context;
    Md5Init(&context);
    Md5Update(&context, longKey.data(), longKey.size());
    Md5Final(keyDigest, &context);
    EXPECT_EQ(HmacHex("data", longKey),
              HmacHex("data", std::string(reinterpret_cast<char*>(keyDigest), 16)));

    // 64 bytes is one block: used as it is, so it differs from its digest.
    const std::string blockKey(64, 'k');
    // The context was finished above and is used again only after a new Md5Init.
    Md5Init(&context);
    Md5Update(&context, blockKey.data(), blockKey.size());
    Md5Final(keyDigest, &context);
    EXPECT_NE(HmacHex("data", blockKey),
              HmacHex("data", std::string(reinterpret_cast<char*>(keyDigest), 16)));
}

TEST(HmacMd5FileHex, GivesUpperCaseDigitsForAFileAndLeavesTheTextAloneOtherwise) {
    const std::string folder = testsupport::HomeRoot();
    testsupport::WriteFile(folder + "/hi.bin", "what do ya want for nothing?");
    testsupport::WriteFile(folder + "/empty.bin", "");
    char text[40];
    memset(text, '#', sizeof text);
    // Widened character by character, which relies on the path of the test home being ASCII.
    const std::wstring path(folder.begin(), folder.end());
    // Data and key are those of the second vector above, so the digits must match it except for
    // their case.
    ASSERT_TRUE(HmacMd5FileHex(path + L"/hi.bin", "Jefe", 4, text, 33));
    EXPECT_STREQ(text, "750C783E6AB0B503EAA86E310A5DB738");
    EXPECT_EQ(text[33], '#');

    // An empty file is refused just like a missing one, although an HMAC of empty data is defined.
    for (const std::wstring& bad : {path + L"/empty.bin", path + L"/missing.bin"}) {
        memset(text, '#', sizeof text);
        EXPECT_FALSE(HmacMd5FileHex(bad, "Jefe", 4, text, 33));
        EXPECT_EQ(text[0], '#');
    }
    // The file is readable here; only the missing place for the terminator makes the call fail.
    EXPECT_FALSE(HmacMd5FileHex(path + L"/hi.bin", "Jefe", 4, text, 32));
    EXPECT_EQ(text[0], '#');
}

TEST(Crc, CheckValuesEmptyInputAndTheBitwiseReference) {
    EXPECT_EQ(Crc16("123456789", 9), 0xFEE8);
    EXPECT_EQ(Crc32("123456789", 9), 0x889A9615u);
    EXPECT_EQ(Crc32OfString("123456789"), 0x889A9615u);
    // The CRC starts at 0 and has no final inversion, so empty input gives 0.
    EXPECT_EQ(Crc16("", 0), 0);
    EXPECT_EQ(Crc32("", 0), 0u);

    // A fixed seed keeps the data the same in each run, so a failing size can be repeated.
    std::mt19937 random(7);
    for (const size_t size : {1, 2, 63, 1000}) {
        std::vector<uint8_t> data(size);
        for (uint8_t& byte : data) byte = static_cast<uint8_t>(random());
        EXPECT_EQ(Crc16(data.data(), size), BitwiseCrc(data, 0x8005, 16)) << size;
        EXPECT_EQ(Crc32(data.data(), size), BitwiseCrc(data, 0x04C10DB7, 32)) << size;
    }
}

TEST(Crc, TableBuildersReproduceTheKnownEntries) {
    const CrcTable crc16 = BuildCrc16Table(0x8005);
    const CrcTable crc32 = BuildCrc32Table(0x04C10DB7);
    EXPECT_EQ(crc16[0], 0u);
    // Index 1 has seven zero bits, which leave the CRC at 0, then a one bit, which brings in the
    // polynomial once.
    EXPECT_EQ(crc16[1], 0x8005u);
    EXPECT_EQ(crc32[1], 0x04C10DB7u);
    for (uint32_t i = 0; i < 256; ++i) {
        // An entry is the CRC of its index as a one-byte message.
        EXPECT_EQ(crc16[i], BitwiseCrc({static_cast<uint8_t>(i)}, 0x8005, 16)) << i;
        EXPECT_EQ(crc32[i], BitwiseCrc({static_cast<uint8_t>(i)}, 0x04C10DB7, 32)) << i;
    }
}

TEST(Crc, EightThreadsRunningBothGetTheSingleThreadResults) {
    std::vector<uint8_t> data(4096);
    // 31 is odd, so any 256 neighbouring bytes contain each byte value exactly once.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 31 + 7);
    const uint16_t crc16 = Crc16(data.data(), data.size());
    const uint32_t crc32 = Crc32(data.data(), data.size());
    // One counter per thread, so the threads share no variable that they write.
    std::array<int, 8> mismatches{};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // The loop variable is captured by value, as it changes while the threads run. The data
        // and the expected results are captured by reference and outlive the join below.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round) {
                if (Crc32(data.data(), data.size()) != crc32) ++mismatches[t];
                if (Crc16(data.data(), data.size()) != crc16) ++mismatches[t];
            }
        });
    }
    // The counters may be read only after every thread has ended.
    for (std::thread& thread : threads) thread.join();
    for (const int count : mismatches) EXPECT_EQ(count, 0);
}

}  // namespace
