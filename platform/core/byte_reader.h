// Bounds-checked little-endian (and, where a format needs them, big-endian)
// loads over a byte span, for every parser of outside data: a load that would
// pass the end fails and leaves the position where it was, so a truncated or
// corrupt input can never be overrun.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace core {

class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : bytes_(data, data == nullptr ? 0 : size) {}
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    size_t Size() const { return bytes_.size(); }
    size_t Position() const { return position_; }
    size_t Remaining() const { return bytes_.size() - position_; }

    // False, position unchanged, when the target lies beyond the end.
    bool Seek(size_t position);
    bool Skip(size_t count);

    // Each load advances by its width on success; on failure `out` and the
    // position are left unchanged.
    bool ReadU8(uint8_t& out);
    bool ReadU16(uint16_t& out);
    bool ReadU32(uint32_t& out);
    bool ReadU64(uint64_t& out);
    bool ReadI32(int32_t& out);
    bool ReadF64(double& out);
    // Most significant byte first.
    bool ReadU16BE(uint16_t& out);
    bool ReadU32BE(uint32_t& out);
    // Copies `count` bytes into `out`.
    bool ReadBytes(void* out, size_t count);
    // A view of the next `count` bytes, valid as long as the underlying data.
    bool ReadSpan(size_t count, std::span<const uint8_t>& out);

private:
    bool Take(size_t count, const uint8_t*& at);

    std::span<const uint8_t> bytes_;
    size_t position_ = 0;
};

}  // namespace core
