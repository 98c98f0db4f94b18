// Bytes per pixel and row pitch of the bitmap formats, shared by every
// operation that walks pixels.
#pragma once

#include <cstdint>

namespace pixmora {

// A format of 64 or less is a bit count; otherwise components × bits / 8
// (0 for an unknown code).
int32_t BytesPerPixel(uint32_t format, int32_t bits) noexcept;

// (bytes per pixel × width + 63) / 64 × 64 in 64 bits, so callers can refuse
// rows that do not fit an int32.
int64_t RowPitch(int32_t width, uint32_t format, int32_t bits) noexcept;

} // namespace pixmora
