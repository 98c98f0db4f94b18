// GIF files through giflib over memory: the reader takes the first frame
// (its transparent index, interlacing undone); the writer quantises the
// colours (ColourQuantiser) and marks pixels with alpha below 128 transparent.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "imaging/bitmap/file_image.h"

namespace pixmora {

std::optional<FileImage> DecodeGif(std::span<const uint8_t> file);

// Empty when giflib fails.
std::string EncodeGif(const uint8_t* bgra, int32_t width, int32_t height);

} // namespace pixmora
