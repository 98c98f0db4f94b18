// The utility library's table-driven CRCs: most significant bit first, start
// 0, no reflection and no final XOR. Crc16 is CRC-16/UMTS (polynomial 0x8005);
// Crc32 uses 0x04C10DB7, which is not the common CRC-32 polynomial and must
// stay so for the values it was used for. The tables are constants, so any
// number of threads may run both at once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

using CrcTable = std::array<uint32_t, 256>;

// The table of a polynomial; CRC-16 entries are zero-extended to 32 bits.
constexpr CrcTable BuildCrcTable(uint32_t polynomial, unsigned width) {
    const uint32_t top = 1u << (width - 1);
    const uint32_t mask = width == 32 ? 0xFFFFFFFFu : (1u << width) - 1;
    CrcTable table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t r = 0;
        uint32_t c = i << (width - 8);
        for (int bit = 0; bit < 8; ++bit) {
            r = ((r ^ c) & top) != 0 ? (r << 1) ^ polynomial : r << 1;
            c <<= 1;
        }
        table[i] = r & mask;
    }
    return table;
}
constexpr CrcTable BuildCrc16Table(uint16_t polynomial) { return BuildCrcTable(polynomial, 16); }
constexpr CrcTable BuildCrc32Table(uint32_t polynomial) { return BuildCrcTable(polynomial, 32); }

uint16_t Crc16(const void* data, size_t length);
uint32_t Crc32(const void* data, size_t length);
// Crc32 of the string's bytes, no terminator.
uint32_t Crc32OfString(const std::string& text);
