/*
 * Makes zero-filled pictures and reports a failed allocation as an empty result instead of an
 * exception.
 */
#include "imaging/bitmap/file_image.h"

#include <new>

namespace pixmora {

std::optional<FileImage> BlankFileImage(ImageFileKind kind, int64_t width, int64_t height, bool hasAlpha) {
    // Must come first: it keeps the int32_t casts lossless and the buffer within 2^28 bytes.
    if (!ImageSizeAllowed(width, height))
        return std::nullopt;
    try {
        return FileImage{{kind, static_cast<int32_t>(width), static_cast<int32_t>(height), hasAlpha},
                         std::vector<uint8_t>(static_cast<size_t>(width * height * 4), 0)};
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

} // namespace pixmora
