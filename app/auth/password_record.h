// Stored password records of the user store. New records are salted
// PBKDF2-HMAC-SHA256 hashes in the text form
//   $pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>
// (16-byte salt, 32-byte hash). A record without the prefix is a plain
// password kept by an earlier version and is compared exactly. Passwords are
// UTF-8.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr char kPasswordRecordPrefix[] = "$pbkdf2-sha256$";
inline constexpr uint32_t kPasswordIterations = 600000;
inline constexpr uint32_t kMinPasswordIterations = 1000;
inline constexpr uint32_t kMaxPasswordIterations = 10000000;

struct PasswordRecordFields {
    uint32_t iterations = 0;
    std::array<uint8_t, 16> salt{};
    std::array<uint8_t, 32> hash{};
};

// A new record with a fresh random salt; nullopt when no random salt or hash
// could be made.
std::optional<std::string> MakePasswordRecord(std::string_view password);

// Whether the record carries the hash prefix, parsable or not.
bool IsHashedRecord(std::string_view record);

// The fields of a hashed record; nullopt for a plain record and for a hashed
// one with bad hexadecimal digits, wrong lengths or iterations outside
// kMinPasswordIterations..kMaxPasswordIterations.
std::optional<PasswordRecordFields> ParsePasswordRecord(std::string_view record);

// A plain record matches its exact text; a hashed record that does not parse
// matches no password.
bool VerifyPasswordRecord(std::string_view password, std::string_view record);

// Tests only: the iteration count of new records (within the accepted range);
// 0 restores kPasswordIterations.
void SetPasswordIterationsForTesting(uint32_t iterations);
