/*
 * Reads fixed-width values from a byte span without passing its end. The loads and Skip go through
 * Take, which checks the length before it moves the position; Seek does its own check. Together
 * they keep the position at or below the size, which Remaining relies on for its subtraction.
 */
#include "platform/core/byte_reader.h"

#include <bit>
#include <cstring>

namespace core {

namespace {

static_assert(std::endian::native == std::endian::little, "the loads below copy bytes as they are");

template <typename Value>
bool Load(ByteReader& reader, Value& out) {
    // Loading into a local first leaves the caller's value alone when too few bytes remain.
    Value value;
    if (!reader.ReadBytes(&value, sizeof value)) return false;
    out = value;
    return true;
}

}  // namespace

bool ByteReader::Take(size_t count, const uint8_t*& at) {
    // Comparing with what remains, not adding to the position, keeps a huge count from wrapping
    // round. At position 8 of 10, a count of 3 fails and 2 passes.
    if (count > Remaining()) return false;
    at = bytes_.data() + position_;
    position_ += count;
    return true;
}

bool ByteReader::Seek(size_t position) {
    // The end itself is a valid position, with nothing remaining.
    if (position > bytes_.size()) return false;
    position_ = position;
    return true;
}

bool ByteReader::Skip(size_t count) {
    const uint8_t* at = nullptr;
    return Take(count, at);
}

bool ByteReader::ReadU8(uint8_t& out) { return Load(*this, out); }
bool ByteReader::ReadU16(uint16_t& out) { return Load(*this, out); }
bool ByteReader::ReadU32(uint32_t& out) { return Load(*this, out); }
bool ByteReader::ReadU64(uint64_t& out) { return Load(*this, out); }
bool ByteReader::ReadI32(int32_t& out) { return Load(*this, out); }
bool ByteReader::ReadF64(double& out) { return Load(*this, out); }

bool ByteReader::ReadU16BE(uint16_t& out) {
    uint16_t value = 0;
    if (!Load(*this, value)) return false;
    // The bytes 12 34 load as 0x3412 on a little-endian machine, and the swap gives 0x1234.
    out = __builtin_bswap16(value);
    return true;
}

bool ByteReader::ReadU32BE(uint32_t& out) {
    uint32_t value = 0;
    if (!Load(*this, value)) return false;
    out = __builtin_bswap32(value);
    return true;
}

bool ByteReader::ReadBytes(void* out, size_t count) {
    const uint8_t* at = nullptr;
    if (!Take(count, at)) return false;
    // An empty span may have a null pointer, which memcpy must not be given even for zero bytes.
    if (count != 0) memcpy(out, at, count);
    return true;
}

bool ByteReader::ReadSpan(size_t count, std::span<const uint8_t>& out) {
    const uint8_t* at = nullptr;
    if (!Take(count, at)) return false;
    out = std::span<const uint8_t>(at, count);
    return true;
}

}  // namespace core
