// The raster engine's shape description, written from an outline stream: a
// 16-byte integer box (floor of the minima, ceiling of the maxima, control
// points included), then commands whose code byte is the outline tag they
// come from: move (absolute) and line (relative to the current point), 18
// bytes; quadratic, 36 bytes with its segment count; cubic, 52 bytes; the
// end code, 1 byte. Coordinates are little-endian float64.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace glyphar {

inline constexpr size_t kShapeBoxBytes = 16;
inline constexpr size_t kMoveCommandBytes = 18;
inline constexpr size_t kLineCommandBytes = 18;
inline constexpr size_t kQuadCommandBytes = 36;
inline constexpr size_t kCubicCommandBytes = 52;
inline constexpr uint16_t kCubicSegments = 16;

// Bytes of the shape of `outline`, or 0 when it has no first point.
size_t EngineShapeSize(const void* outline);

// Writes the shape into `shape` (EngineShapeSize bytes). False when a point
// is not finite or the box does not fit 32-bit integers.
bool WriteEngineShape(const void* outline, std::span<uint8_t> shape);

}  // namespace glyphar
