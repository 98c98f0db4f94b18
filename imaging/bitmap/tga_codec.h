// TGA files: the reader takes colour-mapped, true-colour and grey images,
// plain or run-length encoded (types 1, 2, 3, 9, 10, 11), with either
// origin; the writers make 32-bit true-colour files and the library's own
// 8-bit grey files with their trailer text.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "imaging/bitmap/file_image.h"

namespace pixmora {

// TGA has no signature: a header whose fields all hold values a TGA file can have.
bool LooksLikeTga(std::span<const uint8_t> file);

std::optional<FileImage> DecodeTga(std::span<const uint8_t> file);

// Type 2, 32 bits, descriptor 0x28 (top row first, 8 alpha bits).
std::string EncodeTga32(const uint8_t* bgra, int32_t width, int32_t height);

// Type 3, 8 bits, descriptor 8, the pixels as given, then the trailer text.
std::string EncodeTga8(const uint8_t* pixels, int32_t width, int32_t height);

} // namespace pixmora
