/*
 * Converts one saved password to and from the bytes of its file. Encoding writes four 32-bit
 * header fields and then the entry, adding a key character to each byte before the first zero;
 * decoding checks the header and subtracts the same characters. Both directions must agree on the
 * length field, since it alone tells which bytes were scrambled.
 */
#include "app/store/authz_content.h"

#include <algorithm>

#include "platform/core/byte_reader.h"

namespace {

// The lowest byte goes first on any host: 0x99776655 is written as 55 66 77 99.
void AppendU32(std::string& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// The bytes before the first zero byte.
uint32_t PasswordLength(const SavedPasswordEntry& password) {
    return static_cast<uint32_t>(std::find(password.begin(), password.end(), 0) - password.begin());
}

}  // namespace

std::optional<ScramblingKey> ScramblingKey::Parse(std::string_view digits) {
    ScramblingKey key;
    if (digits.size() != key.digits_.size()) return std::nullopt;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (digits[i] < '0' || digits[i] > '9') return std::nullopt;
        // The character code is kept, not the digit's value: '3' is stored as 51.
        key.digits_[i] = static_cast<uint8_t>(digits[i]);
    }
    return key;
}

// The sum wraps and Unscramble wraps back: 200 with key character '9' (57) gives 257, stored as 1,
// and 1 - 57 gives 200 again. The index is not checked here.
uint8_t ScramblingKey::Scramble(size_t index, uint8_t plain) const {
    return static_cast<uint8_t>(plain + digits_[index]);
}

uint8_t ScramblingKey::Unscramble(size_t index, uint8_t stored) const {
    return static_cast<uint8_t>(stored - digits_[index]);
}

std::string EncodeAuthzContent(const std::optional<SavedPasswordEntry>& saved,
                               const ScramblingKey& key) {
    const uint32_t length = saved ? PasswordLength(*saved) : 0;
    std::string content;
    content.reserve(kAuthzContentSize);
    AppendU32(content, kAuthzMagic);
    AppendU32(content, 0);
    AppendU32(content, length);
    AppendU32(content, 0);
    if (!saved) return content;
    for (size_t i = 0; i < saved->size(); ++i) {
        const uint8_t byte = (*saved)[i];
        // The zero padding is written unscrambled, so it does not reveal key characters.
        content += static_cast<char>(i < length ? key.Scramble(i, byte) : byte);
    }
    return content;
}

std::optional<SavedPasswordEntry> DecodeAuthzContent(std::span<const uint8_t> content,
                                                     const ScramblingKey& key) {
    core::ByteReader reader(content);
    uint32_t magic = 0;
    uint32_t reserved = 0;
    uint32_t length = 0;
    if (!reader.ReadU32(magic) || magic != kAuthzMagic) return std::nullopt;
    if (!reader.ReadU32(reserved) || !reader.ReadU32(length) || !reader.ReadU32(reserved))
        return std::nullopt;
    SavedPasswordEntry password{};
    // This check also keeps the loop below within both the entry and the key; a length of exactly
    // 40 is valid.
    if (length > password.size()) return std::nullopt;
    if (!reader.ReadBytes(password.data(), password.size())) return std::nullopt;
    for (size_t i = 0; i < length; ++i) password[i] = key.Unscramble(i, password[i]);
    return password;
}
