// Sets every byte of an image outside a byte rectangle to one value.
#pragma once

#include <cstdint>

namespace pixmora {

// [left, right) × [top, bottom) in bytes and rows, clamped to the image;
// a rectangle that is empty after clamping leaves nothing out, so the whole
// image takes the value.
void FillOutsideRect(uint8_t* pixels, int32_t pitch, int32_t height, int32_t left, int32_t top, int32_t right,
                     int32_t bottom, uint8_t value) noexcept;

} // namespace pixmora
