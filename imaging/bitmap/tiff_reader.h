// TIFF files through libtiff, read from memory with per-handle silent error
// handlers: 8-bit contiguous grey, RGB and RGBA by scanlines, every other
// layout through libtiff's RGBA reader (its premultiplied alpha made straight).
#pragma once

#include <optional>
#include <span>

#include "imaging/bitmap/file_image.h"

namespace pixmora {

std::optional<FileImage> DecodeTiff(std::span<const uint8_t> file);

} // namespace pixmora
