/*
 * Decodes a PNG held in memory by letting libpng write its rows straight into the result's pixel
 * buffer. DecodePng checks the signature, reads the header, sets the conversions and only then
 * allocates the image. An error inside libpng or ReadPngBytes reaches PngErrorJump, which jumps
 * back to the setjmp in DecodePng, and the decode returns nothing.
 */
#include "imaging/bitmap/png_reader.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace pixmora {
namespace {

struct PngSource {
    std::span<const uint8_t> bytes;
    size_t position = 0;
};

void ReadPngBytes(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // `position` never passes the size, so the subtraction cannot wrap. png_error does not return,
    // so a short read never reaches the copy.
    if (count > source->bytes.size() - source->position)
        png_error(png, "truncated");
    std::memcpy(out, source->bytes.data() + source->position, count);
    source->position += count;
}

[[noreturn]] void PngErrorJump(png_structp png, png_const_charp) {
    // libpng requires that an error handler never returns.
    png_longjmp(png, 1);
}

void PngWarningIgnored(png_structp, png_const_charp) {}

// The libpng objects of one decode, destroyed on every way out.
struct PngDecoder {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngDecoder() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
};

} // namespace

std::optional<FileImage> DecodePng(std::span<const uint8_t> file) {
    if (file.size() < 8 || png_sig_cmp(file.data(), 0, 8) != 0)
        return std::nullopt;
    PngDecoder decoder;
    decoder.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngErrorJump, PngWarningIgnored);
    if (decoder.png == nullptr)
        return std::nullopt;
    decoder.info = png_create_info_struct(decoder.png);
    if (decoder.info == nullptr)
        return std::nullopt;
    PngSource source{file};
    // Everything that must be destroyed after a jump lives outside this frame.
    std::optional<FileImage> image;
    std::vector<png_bytep> rows;
    // This must come before the reading calls below, since their errors land here.
    if (setjmp(png_jmpbuf(decoder.png)) != 0) {
        image.reset();
        return std::nullopt;
    }
    png_set_read_fn(decoder.png, &source, ReadPngBytes);
    // Larger sides fail in png_read_info, before any pixel memory is allocated.
    png_set_user_limits(decoder.png, static_cast<png_uint_32>(kMaxImageSide), static_cast<png_uint_32>(kMaxImageSide));
    png_set_chunk_malloc_max(decoder.png, 64u << 20);
    png_read_info(decoder.png, decoder.info);
    const png_uint_32 width = png_get_image_width(decoder.png, decoder.info);
    const png_uint_32 height = png_get_image_height(decoder.png, decoder.info);
    const int colourType = png_get_color_type(decoder.png, decoder.info);
    const bool transparentColour = png_get_valid(decoder.png, decoder.info, PNG_INFO_tRNS) != 0;
    // Taken before the conversions, because afterwards every image has an alpha channel.
    const bool hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || transparentColour;

    png_set_expand(decoder.png); // palettes, low grey depths and tRNS
    png_set_scale_16(decoder.png);
    png_set_gray_to_rgb(decoder.png);
    png_set_bgr(decoder.png);
    // Adds opaque alpha only where the file supplied none.
    png_set_add_alpha(decoder.png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(decoder.png);
    png_read_update_info(decoder.png, decoder.info);
    // The row pointers below are spaced width × 4 bytes apart, so a longer converted row would
    // overrun its slot.
    if (png_get_rowbytes(decoder.png, decoder.info) != size_t{width} * 4)
        return std::nullopt;

    image = BlankFileImage(ImageFileKind::Png, width, height, hasAlpha);
    if (!image)
        return std::nullopt;
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = image->bgra.data() + size_t{y} * width * 4;
    png_read_image(decoder.png, rows.data());
    return image;
}

} // namespace pixmora
