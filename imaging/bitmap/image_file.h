// The image-file layer of the bitmap library: reads a file whole, picks its
// reader by signature (never by extension), applies the alpha rule, and
// writes TGA, BMP, JPEG and GIF files chosen by extension under a temporary
// name that is renamed when complete. No call logs or throws; every call is
// reentrant (the readers keep no shared state).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "imaging/bitmap/file_image.h"

namespace pixmora {

// Files above this are not read.
inline constexpr int64_t kMaxImageFileBytes = int64_t{256} << 20;

// The picture of a file's bytes at `bits` 32 (B, G, R, A with the alpha
// rule: a file without an alpha channel, or whose alpha is 0 everywhere,
// loads opaque) or 8 (BT.601 luma of the colours, alpha ignored).
std::optional<FileImage> DecodeImageFile(std::span<const uint8_t> file, int bits);

// The same for a file: UTF-8 path, `\` taken as `/`.
std::optional<FileImage> LoadImageFile(const std::string& path, int bits);

// Writes width × height B, G, R, A pixels (rows packed) as the file type its
// extension names (.tga, .bmp, .jpg, .gif, any case). 1 on success; 0, and
// no file, for another extension, a side outside 1..65535 or any failure.
int32_t SaveImageFile(const std::string& path, const uint8_t* bgra, int32_t width, int32_t height);

// Writes bytes to path through a temporary file beside it; false, and no
// file left, on failure.
bool WriteFileBeside(const std::string& path, const std::string& bytes);

} // namespace pixmora
