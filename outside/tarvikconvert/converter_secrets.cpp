/*
 * Packs a user name and a list of keys into one flat record and unpacks it from a descriptor. The
 * record is a 40-byte name field padded with NULs, a 4-byte count written low byte first, then the
 * keys; two keys make 44 + 80 = 124 bytes. Decoding requires that exact length, so trailing bytes
 * are refused.
 */
#include "outside/tarvikconvert/include/converter_secrets.h"

#include <string.h>
#include <unistd.h>

#include <cstring>

#include "platform/core/byte_reader.h"
#include "platform/core/fd_io.h"

namespace {

constexpr size_t kFieldSize = 40;
constexpr size_t kLargestRecord = kFieldSize + 4 + kMaxConverterKeys * kFieldSize;

}  // namespace

void ConverterSecrets::Wipe() {
    // clear alone would leave the old characters in memory; explicit_bzero is not optimized away
    // as a plain memset could be.
    explicit_bzero(userName.data(), userName.size());
    userName.clear();
    for (auto& key : keys) explicit_bzero(key.data(), key.size());
    keys.clear();
}

std::optional<std::string> EncodeConverterSecrets(const ConverterSecrets& secrets) {
    if (secrets.userName.size() >= kFieldSize || secrets.userName.find('\0') != std::string::npos ||
        secrets.keys.size() > static_cast<size_t>(kMaxConverterKeys))
        return std::nullopt;
    std::string bytes(kFieldSize, '\0');
    std::memcpy(bytes.data(), secrets.userName.data(), secrets.userName.size());
    const uint32_t count = static_cast<uint32_t>(secrets.keys.size());
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((count >> shift) & 0xFF));
    for (const auto& key : secrets.keys) bytes.append(reinterpret_cast<const char*>(key.data()), key.size());
    return bytes;
}

std::optional<ConverterSecrets> DecodeConverterSecrets(std::span<const uint8_t> bytes) {
    core::ByteReader reader(bytes);
    char name[kFieldSize];
    int32_t count = 0;
    if (!reader.ReadBytes(name, sizeof name) || !reader.ReadI32(count)) return std::nullopt;
    const size_t nameLength = strnlen(name, sizeof name);
    // count is bounded before it is cast and multiplied, so a negative number cannot turn into a
    // huge size.
    if (nameLength == sizeof name || count < 0 || count > kMaxConverterKeys ||
        reader.Remaining() != static_cast<size_t>(count) * kFieldSize)
        return std::nullopt;
    ConverterSecrets secrets;
    secrets.userName.assign(name, nameLength);
    explicit_bzero(name, sizeof name);
    secrets.keys.resize(static_cast<size_t>(count));
    for (auto& key : secrets.keys) reader.ReadBytes(key.data(), key.size());
    return secrets;
}

std::optional<ConverterSecrets> ReadConverterSecrets(int fd) {
    // One byte more than the largest record, so that a longer input shows as too long instead of
    // being cut to a valid length.
    std::vector<uint8_t> bytes(kLargestRecord + 1);
    const core::ReadCount got = core::ReadExactly(fd, bytes.data(), bytes.size());
    // A failed read is refused like an oversized record.
    const size_t used = got.failed ? bytes.size() : got.bytes;
    auto secrets = used <= kLargestRecord ? DecodeConverterSecrets(std::span(bytes.data(), used)) : std::nullopt;
    // Comes after decoding, which reads from this buffer, and runs for a refused record too.
    explicit_bzero(bytes.data(), bytes.size());
    return secrets;
}
