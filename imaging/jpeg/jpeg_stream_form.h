// The three stream forms of the codec and how each is set up in libjpeg,
// written from pixel rows and read back into them:
// - Grey: one component, pixels of one byte.
// - FourChannel: Y, Cb, Cr and the fourth byte as four components (sampled
//   Y 2x1, Cb 1x1, Cr 1x1, fourth 2x1; tables 0 for Y and the fourth, 1 for
//   Cb and Cr), no colour marker, from and to B, G, R, X pixels.
// - ThreeChannel: standard YCbCr with 1x1 sampling, read from B, G, R, X
//   pixels and decoded into B, G, R pixels.
// Integer DCT both ways; no optimised Huffman tables, so every stream of a
// form shares the standard ones. Called inside RunJpegGuarded.
#pragma once

#include <cstdint>
#include <vector>

#include "imaging/jpeg/jpeg_silent_errors.h"
#include "imaging/jpeg/plane.h"

namespace imvex {

enum class StreamForm { Grey, FourChannel, ThreeChannel };

// Bytes per pixel of the pixels a form is encoded from and decoded into.
int32_t EncodedPixelBytes(StreamForm form);
int32_t DecodedPixelBytes(StreamForm form);

// Colour space, components, sampling, tables and quality for `form`.
void ConfigureCompress(j_compress_ptr info, StreamForm form, int32_t width, int32_t height, int32_t quality);

// After jpeg_read_header: true when the stream has `form`'s component count
// (a four-component stream also no colour marker); it is then set up to
// decode as that form.
bool PrepareDecompress(j_decompress_ptr info, StreamForm form);

// After jpeg_read_header, for decoding any stream into B, G, R pixels: grey
// (B = G = R), three components, or the four-channel form without its fourth
// byte. Gives the form whose row loop reads it.
bool PrepareBgrDecompress(j_decompress_ptr info, StreamForm& rowForm);

// Scratch rows the row loops need for `form` at `width`, made before the
// guarded run so that the jump skips nothing that owns memory.
void SizeScratch(std::vector<uint8_t>& scratch, StreamForm form, int32_t width);

// Writes every row of `pixels` between jpeg_start_compress and
// jpeg_finish_compress.
void WriteRows(j_compress_ptr info, const ConstPlane& pixels, StreamForm form, uint8_t* scratch);

// Reads every scanline between jpeg_start_decompress and
// jpeg_finish_decompress into `pixels`: `outChannels` bytes per pixel (3 or 4
// for the four-channel form, otherwise the form's own).
void ReadRows(j_decompress_ptr info, const Plane& pixels, StreamForm form, int32_t outChannels, uint8_t* scratch);

}  // namespace imvex
