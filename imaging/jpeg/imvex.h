// The JPEG and imaging library: a small JPEG codec for 8-bit grey and 32-bit
// pixel buffers (whole streams, and the table and image halves of abbreviated
// streams), and seven kernels on raw 8-bit pixel buffers: resize, row and
// column filter, Gaussian smoothing and a perspective warp. Qt-free; no call
// logs, prints or throws: failure is 0 or null.
#pragma once

#include <stdint.h>

#include "platform/core/export.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---------------------------------------------------------------------------
// Kernels. Pointers address the first byte of the first row, pitches are bytes
// from one row to the next, sizes are pixels. Every kernel gives 1 or 0 and
// checks its arguments before it writes anything: a size <= 0, a null pointer
// or a pitch below the row bytes gives 0 with the destination untouched.
//
// Numeric contract (callers depend on the exact bytes):
// - Resize is pixel-centred: destination column dx samples source
//   x = (dx + 0.5) * srcW / dstW - 0.5, clamped to [0, srcW - 1]; rows alike.
//   Mode 0 is nearest: column floor((dx + 0.5) * srcW / dstW). Every other mode
//   is point-sampled bilinear, no antialiasing on shrink: with x0 = floor(x),
//   wx = frac(x) in 1/2048 rounded half up (wy alike), neighbours a b / c d,
//   value = ((a(2048-wx) + b wx)(2048-wy) + (c(2048-wx) + d wx) wy + 2^21) >> 22.
//   Equal sizes copy exactly; halving the width gives (a + b + 1) / 2 of each
//   pixel pair. Four-channel images are resized byte by byte.
// - Row and column filters: dst[x] = sat(floor((sum over k of kernel[k] *
//   src[x + anchor - k] + divisor / 2) / divisor)), saturated to 0..255, along
//   rows (FilterRow8) or columns (FilterColumn8). With anchor 2r and 2r + 1
//   taps, output j sums source j .. j + 2r. The source must hold the pixels
//   that the taps reach; no border is added. Refused: kernelSize < 1, an
//   anchor outside 0 .. kernelSize - 1, a divisor <= 0, or
//   255 * sum |kernel| >= 2^31.
// - Gaussian: binomial and separable in exact integers: size 0 or 1 gives
//   [1 2 1]^T [1 2 1] / 16, size >= 2 gives [1 4 6 4 1]^T [1 4 6 4 1] / 256,
//   rounded half up, on the inner region r = 1 or 2 pixels in from each edge.
//   Out of place, each destination row's width * bytes-per-pixel bytes are
//   zeroed first, so the r-pixel frame ends 0; in place (dst == src) the frame
//   keeps its pixels and the result equals the out-of-place one. An inner
//   region smaller than 1 x 1 is refused.
// - Warp: the homography that takes the source rectangle's corners (0,0),
//   (W,0), (W,H), (0,H) to the quad's four points (x then y each). A
//   destination pixel whose centre lies inside the quad and maps inside
//   [0, W) x [0, H) is sampled bilinearly as above (edge-clamped); every other
//   pixel is untouched. A quad equal to the destination rectangle gives the
//   linear resize (within 1). A non-finite corner or a quad without an
//   inverse (three corners on one line) is refused.
// ---------------------------------------------------------------------------

CORVANE_EXPORT int32_t Imvex_Resize8(const uint8_t* src, int32_t srcPitch, int32_t srcWidth, int32_t srcHeight,
                                     uint8_t* dst, int32_t dstPitch, int32_t dstWidth, int32_t dstHeight,
                                     int32_t mode);
CORVANE_EXPORT int32_t Imvex_Resize32(const uint8_t* src, int32_t srcPitch, int32_t srcWidth, int32_t srcHeight,
                                      uint8_t* dst, int32_t dstPitch, int32_t dstWidth, int32_t dstHeight,
                                      int32_t mode);
CORVANE_EXPORT int32_t Imvex_FilterRow8(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch,
                                        int32_t width, int32_t height, const int32_t* kernel, int32_t kernelSize,
                                        int32_t anchor, int32_t divisor);
CORVANE_EXPORT int32_t Imvex_FilterColumn8(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch,
                                           int32_t width, int32_t height, const int32_t* kernel,
                                           int32_t kernelSize, int32_t anchor, int32_t divisor);
CORVANE_EXPORT int32_t Imvex_FilterGauss8(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch,
                                          int32_t width, int32_t height, int32_t size);
CORVANE_EXPORT int32_t Imvex_FilterGauss32(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch,
                                           int32_t width, int32_t height, int32_t size);
// quad: four points, x then y each, where (0,0), (W,0), (W,H), (0,H) land.
CORVANE_EXPORT int32_t Imvex_WarpPerspectiveQuad32(const uint8_t* src, int32_t srcPitch, int32_t srcWidth,
                                                   int32_t srcHeight, uint8_t* dst, int32_t dstPitch,
                                                   int32_t dstWidth, int32_t dstHeight, const double* quad);

// ---------------------------------------------------------------------------
// JPEG codec. A codec is made for 8 bits per pixel (one grey byte) or 32 (four
// bytes B, G, R, X); any other depth makes every call but Jpeg_DecodeBGR give
// 0. At most 8 codecs live at once: a ninth Create_Jpeg_Codec gives null.
// A codec made with `locked` may be shared by threads (each call holds its
// lock); otherwise one thread at a time.
//
// Streams:
// - 8-bit codec: one grey component; the BGRX calls act as the whole calls.
// - 32-bit codec, Whole/Head/Body: four components Y, Cb, Cr (JFIF, full
//   range) and the fourth byte, sampled Y 2x1, Cb 1x1, Cr 1x1, fourth 2x1,
//   without colour markers. Other decoders take it for CMYK.
// - 32-bit codec, BGRX calls: a standard 3-component YCbCr stream with 1x1
//   sampling; decoding writes 3-byte B, G, R pixels.
// - Head: the tables at quality 100 plus an application segment holding the
//   width, height and component count. Body: the image with its own
//   quantisation tables; its Huffman tables come from the head.
//
// Encoded bytes lie in the codec's 4 MiB work buffer until its next encode or
// deletion; a stream that does not fit gives 0. A decode writes only when the
// stream's size equals the caller's and pitch >= width * bytes per pixel;
// corrupt or truncated data gives 0. Baseline DCT is exact-integer both ways.
// ---------------------------------------------------------------------------

typedef struct JpegCodec JpegCodec;

// Capacity of each codec's work buffer, in bytes.
#define IMVEX_JPEG_WORK_SIZE 4194304

CORVANE_EXPORT JpegCodec* Create_Jpeg_Codec(int32_t bits, uint8_t locked);
// Null does nothing.
CORVANE_EXPORT void Delete_Jpeg_Codec(JpegCodec* codec);

CORVANE_EXPORT int32_t Jpeg_EncodeHead(JpegCodec* codec, const uint8_t* pixels, int32_t pitch, int32_t width,
                                       int32_t height, uint8_t** jpeg, int32_t* jpegSize);
CORVANE_EXPORT int32_t Jpeg_EncodeBody(JpegCodec* codec, const uint8_t* pixels, int32_t pitch, int32_t width,
                                       int32_t height, uint8_t** jpeg, int32_t* jpegSize, int32_t quality);
CORVANE_EXPORT int32_t Jpeg_EncodeWhole(JpegCodec* codec, const uint8_t* pixels, int32_t pitch, int32_t width,
                                        int32_t height, uint8_t** jpeg, int32_t* jpegSize, int32_t quality);
CORVANE_EXPORT int32_t Jpeg_EncodeBGRX(JpegCodec* codec, const uint8_t* pixels, int32_t pitch, int32_t width,
                                       int32_t height, uint8_t** jpeg, int32_t* jpegSize, int32_t quality);

// Loads the tables of a head (or of a whole stream); gives 1 with its size when
// its component count x 8 equals the codec's depth.
CORVANE_EXPORT int32_t Jpeg_DecodeHead(JpegCodec* codec, const uint8_t* jpeg, int32_t size, int32_t* width,
                                       int32_t* height);
CORVANE_EXPORT int32_t Jpeg_DecodeBody(JpegCodec* codec, const uint8_t* jpeg, int32_t size, uint8_t* pixels,
                                       int32_t pitch, int32_t width, int32_t height);
CORVANE_EXPORT int32_t Jpeg_DecodeWhole(JpegCodec* codec, const uint8_t* jpeg, int32_t size, uint8_t* pixels,
                                        int32_t pitch, int32_t width, int32_t height);
CORVANE_EXPORT int32_t Jpeg_DecodeBGRX(JpegCodec* codec, const uint8_t* jpeg, int32_t size, uint8_t* pixels,
                                       int32_t pitch, int32_t width, int32_t height);
// Any grey, 3-component or four-component stream of this codec's form into
// 3-byte B, G, R pixels; the codec is not used (null allowed) and no lock is
// taken. A four-component stream with a colour marker gives 0.
CORVANE_EXPORT int32_t Jpeg_DecodeBGR(JpegCodec* codec, const uint8_t* jpeg, int32_t size, uint8_t* pixels,
                                      int32_t pitch, int32_t width, int32_t height);

// The codec's work buffer (a place for JPEG input) and its size; null for null.
CORVANE_EXPORT uint8_t* Jpeg_GetDecodeBuf(JpegCodec* codec, int32_t* size);

#ifdef __cplusplus
}
#endif
