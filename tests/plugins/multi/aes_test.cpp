// AES-128 against the published example vectors, block independence and the
// buffer bounds of the multi-block calls.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugins/multi/aes.h"

namespace {

// Two digits make one byte. The bound at + 1 < size drops an odd digit at the end, and "2b7" gives
// the single byte 0x2b.
std::vector<uint8_t> Hex(const std::string& text) {
    std::vector<uint8_t> bytes;
    for (size_t at = 0; at + 1 < text.size(); at += 2) bytes.push_back(std::stoi(text.substr(at, 2), nullptr, 16));
    return bytes;
}

struct VectorCase {
    const char* name;
    const char* key;
    const char* plain;
    const char* cipher;
};

// Later tests pick these by index, 0 for the first and 1 for the second, so their order matters.
const VectorCase kVectors[] = {
    {"cipher example", "2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734",
     "3925841d02dc09fbdc118597196a0b32"},
    {"example vector for 128-bit keys", "000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
     "69c4e0d86a7b0430d8cdb78070b4c55a"},
};

TEST(AesTest, PublishedVectorsEncipherAndDecipherBothWays) {
    for (const VectorCase& c : kVectors) {
        SCOPED_TRACE(c.name);
        // The key bytes are a temporary that is gone after this statement, so the cipher must not
        // keep a pointer to them.
        AES aes(Hex(c.key).data());
        std::vector<uint8_t> block = Hex(c.plain);
        aes.EncryptBlock(block.data());
        EXPECT_EQ(block, Hex(c.cipher));
        aes.DecryptBlock(block.data());
        EXPECT_EQ(block, Hex(c.plain));

        // The multi-block calls give the same blocks, each on its own.
        std::vector<uint8_t> two = Hex(std::string(c.cipher) + c.cipher);
        ASSERT_TRUE(aes.Decrypt(two.data(), two.size(), two.size()));
        EXPECT_EQ(two, Hex(std::string(c.plain) + c.plain));
    }
}

// The second block was enciphered under the other vector's key, so it deciphers to bytes without
// meaning. That does no harm: the test only asks whether the second block comes out the same in
// both runs.
TEST(AesTest, BlocksAreDecipheredIndependently) {
    AES aes(Hex(kVectors[1].key).data());
    std::vector<uint8_t> data = Hex(std::string(kVectors[1].cipher) + kVectors[0].cipher);
    std::vector<uint8_t> changed = data;
    // One bit changes in the first block, 0xd8 to 0x98 in byte 3. If blocks were chained, the
    // change would carry over into the second.
    changed[3] ^= 0x40;
    ASSERT_TRUE(aes.Decrypt(data.data(), 32, data.size()));
    ASSERT_TRUE(aes.Decrypt(changed.data(), 32, changed.size()));
    EXPECT_NE(std::vector<uint8_t>(data.begin(), data.begin() + 16),
              std::vector<uint8_t>(changed.begin(), changed.begin() + 16));
    EXPECT_EQ(std::vector<uint8_t>(data.begin() + 16, data.end()),
              std::vector<uint8_t>(changed.begin() + 16, changed.end()));
}

TEST(AesTest, EncryptWithCountZeroCoversTheTextAndItsNul) {
    AES aes(Hex(kVectors[0].key).data());
    std::vector<uint8_t> buffer(48, 0xA5);
    // Twenty characters and their NUL make 21 bytes, which take two blocks of 16. Bytes 0 to 31
    // are therefore enciphered and 32 to 47 must keep their 0xA5.
    memcpy(buffer.data(), "twenty characters!!!", 21);
    const std::vector<uint8_t> before = buffer;
    ASSERT_TRUE(aes.Encrypt(buffer.data(), 0, buffer.size()));
    // Each of the 32 bytes has to differ from its plain value. That holds for this key and text,
    // but a cipher byte can equal its plain byte by chance, so another key or text may fail here
    // with a correct cipher.
    for (size_t i = 0; i < 32; ++i) EXPECT_NE(buffer[i], before[i]) << i;
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin() + 32, buffer.end()),
              std::vector<uint8_t>(before.begin() + 32, before.end()));
    // A count of 21 is rounded up to the same two blocks, so the filler behind the NUL comes back
    // too and the whole buffer can be compared.
    ASSERT_TRUE(aes.Decrypt(buffer.data(), 21, buffer.size()));
    EXPECT_EQ(buffer, before);
}

TEST(AesTest, ABlockPassingTheBufferIsRefusedAndNothingChanges) {
    struct Case {
        const char* name;
        size_t count;
        size_t size;
        bool accepted;
    };
    // What decides is the count rounded up to whole blocks: 20 bytes need 32, which fit a buffer
    // of 32 but not one of 24. For Decrypt a count of 0 means no work, whereas Encrypt takes 0 as
    // a request to measure the text.
    const Case cases[] = {
        {"whole blocks", 32, 32, true},
        {"last block short of the buffer", 20, 32, true},
        {"last block passes the end", 20, 24, false},
        {"count beyond the buffer", 48, 32, false},
        {"nothing to do", 0, 0, true},
    };
    AES aes(Hex(kVectors[0].key).data());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Eight bytes more than the size told to Decrypt are set aside, so a write past the end
        // shows up as a changed 0x11.
        std::vector<uint8_t> buffer(c.size + 8, 0x11);
        const std::vector<uint8_t> before = buffer;
        EXPECT_EQ(aes.Decrypt(buffer.data(), c.count, c.size), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(buffer, before);
        }
        EXPECT_EQ(std::vector<uint8_t>(buffer.begin() + c.size, buffer.end()),
                  std::vector<uint8_t>(before.begin() + c.size, before.end()));
    }
    // A text without a NUL inside the buffer cannot be counted.
    std::vector<uint8_t> text(16, 'x');
    EXPECT_FALSE(aes.Encrypt(text.data(), 0, text.size()));
    EXPECT_EQ(text, std::vector<uint8_t>(16, 'x'));
}

}  // namespace
