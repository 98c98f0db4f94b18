// The user name and saved passwords a converter needs to open protected
// recordings. They travel through the pipe that is the converter's standard
// input, never its command line, environment or the shared segment:
// a 40-byte user name field, a 32-bit count (0..256), then that many 40-byte
// key entries, and nothing after. Wipe() clears them once they are used.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

inline constexpr int kMaxConverterKeys = 256;

struct ConverterSecrets {
    std::string userName;                            // below 40 bytes
    std::vector<std::array<uint8_t, 40>> keys;

    void Wipe();
};

// nullopt when the user name does not fit its field or there are too many keys.
std::optional<std::string> EncodeConverterSecrets(const ConverterSecrets& secrets);
// nullopt unless the bytes are exactly one well-formed record.
std::optional<ConverterSecrets> DecodeConverterSecrets(std::span<const uint8_t> bytes);
// Reads one record from `fd` to its end (at most the largest record).
std::optional<ConverterSecrets> ReadConverterSecrets(int fd);
