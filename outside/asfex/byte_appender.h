// Little-endian values appended to a byte vector, for the objects the writer
// builds.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "outside/asfex/asf_guids.h"

namespace asfex {

class ByteAppender {
public:
    explicit ByteAppender(std::vector<uint8_t>& out) : out_(out) {}

    void U8(uint8_t value) { out_.push_back(value); }
    void U16(uint16_t value) { Little(value, 2); }
    void U32(uint32_t value) { Little(value, 4); }
    void U64(uint64_t value) { Little(value, 8); }
    void Id(const Guid& guid) { out_.insert(out_.end(), guid.bytes.begin(), guid.bytes.end()); }
    void Bytes(std::span<const uint8_t> bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }
    void Zeros(size_t count) { out_.insert(out_.end(), count, 0); }

    size_t Size() const { return out_.size(); }
    // Overwrites a value appended earlier, as a size known only at the end.
    void PatchU16(size_t at, uint16_t value) { Patch(at, value, 2); }
    void PatchU32(size_t at, uint32_t value) { Patch(at, value, 4); }
    void PatchU64(size_t at, uint64_t value) { Patch(at, value, 8); }

private:
    void Little(uint64_t value, int width) {
        for (int i = 0; i < width; ++i) out_.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
    void Patch(size_t at, uint64_t value, int width) {
        for (int i = 0; i < width; ++i) out_[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }

    std::vector<uint8_t>& out_;
};

}  // namespace asfex
