// The image-file layer's picture: what a reader found in a file and its
// pixels, B, G, R, A per pixel (straight colour), rows packed top down.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pixmora {

enum class ImageFileKind { Png, Jpeg, Gif, Bmp, Tiff, Tga };

struct ImageFileInfo {
    ImageFileKind kind;
    int32_t width;
    int32_t height;
    // The file stores an alpha channel (or a transparent colour or index).
    bool hasAlpha;
};

struct FileImage {
    ImageFileInfo info;
    std::vector<uint8_t> bgra; // 4 × width × height bytes
};

// Larger pictures are refused by every reader before it allocates.
inline constexpr int64_t kMaxImageSide = 32767;
inline constexpr int64_t kMaxImagePixels = int64_t{1} << 26;

inline bool ImageSizeAllowed(int64_t width, int64_t height) {
    return width >= 1 && height >= 1 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

// A picture of that size with every byte 0, or nothing when it is refused.
std::optional<FileImage> BlankFileImage(ImageFileKind kind, int64_t width, int64_t height, bool hasAlpha);

} // namespace pixmora
