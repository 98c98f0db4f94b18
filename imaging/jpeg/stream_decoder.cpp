/*
 * Decodes a JPEG stream in two guarded steps: the first reads the header and settles the output
 * form, the second decodes the rows into the caller's plane. The scratch row buffer is sized
 * between them, once the form is accepted. A failure in either step aborts the decompress object,
 * which leaves it idle and ready for another stream.
 */
#include "imaging/jpeg/stream_decoder.h"

namespace imvex {

bool DecodeStream(j_decompress_ptr info, SilentJpegErrors& errors, const uint8_t* jpeg, size_t size,
                  const Plane& pixels, std::optional<StreamForm> form, std::vector<uint8_t>& scratch) {
    if (jpeg == nullptr || size == 0) return false;
    StreamForm rowForm = form.value_or(StreamForm::ThreeChannel);
    bool accepted = false;
    bool ran = RunJpegGuarded(errors, [&] {
        // The result at the end is judged by this count, so it has to cover this stream alone.
        info->err->num_warnings = 0;
        jpeg_mem_src(info, jpeg, static_cast<unsigned long>(size));
        jpeg_read_header(info, TRUE);
        if (info->image_width != static_cast<JDIMENSION>(pixels.width) ||
            info->image_height != static_cast<JDIMENSION>(pixels.height))
            return;
        accepted = form ? PrepareDecompress(info, *form) : PrepareBgrDecompress(info, rowForm);
    });
    if (!ran || !accepted) {
        jpeg_abort_decompress(info);
        return false;
    }
    SizeScratch(scratch, rowForm, pixels.width);
    uint8_t* rows = scratch.data();
    const int expectedComponents = DecodedPixelBytes(rowForm);
    bool shaped = false;
    ran = RunJpegGuarded(errors, [&] {
        jpeg_start_decompress(info);
        // The output size and component count are settled by jpeg_start_decompress; they are
        // compared before ReadRows touches the plane.
        shaped = info->output_width == static_cast<JDIMENSION>(pixels.width) &&
                 info->output_height == static_cast<JDIMENSION>(pixels.height) &&
                 info->output_components == expectedComponents;
        if (!shaped) return;
        ReadRows(info, pixels, rowForm, pixels.channels, rows);
        jpeg_finish_decompress(info);
    });
    if (!ran || !shaped) {
        jpeg_abort_decompress(info);
        return false;
    }
    // Libjpeg carries on after a warning, so the plane may already hold pixels when this gives
    // false.
    return info->err->num_warnings == 0;
}

}  // namespace imvex
