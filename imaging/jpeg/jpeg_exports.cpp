// The twelve JPEG exports: argument checks, then the codec; nothing escapes as
// an exception and no failure writes an out argument.
#include <memory>

#include "imaging/jpeg/bgr_decoder.h"
#include "imaging/jpeg/imvex.h"
#include "imaging/jpeg/jpeg_codec.h"
#include "platform/core/call_guard.h"

namespace imvex {
namespace {

// Shared by the four encode exports. Results land in locals first and reach the caller's pointers
// only after Encode succeeds, so a failure leaves both untouched.
int32_t EncodeExport(JpegCodec* codec, JpegCodec::Encoding kind, const uint8_t* pixels, int32_t pitch,
                     int32_t width, int32_t height, uint8_t** jpeg, int32_t* jpegSize, int32_t quality) {
    if (codec == nullptr || jpeg == nullptr || jpegSize == nullptr) return 0;
    // A head is built from the size alone, so it is the one kind that accepts null pixels.
    if (kind != JpegCodec::Encoding::Head && pixels == nullptr) return 0;
    return core::GuardedCall(
        0,
        [&]() -> int32_t {
            uint8_t* bytes = nullptr;
            int32_t size = 0;
            // The plane is given without a channel count, which Encode fills in from the stream
            // form.
            if (!codec->Encode(kind, {pixels, pitch, width, height}, quality, bytes, size)) return 0;
            *jpeg = bytes;
            *jpegSize = size;
            return 1;
        });
}

// Shared by the body, whole and BGRX decodes; the pixel plane itself is checked inside Decode.
int32_t DecodeExport(JpegCodec* codec, JpegCodec::Decoding kind, const uint8_t* jpeg, int32_t size,
                     uint8_t* pixels, int32_t pitch, int32_t width, int32_t height) {
    // Must precede the cast to size_t, where a negative size such as -1 would turn into a huge
    // length.
    if (codec == nullptr || size <= 0) return 0;
    return core::GuardedCall(
        0,
        [&]() -> int32_t {
            return codec->Decode(kind, jpeg, static_cast<size_t>(size), {pixels, pitch, width, height}) ? 1 : 0;
        });
}

}  // namespace
}  // namespace imvex

// Any nonzero `locked` asks for the mutex. release() hands ownership to the caller, who ends it
// with Delete_Jpeg_Codec; a codec never deleted keeps its pool place.
JpegCodec* Create_Jpeg_Codec(int32_t bits, uint8_t locked) {
    return core::GuardedCall(static_cast<JpegCodec*>(nullptr),
                             [&] { return JpegCodec::Create(bits, locked != 0).release(); });
}

void Delete_Jpeg_Codec(JpegCodec* codec) {
    if (codec == nullptr) return;
    // Destroying a mutex that another thread holds is undefined, so a running call on a locked
    // codec is waited for first. The caller must start no further call on this codec. The wait has
    // its own guard, apart from the delete that follows.
    core::GuardedCall([&] { codec->WaitIdle(); });
    delete codec;
}

// Pitch and pixels have no effect on a head, and the 100 passed here matches the quality that
// EncodeHeadLocked sets itself.
int32_t Jpeg_EncodeHead(JpegCodec* codec, const uint8_t* pixels, int32_t pitch, int32_t width, int32_t height,
                        uint8_t** jpeg, int32_t* jpegSize) {
    return imvex::EncodeExport(codec, JpegCodec::Encoding::Head, pixels, pitch, width, height, jpeg, jpegSize, 100);
}

// The result lacks Huffman tables, so a decoder must load a matching head before it.
int32_t Jpeg_EncodeBody(JpegCodec* codec, const uint8_t* pixels, int32_t pitch, int32_t width, int32_t height,
                        uint8_t** jpeg, int32_t* jpegSize, int32_t quality) {
    return imvex::EncodeExport(codec, JpegCodec::Encoding::Body, pixels, pitch, width, height, jpeg, jpegSize,
                               quality);
}

int32_t Jpeg_EncodeWhole(JpegCodec* codec, const uint8_t* pixels, int32_t pitch, int32_t width, int32_t height,
                         uint8_t** jpeg, int32_t* jpegSize, int32_t quality) {
    return imvex::EncodeExport(codec, JpegCodec::Encoding::Whole, pixels, pitch, width, height, jpeg, jpegSize,
                               quality);
}

// On an 8-bit codec this takes the same grey form as Jpeg_EncodeWhole; only a 32-bit codec
// switches to three channels.
int32_t Jpeg_EncodeBGRX(JpegCodec* codec, const uint8_t* pixels, int32_t pitch, int32_t width, int32_t height,
                        uint8_t** jpeg, int32_t* jpegSize, int32_t quality) {
    return imvex::EncodeExport(codec, JpegCodec::Encoding::Bgrx, pixels, pitch, width, height, jpeg, jpegSize,
                               quality);
}

int32_t Jpeg_DecodeHead(JpegCodec* codec, const uint8_t* jpeg, int32_t size, int32_t* width, int32_t* height) {
    if (codec == nullptr || width == nullptr || height == nullptr || size <= 0) return 0;
    return core::GuardedCall(
        0,
        [&]() -> int32_t {
            // Locals keep the caller's width and height unchanged when the head is refused, even
            // though its tables may have been loaded by then.
            int32_t w = 0, h = 0;
            if (!codec->DecodeHead(jpeg, static_cast<size_t>(size), w, h)) return 0;
            *width = w;
            *height = h;
            return 1;
        });
}

int32_t Jpeg_DecodeBody(JpegCodec* codec, const uint8_t* jpeg, int32_t size, uint8_t* pixels, int32_t pitch,
                        int32_t width, int32_t height) {
    return imvex::DecodeExport(codec, JpegCodec::Decoding::Body, jpeg, size, pixels, pitch, width, height);
}

// The Decoding value does not change the work compared with Jpeg_DecodeBody, since Decode singles
// out only Bgrx.
int32_t Jpeg_DecodeWhole(JpegCodec* codec, const uint8_t* jpeg, int32_t size, uint8_t* pixels, int32_t pitch,
                         int32_t width, int32_t height) {
    return imvex::DecodeExport(codec, JpegCodec::Decoding::Whole, jpeg, size, pixels, pitch, width, height);
}

// With a 32-bit codec the destination takes three bytes per pixel, so a width of 100 needs a pitch
// of at least 300.
int32_t Jpeg_DecodeBGRX(JpegCodec* codec, const uint8_t* jpeg, int32_t size, uint8_t* pixels, int32_t pitch,
                        int32_t width, int32_t height) {
    return imvex::DecodeExport(codec, JpegCodec::Decoding::Bgrx, jpeg, size, pixels, pitch, width, height);
}

// The codec parameter is unnamed because no codec state is used: tables loaded by Jpeg_DecodeHead
// do not reach this call.
int32_t Jpeg_DecodeBGR(JpegCodec*, const uint8_t* jpeg, int32_t size, uint8_t* pixels, int32_t pitch, int32_t width,
                       int32_t height) {
    if (size <= 0) return 0;
    return core::GuardedCall(
        0,
        [&]() -> int32_t {
            return imvex::DecodeToBgr(jpeg, static_cast<size_t>(size), {pixels, pitch, width, height}) ? 1 : 0;
        });
}

// Takes no lock. Encoders write to this same buffer, so JPEG input placed here must be decoded
// before the next encode overwrites it.
uint8_t* Jpeg_GetDecodeBuf(JpegCodec* codec, int32_t* size) {
    if (codec == nullptr || size == nullptr) return nullptr;
    *size = static_cast<int32_t>(JpegCodec::kWorkSize);
    return codec->WorkBuffer();
}
