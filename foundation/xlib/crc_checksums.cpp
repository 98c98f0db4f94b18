/*
 * Computes both checksums a byte at a time from tables built at compile time. Each step shifts the
 * register up by 8 bits and mixes in the entry picked by the byte shifted out and the next input
 * byte.
 */
#include "foundation/xlib/crc_checksums.h"

namespace {

constexpr CrcTable kCrc16Table = BuildCrc16Table(0x8005);
constexpr CrcTable kCrc32Table = BuildCrc32Table(0x04C10DB7);

}  // namespace

uint16_t Crc16(const void* data, size_t length) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint16_t crc = 0;
    for (size_t i = 0; i < length; ++i) {
        // The shift is done in int, so the cast drops the bits above 16. The single byte 0x01
        // picks entry 1 and gives 0x8005.
        crc = static_cast<uint16_t>((crc << 8) ^ kCrc16Table[((crc >> 8) ^ bytes[i]) & 0xFF]);
    }
    return crc;
}

uint32_t Crc32(const void* data, size_t length) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint32_t crc = 0;
    for (size_t i = 0; i < length; ++i) {
        crc = (crc << 8) ^ kCrc32Table[((crc >> 24) ^ bytes[i]) & 0xFF];
    }
    return crc;
}

uint32_t Crc32OfString(const std::string& text) { return Crc32(text.data(), text.size()); }
