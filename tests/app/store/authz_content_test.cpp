// The "authz.dat" content: the scrambling key's form, the exact bytes that are
// written, and the contents that leave nothing saved.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/store/authz_content.h"

namespace {

// A key of this test only, with high digits so that scrambling wraps.
const char kTestKey[] = "9876543210987654321098765432109876543210";

// Dereferences without a check, so kTestKey has to stay a valid key of forty digits.
ScramblingKey TestKey() { return *ScramblingKey::Parse(kTestKey); }

// The entry starts zeroed, so a short text is padded with zeros and comparisons cover all 40
// bytes. The copy has no bounds check: the text must fit the entry.
SavedPasswordEntry Password(const std::string& text) {
    SavedPasswordEntry entry{};
    std::memcpy(entry.data(), text.data(), text.size());
    return entry;
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Reads the low byte first: 55 66 77 99 gives 0x99776655. Without the cast to unsigned, a char
// such as 0x99 could be negative and set all the higher bits.
uint32_t U32At(const std::string& bytes, size_t offset) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[offset + i]);
    return value;
}

// Builds four 32-bit words, low byte first: magic, 0, length, 0. A length of 3 becomes 03 00 00
// 00, and the whole is 16 bytes.
std::string Header(uint32_t magic, uint32_t length) {
    std::string bytes;
    for (const uint32_t value : {magic, 0u, length, 0u})
        for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>(value >> shift);
    return bytes;
}

// The entire text has to match, so a sign, a space or a letter is refused even when the length is
// 40.
TEST(AuthzContentTest, KeyIsExactlyFortyDecimalDigits) {
    const struct {
        std::string text;
        bool valid;
    } cases[] = {
        {kTestKey, true},
        {std::string(40, '0'), true},
        {std::string(kTestKey).substr(0, 39), false},
        {std::string(kTestKey) + "1", false},
        {"", false},
        {std::string(39, '1') + "a", false},
        {std::string(39, '1') + " ", false},
        {"-" + std::string(39, '1'), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScramblingKey::Parse(c.text).has_value(), c.valid) << c.text;
}

TEST(AuthzContentTest, NothingSavedIsTheHeaderAlone) {
    const std::string content = EncodeAuthzContent(std::nullopt, TestKey());
    ASSERT_EQ(content.size(), 16u);
    EXPECT_EQ(content, Header(0x99776655, 0));
}

TEST(AuthzContentTest, ThreeCharacterPasswordIsScrambledWithTheKey) {
    // The literal is split because a hex escape takes in every hex digit that follows, and b3
    // would become part of it.
    const std::string password = "\xF0" "b3";
    const std::string content = EncodeAuthzContent(Password(password), TestKey());
    // 16 bytes of header and a block of 40, however short the password is.
    ASSERT_EQ(content.size(), 56u);
    EXPECT_EQ(U32At(content, 0), 0x99776655u);
    EXPECT_EQ(U32At(content, 4), 0u);
    EXPECT_EQ(U32At(content, 8), 3u);
    EXPECT_EQ(U32At(content, 12), 0u);
    // Each byte is the sum modulo 256: 0xF0 plus the digit 9 (0x39) is 0x129 and is stored as
    // 0x29.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(static_cast<uint8_t>(content[16 + i]),
                  static_cast<uint8_t>(static_cast<uint8_t>(password[i]) + kTestKey[i]))
            << i;
    // The rest of the block stays zero, with no key digits added, so the scrambling ends with the
    // password's length.
    for (size_t i = 19; i < 56; ++i) EXPECT_EQ(content[i], '\0') << i;
}

TEST(AuthzContentTest, WrittenContentReadsBack) {
    // The 0xFF bytes all wrap when a digit is added, and forty characters fill the block with no
    // padding left.
    for (const std::string& text : {std::string("a"), std::string("secret"),
                                    std::string(35, '\xFF'), std::string(40, 'x')}) {
        const SavedPasswordEntry password = Password(text);
        const std::vector<uint8_t> content = Bytes(EncodeAuthzContent(password, TestKey()));
        EXPECT_EQ(DecodeAuthzContent(content, TestKey()), password) << text;
    }
}

// Decoding with a wrong key still succeeds, so a result does not prove that the key was right. The
// s (0x73) is stored as 0xAC, and taking off the digit 1 (0x31) leaves 0x7B.
TEST(AuthzContentTest, AnotherKeyReadsAnotherPassword) {
    const std::vector<uint8_t> content = Bytes(EncodeAuthzContent(Password("secret"), TestKey()));
    const auto other = DecodeAuthzContent(content, *ScramblingKey::Parse(std::string(40, '1')));
    ASSERT_TRUE(other);
    EXPECT_NE(*other, Password("secret"));
}

TEST(AuthzContentTest, DamagedContentLeavesNothingSaved) {
    const std::string good = EncodeAuthzContent(Password("abc"), TestKey());
    const std::string block = good.substr(16);
    std::string wrongMagic = good;
    // Flips one bit of the first byte, 0x55 to 0x54, and leaves everything else valid.
    wrongMagic[0] ^= 1;
    // 41 is one more than the block holds. 0xFFFFFFFF would be -1 as a signed number and slip
    // under a plain upper limit.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"short header", good.substr(0, 15)},
        {"header alone", Header(0x99776655, 0)},
        {"header saying 3 alone", Header(0x99776655, 3)},
        {"block cut short", good.substr(0, 55)},
        {"wrong magic", wrongMagic},
        {"length 41", Header(0x99776655, 41) + block},
        {"length at the top", Header(0x99776655, 0xFFFFFFFF) + block},
        {"not in the unwrapped form", std::string(56, '\x5A')},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(DecodeAuthzContent(Bytes(c.bytes), TestKey())) << c.name;
}

// Forty is the largest length accepted, and bytes after the first 56 are ignored.
TEST(AuthzContentTest, LengthFortyAndTrailingBytesAreAccepted) {
    const SavedPasswordEntry full = Password(std::string(40, 'k'));
    EXPECT_EQ(DecodeAuthzContent(Bytes(EncodeAuthzContent(full, TestKey()) + "tail"), TestKey()),
              full);
}

}  // namespace
