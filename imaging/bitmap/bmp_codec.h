// Windows bitmap files: the reader takes 1, 4, 8, 16, 24 and 32 bits per
// pixel, both row orders, RLE4 and RLE8 and bit-field masks; the writer makes
// 32-bit BI_RGB files, bottom row first.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "imaging/bitmap/file_image.h"

namespace pixmora {

std::optional<FileImage> DecodeBmp(std::span<const uint8_t> file);

// The file bytes of width × height B, G, R, A pixels, rows packed top down.
std::string EncodeBmp32(const uint8_t* bgra, int32_t width, int32_t height);

} // namespace pixmora
