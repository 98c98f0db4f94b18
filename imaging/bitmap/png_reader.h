// PNG files through libpng: every colour type and depth comes out as 8-bit
// B, G, R, A (palettes and tRNS expanded, 16-bit samples scaled, interlacing
// undone). libpng's messages are silenced and its errors end the decode.
#pragma once

#include <optional>
#include <span>

#include "imaging/bitmap/file_image.h"

namespace pixmora {

std::optional<FileImage> DecodePng(std::span<const uint8_t> file);

} // namespace pixmora
