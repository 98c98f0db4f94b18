/*
 * Decodes and encodes JPEG data in memory, with each libjpeg stage that can fail run under
 * RunJpegGuarded, which reports failure as false. Decoding goes in steps: create, read the header
 * and check the size, allocate the picture outside the guard, then read the rows straight into it.
 * Four-component pictures arrive as CMYK in the same 4-byte layout and are converted in place at
 * the end. Encoding runs the opposite way into a buffer that libjpeg allocates and that is copied
 * into a string.
 */
#include "imaging/bitmap/jpeg_file_codec.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "imaging/jpeg/jpeg_silent_errors.h"

namespace pixmora {
namespace {

// Reads the header and checks the size; the pixels are read only once the
// picture is allowed. Runs inside the guard, so it owns nothing non-trivial.
bool ReadJpegHeader(jpeg_decompress_struct& info, const uint8_t* data, size_t size) {
    // libjpeg reads from the caller's bytes, so they must stay valid until the last row has been
    // read.
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
        return false;
    // The output colour space has to be set after the header is read and before decompression
    // starts. Both choices give 4 bytes per pixel, which the row reader's stride depends on.
    if (info.num_components == 4) {
        info.out_color_space = JCS_CMYK; // converted below; libjpeg has no CMYK to RGB
    } else {
        info.out_color_space = JCS_EXT_BGRA;
    }
    info.dct_method = JDCT_ISLOW;
    return ImageSizeAllowed(info.image_width, info.image_height);
}

void ReadJpegRows(jpeg_decompress_struct& info, uint8_t* pixels) {
    jpeg_start_decompress(&info);
    const size_t stride = size_t{info.output_width} * 4;
    while (info.output_scanline < info.output_height) {
        // jpeg_read_scanlines advances output_scanline, so the row pointer is worked out afresh on
        // each pass.
        JSAMPROW row = pixels + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
}

// Adobe files store CMYK inverted; K multiplies each colour.
void CmykToBgra(uint8_t* pixels, size_t count, bool inverted) {
    for (size_t i = 0; i < count; ++i) {
        uint8_t* p = pixels + 4 * i;
        uint32_t c = p[0], m = p[1], y = p[2], k = p[3];
        // Brings plain CMYK to the inverted form, where 255 means no ink. Plain red (0, 255, 255,
        // 0) becomes (255, 0, 0, 255), and the products below then give B 0, G 0, R 255.
        if (!inverted)
            c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        p[0] = static_cast<uint8_t>(y * k / 255);
        p[1] = static_cast<uint8_t>(m * k / 255);
        p[2] = static_cast<uint8_t>(c * k / 255);
        p[3] = 255;
    }
}

} // namespace

std::optional<FileImage> DecodeJpeg(std::span<const uint8_t> file) {
    if (file.size() < 3 || file[0] != 0xFF || file[1] != 0xD8)
        return std::nullopt;
    imvex::SilentJpegErrors errors{};
    // Zeroed so that destroying it does no harm even if creation fails. The error manager is
    // attached before creation, which already reports through it.
    jpeg_decompress_struct info{};
    info.err = imvex::UseSilentErrors(errors);
    bool ok = imvex::RunJpegGuarded(errors, [&] {
        jpeg_create_decompress(&info);
        // Creation clears most of the struct, so the scan limit must be set after it.
        imvex::UseScanLimit(&info, errors);
    });
    // Kept apart from ok: a header can read without error and still describe a size that is
    // refused.
    bool allowed = false;
    ok = ok && imvex::RunJpegGuarded(errors, [&] { allowed = ReadJpegHeader(info, file.data(), file.size()); });
    std::optional<FileImage> image;
    if (ok && allowed)
        image = BlankFileImage(ImageFileKind::Jpeg, info.image_width, info.image_height, false);
    uint8_t* pixels = image ? image->bgra.data() : nullptr;
    ok = ok && pixels != nullptr && imvex::RunJpegGuarded(errors, [&] { ReadJpegRows(info, pixels); });
    const bool cmyk = info.out_color_space == JCS_CMYK;
    const bool adobe = info.saw_Adobe_marker != 0;
    // Reached on success and failure alike, so no return may be added between creation and this
    // line.
    jpeg_destroy_decompress(&info);
    if (!ok)
        return std::nullopt;
    if (cmyk)
        CmykToBgra(image->bgra.data(), image->bgra.size() / 4, adobe);
    return image;
}

std::string EncodeJpeg(const uint8_t* bgra, int32_t width, int32_t height) {
    imvex::SilentJpegErrors errors{};
    jpeg_compress_struct info{};
    info.err = imvex::UseSilentErrors(errors);
    // A null buffer with size 0 makes jpeg_mem_dest allocate the output itself; the caller then
    // has to release it with free.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    bool ok = imvex::RunJpegGuarded(errors, [&] { jpeg_create_compress(&info); });
    ok = ok && imvex::RunJpegGuarded(errors, [&] {
        jpeg_mem_dest(&info, &buffer, &size);
        info.image_width = static_cast<JDIMENSION>(width);
        info.image_height = static_cast<JDIMENSION>(height);
        info.input_components = 4;
        info.in_color_space = JCS_EXT_BGRX; // the alpha byte is left out
        // The defaults depend on in_color_space and overwrite quality and sampling, so the input
        // fields come before this call and the settings below after it.
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, 100, TRUE);
        info.dct_method = JDCT_ISLOW;
        for (int c = 0; c < info.num_components; ++c)
            info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
        // libjpeg refuses sides above 65500, so sizes from there up to SaveImageFile's 65535 fail
        // and give an empty string.
        jpeg_start_compress(&info, TRUE);
        const size_t stride = static_cast<size_t>(width) * 4;
        while (info.next_scanline < info.image_height) {
            JSAMPROW row = const_cast<uint8_t*>(bgra) + stride * info.next_scanline;
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
    });
    jpeg_destroy_compress(&info);
    std::string out;
    if (ok && buffer != nullptr)
        out.assign(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return out;
}

} // namespace pixmora
