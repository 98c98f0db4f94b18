// The content of "authz.dat": a 16-byte little-endian header (magic
// 0x99776655, 0, password length, 0), followed, when a password is saved, by
// the 40-byte password whose first `length` bytes are scrambled with a
// 40-digit key. The scrambling only obscures; the file's owner-only mode is
// the protection.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/store/saved_password_list.h"

inline constexpr uint32_t kAuthzMagic = 0x99776655;
inline constexpr size_t kAuthzHeaderSize = 16;
inline constexpr size_t kAuthzContentSize = kAuthzHeaderSize + sizeof(SavedPasswordEntry);

class ScramblingKey {
public:
    // Exactly 40 decimal digits, nothing else; otherwise nothing.
    static std::optional<ScramblingKey> Parse(std::string_view digits);

    // Byte i (below 40) is stored as (password byte + key character i)
    // modulo 256.
    uint8_t Scramble(size_t index, uint8_t plain) const;
    uint8_t Unscramble(size_t index, uint8_t stored) const;

private:
    std::array<uint8_t, 40> digits_{};
};

// 16 bytes with length 0 when nothing is saved, else 56 bytes.
std::string EncodeAuthzContent(const std::optional<SavedPasswordEntry>& saved,
                               const ScramblingKey& key);

// The saved password, or nothing: for a short content, a wrong magic, a
// length above 40, or a header without the 40 password bytes after it.
std::optional<SavedPasswordEntry> DecodeAuthzContent(std::span<const uint8_t> content,
                                                     const ScramblingKey& key);
