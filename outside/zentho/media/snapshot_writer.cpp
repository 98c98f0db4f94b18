/*
 * Encodes an image in memory as BMP or JPEG and then passes the complete bytes to an atomic file
 * replacement, so a failed encoding never touches the target. The BMP is put together by hand,
 * header fields first and rows after, while TurboJPEG makes the JPEG. PictureAtSourceSize turns a
 * decoded frame into an image that the writers accept.
 */
#include "outside/zentho/media/snapshot_writer.h"

#include <turbojpeg.h>

#include <QtGlobal>

#include <cstdint>
#include <memory>
#include <string_view>

extern "C" {
#include <libswscale/swscale.h>
}

#include "foundation/helpers/log.h"
#include "outside/zentho/media/picture_scaler.h"
#include "platform/core/atomic_file.h"

namespace zentho {

namespace {

constexpr int kJpegQuality = 90;
// File header plus info header; their sum, 54, is also the offset of the first pixel.
constexpr uint32_t kBmpHeaderBytes = 14 + 40;
constexpr int32_t kBmpPixelsPerMetre = 2835;  // 72 dpi

// Only `text` is folded to lower case, so `suffix` has to be given in lower case.
bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    text.remove_prefix(text.size() - suffix.size());
    for (size_t i = 0; i < suffix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

void PutU16(std::string& out, uint16_t value) {
    out.push_back(static_cast<char>(value & 0xff));
    out.push_back(static_cast<char>(value >> 8));
}

// Low byte first whatever the host's byte order, as BMP stores its fields: 40 becomes the bytes
// 40, 0, 0, 0.
void PutU32(std::string& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xff));
}

bool WriteBytes(const std::string& bytes, const std::string& path) {
    if (core::ReplaceFileAtomically(path, bytes)) return true;
    CLog::Write(CLog::GetInstance(), 1, "picture not written: %s", path.c_str());
    return false;
}

struct TurboJpegFree {
    void operator()(void* handle) const { tjDestroy(handle); }
};
// The buffer comes from TurboJPEG's allocator, so it has to go back through tjFree.
struct TurboJpegBufferFree {
    void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

}  // namespace

bool WriteBmpFile(const QImage& picture, const std::string& path) {
    if (picture.isNull()) return false;
    // Format_BGR888 holds each row as the B, G, R bytes a BMP stores.
    const QImage rows = picture.convertToFormat(QImage::Format_BGR888);
    const uint32_t width = static_cast<uint32_t>(rows.width());
    const uint32_t height = static_cast<uint32_t>(rows.height());
    // BMP rows take a multiple of 4 bytes: 5 pixels are 15 bytes, and (15 + 3) & ~3 = 16, so one
    // byte of padding follows.
    const uint32_t rowBytes = (width * 3 + 3) & ~3u;
    const uint64_t imageBytes = uint64_t{rowBytes} * height;
    // The header's size fields hold 32 bits, so the total is worked out in 64 bits and a larger
    // picture is refused.
    if (imageBytes + kBmpHeaderBytes > UINT32_MAX) return false;

    std::string bytes;
    bytes.reserve(kBmpHeaderBytes + imageBytes);
    bytes += "BM";
    PutU32(bytes, static_cast<uint32_t>(kBmpHeaderBytes + imageBytes));
    PutU32(bytes, 0);
    PutU32(bytes, kBmpHeaderBytes);
    PutU32(bytes, 40);
    PutU32(bytes, width);
    PutU32(bytes, height);  // positive: rows run bottom-up
    PutU16(bytes, 1);
    PutU16(bytes, 24);
    PutU32(bytes, 0);  // no compression
    PutU32(bytes, static_cast<uint32_t>(imageBytes));
    PutU32(bytes, kBmpPixelsPerMetre);
    PutU32(bytes, kBmpPixelsPerMetre);
    PutU32(bytes, 0);
    PutU32(bytes, 0);
    // The comparison uses the value before the decrement, so height 3 visits rows 2, 1 and 0 and
    // then stops, which `y >= 0` could not do with an unsigned counter.
    for (uint32_t y = height; y-- > 0;) {
        bytes.append(reinterpret_cast<const char*>(rows.constScanLine(static_cast<int>(y))), width * 3);
        bytes.append(rowBytes - width * 3, '\0');
    }
    return WriteBytes(bytes, path);
}

bool WriteJpegFile(const QImage& picture, const std::string& path) {
    if (picture.isNull()) return false;
    const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    const int pixelFormat = TJPF_BGRX;
#else
    const int pixelFormat = TJPF_XRGB;
#endif
    const std::unique_ptr<void, TurboJpegFree> compressor(tjInitCompress());
    if (!compressor) return false;
    unsigned char* encoded = nullptr;
    unsigned long encodedBytes = 0;
    const int result = tjCompress2(compressor.get(), pixels.constBits(), pixels.width(),
                                   static_cast<int>(pixels.bytesPerLine()), pixels.height(), pixelFormat, &encoded,
                                   &encodedBytes, TJSAMP_420, kJpegQuality, 0);
    // Owned before the result is checked, so the error return also frees whatever was allocated.
    const std::unique_ptr<unsigned char, TurboJpegBufferFree> owned(encoded);
    if (result != 0 || encoded == nullptr) {
        CLog::Write(CLog::GetInstance(), 1, "JPEG not made for %s: %s", path.c_str(),
                    tjGetErrorStr2(compressor.get()));
        return false;
    }
    return WriteBytes(std::string(reinterpret_cast<const char*>(encoded), encodedBytes), path);
}

bool WritePictureFile(const QImage& picture, const std::string& path) {
    if (EndsWithIgnoringCase(path, ".jpg") || EndsWithIgnoringCase(path, ".jpeg"))
        return WriteJpegFile(picture, path);
    return WriteBmpFile(picture, path);
}

QImage PictureAtSourceSize(const AVFrame& picture) {
    if (picture.width <= 0 || picture.height <= 0) return QImage();
    // Not a plain QImage, because swscale may write past the end of the last row.
    QImage image = ScalableImage(QSize(picture.width, picture.height), QImage::Format_RGB32);
    if (image.isNull()) return QImage();
    PictureScaler scaler;
    if (!scaler.Scale(PicturePlanes::Of(picture), image, SWS_BICUBIC)) return QImage();
    return image;
}

}  // namespace zentho
