// The bitmap library's image-file readers on arbitrary bytes. The first byte
// picks the BMP, TGA, GIF, PNG, JPEG or TIFF reader, or (any other value) the
// dispatch by signature at 32 and 8 bits; whatever decodes must be a picture
// of an allowed size with all its bytes.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>

#include "imaging/bitmap/bmp_codec.h"
#include "imaging/bitmap/gif_codec.h"
#include "imaging/bitmap/image_file.h"
#include "imaging/bitmap/jpeg_file_codec.h"
#include "imaging/bitmap/png_reader.h"
#include "imaging/bitmap/tga_codec.h"
#include "imaging/bitmap/tiff_reader.h"

namespace {

void Check(const std::optional<pixmora::FileImage>& image, size_t bytesPerPixel) {
    if (!image)
        return;
    const pixmora::ImageFileInfo& info = image->info;
    if (!pixmora::ImageSizeAllowed(info.width, info.height) ||
        image->bgra.size() != static_cast<size_t>(info.width) * info.height * bytesPerPixel)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const std::span<const uint8_t> file(data + 1, size - 1);
    switch (data[0]) {
    case 0: Check(pixmora::DecodeBmp(file), 4); break;
    case 1: Check(pixmora::DecodeTga(file), 4); break;
    case 2: Check(pixmora::DecodeGif(file), 4); break;
    case 3: Check(pixmora::DecodePng(file), 4); break;
    case 4: Check(pixmora::DecodeJpeg(file), 4); break;
    case 5: Check(pixmora::DecodeTiff(file), 4); break;
    default:
        Check(pixmora::DecodeImageFile(file, 32), 4);
        Check(pixmora::DecodeImageFile(file, 8), 1);
    }
    return 0;
}
