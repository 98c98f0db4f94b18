// JPEG files through libjpeg-turbo with the imaging libraries' silent error
// manager: any colour space libjpeg converts to RGB is read (grey, YCbCr,
// Adobe CMYK/YCCK), and files are written at quality 100 with 4:4:4 sampling
// and no alpha.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "imaging/bitmap/file_image.h"

namespace pixmora {

std::optional<FileImage> DecodeJpeg(std::span<const uint8_t> file);

// Empty when libjpeg fails.
std::string EncodeJpeg(const uint8_t* bgra, int32_t width, int32_t height);

} // namespace pixmora
