// Layout of the outline stream: little-endian 32-bit words, coordinates as
// IEEE floats, y downwards. A 32-byte header (tag, total length, box, first
// point) is followed by tagged records up to the end tag. Shared by the
// builder, the readers and every export; no state, no allocation.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

enum OutlineTag : uint32_t {
    OUTLINE_BEGIN = 1,
    OUTLINE_END = 8,
    OUTLINE_MOVE = 16,
    OUTLINE_LINE = 20,
    OUTLINE_CUBIC = 24,
    OUTLINE_QUAD = 25,
};

// Four floats: minX, minY, maxX, maxY.
struct OutlineBox {
    float minX;
    float minY;
    float maxX;
    float maxY;
};

namespace glyphar {

static_assert(std::endian::native == std::endian::little, "the stream is stored in host order");

inline constexpr size_t kHeaderLengthOffset = 4;
inline constexpr size_t kHeaderBoxOffset = 8;
inline constexpr size_t kFirstPointOffset = 24;
inline constexpr size_t kRecordsOffset = 32;

// Points a record carries after its tag (0 for any tag that ends a walk).
inline constexpr int PointsOfTag(uint32_t tag) {
    switch (tag) {
    case OUTLINE_MOVE:
    case OUTLINE_LINE: return 1;
    case OUTLINE_QUAD: return 2;
    case OUTLINE_CUBIC: return 3;
    default: return 0;
    }
}

inline uint32_t LoadWord(const uint8_t* at) {
    uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

inline float LoadFloat(const uint8_t* at) {
    float value;
    std::memcpy(&value, at, 4);
    return value;
}

inline void StoreWord(uint8_t* at, uint32_t value) { std::memcpy(at, &value, 4); }
inline void StoreFloat(uint8_t* at, float value) { std::memcpy(at, &value, 4); }

}  // namespace glyphar
