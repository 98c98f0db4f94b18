/*
 * Writes and finds a small private segment that records an image's size and component count in a
 * JPEG stream. InsertHeadSegment opens a gap after the SOI and fills it in place; FindHeadSegment
 * walks the markers from the SOI and hands each candidate to ParseHeadData. The field order and
 * sizes in the writer and the parser must change together.
 */
#include "imaging/jpeg/head_segment.h"

#include <cstring>

#include "platform/core/byte_reader.h"

namespace imvex {
namespace {

constexpr uint8_t kHeadMarker = 0xEF;  // APP15
constexpr uint8_t kHeadIdentifier[6] = {'I', 'M', 'V', 'E', 'X', 0};
// 19 - 4 = 15 bytes: the identifier, two 32-bit sizes and the component byte, without marker and
// length.
constexpr size_t kHeadDataSize = kHeadSegmentSize - 4;

// Stores the low byte first on any host: 640 becomes 80 02 00 00 in hex.
void PutU32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

bool ReadU16BigEndian(core::ByteReader& reader, uint16_t& out) {
    uint8_t high = 0, low = 0;
    if (!reader.ReadU8(high)) return false;
    if (!reader.ReadU8(low)) return false;
    out = static_cast<uint16_t>(high << 8 | low);
    return true;
}

std::optional<HeadInfo> ParseHeadData(std::span<const uint8_t> data) {
    core::ByteReader reader(data);
    uint8_t identifier[sizeof kHeadIdentifier];
    HeadInfo info;
    if (!reader.ReadBytes(identifier, sizeof identifier) ||
        std::memcmp(identifier, kHeadIdentifier, sizeof identifier) != 0)
        return std::nullopt;
    if (!reader.ReadU32(info.width) || !reader.ReadU32(info.height) || !reader.ReadU8(info.components))
        return std::nullopt;
    return info;
}

}  // namespace

bool InsertHeadSegment(uint8_t* stream, size_t& size, size_t capacity, const HeadInfo& info) {
    // Testing size > capacity first keeps the unsigned capacity - size from wrapping.
    if (size < 2 || size > capacity || stream[0] != 0xFF || stream[1] != 0xD8 || capacity - size < kHeadSegmentSize) return false;
    std::memmove(stream + 2 + kHeadSegmentSize, stream + 2, size - 2);
    uint8_t* at = stream + 2;
    at[0] = 0xFF;
    at[1] = kHeadMarker;
    // The length field is big-endian and counts itself but not the marker, so it holds 17.
    at[2] = static_cast<uint8_t>((kHeadSegmentSize - 2) >> 8);
    at[3] = static_cast<uint8_t>(kHeadSegmentSize - 2);
    std::memcpy(at + 4, kHeadIdentifier, sizeof kHeadIdentifier);
    PutU32(at + 10, info.width);
    PutU32(at + 14, info.height);
    at[18] = info.components;
    size += kHeadSegmentSize;
    return true;
}

std::optional<HeadInfo> FindHeadSegment(const uint8_t* stream, size_t size) {
    core::ByteReader reader(stream, size);
    uint8_t first = 0, second = 0;
    if (!reader.ReadU8(first) || !reader.ReadU8(second) || first != 0xFF || second != 0xD8) return std::nullopt;
    for (;;) {
        uint8_t byte = 0;
        if (!reader.ReadU8(byte) || byte != 0xFF) return std::nullopt;
        uint8_t marker = 0xFF;
        while (marker == 0xFF)  // fill bytes
            if (!reader.ReadU8(marker)) return std::nullopt;
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // EOI, or the first scan
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        uint16_t length = 0;
        // The length includes its own two bytes; refusing values below 2 keeps length - 2 from
        // wrapping.
        if (!ReadU16BigEndian(reader, length) || length < 2) return std::nullopt;
        std::span<const uint8_t> data;
        if (!reader.ReadSpan(length - 2u, data)) return std::nullopt;
        // An APP15 segment with another identifier is passed over and the walk goes on; bytes
        // beyond the expected 15 are ignored.
        if (marker == kHeadMarker && data.size() >= kHeadDataSize)
            if (auto info = ParseHeadData(data)) return info;
    }
}

}  // namespace imvex
