// Float-to-integer conversions of the pixel rules, checked: a NaN, an
// infinity or a value beyond the target type never reaches a cast.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

namespace pixmora {

// trunc(v) when it fits an int32.
inline std::optional<int32_t> TruncToInt32(double v) {
    if (!(v > -2147483649.0 && v < 2147483648.0))
        return std::nullopt;
    return static_cast<int32_t>(v);
}

// floor(v) when it fits an int32.
inline std::optional<int32_t> FloorToInt32(double v) {
    return TruncToInt32(std::floor(v));
}

// clamp(trunc(v)) to 0..255; NaN gives 0.
inline uint8_t TruncToByte(double v) {
    if (!(v > 0))
        return 0;
    return v >= 255 ? 255 : static_cast<uint8_t>(v);
}

// An integer clamped to 0..255.
inline uint8_t ClampToByte(int64_t v) {
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

} // namespace pixmora
