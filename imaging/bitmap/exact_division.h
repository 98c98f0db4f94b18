// Truncating divisions of the pixel rules without a divide instruction:
// a multiply by a 32-bit reciprocal is exact for every dividend below 2^24
// and divisor 1..255 (the error n·e/2^32, with e < divisor, stays below the
// smallest fraction 1/divisor).
#pragma once

#include <array>
#include <cstdint>

namespace pixmora {

inline constexpr std::array<uint64_t, 256> kReciprocals = [] {
    std::array<uint64_t, 256> table{};
    for (uint64_t d = 1; d < 256; ++d)
        table[d] = (uint64_t{1} << 32) / d + 1;
    return table;
}();

// n / d for n < 2^24 and 1 <= d <= 255.
inline uint32_t DivideSmall(uint32_t n, uint32_t d) {
    return static_cast<uint32_t>((uint64_t{n} * kReciprocals[d]) >> 32);
}

// n / 255 for n < 2^24.
inline uint32_t Divide255(uint32_t n) {
    return DivideSmall(n, 255);
}

} // namespace pixmora
