// GIF files in memory: the reader (giflib) takes the first frame (its
// transparent index, interlacing undone); the writer quantises the colours
// (ColourQuantiser), marks pixels with alpha below 128 transparent and
// writes one frame through the platform's GIF writer.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "imaging/bitmap/file_image.h"

namespace pixmora {

std::optional<FileImage> DecodeGif(std::span<const uint8_t> file);

// Empty when the picture cannot be written.
std::string EncodeGif(const uint8_t* bgra, int32_t width, int32_t height);

} // namespace pixmora
