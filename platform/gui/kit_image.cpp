#include "platform/gui/kit_image.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include "platform/gui/dc.h"
#include "platform/gui/file_text.h"

namespace gui {

namespace {

uint32_t LoadLe16(const QByteArray& data, qsizetype offset) {
    return uint32_t(uint8_t(data[offset])) | uint32_t(uint8_t(data[offset + 1])) << 8;
}

uint32_t LoadLe32(const QByteArray& data, qsizetype offset) {
    return LoadLe16(data, offset) | LoadLe16(data, offset + 2) << 16;
}

uint32_t LoadBe16(const QByteArray& data, qsizetype offset) {
    return uint32_t(uint8_t(data[offset])) << 8 | uint32_t(uint8_t(data[offset + 1]));
}

// Qt's JPEG reader fills a cut-off stream with grey and reports success.
// Walks the marker segments (so an embedded thumbnail's end does not count)
// and answers whether the end-of-image marker is there.
bool JpegReachesEnd(const QByteArray& data) {
    const qsizetype size = data.size();
    if (size < 2 || uint8_t(data[0]) != 0xFF || uint8_t(data[1]) != 0xD8) return false;
    qsizetype pos = 2;
    while (true) {
        // Like the decoder, skip stray bytes up to the next marker.
        while (pos < size && uint8_t(data[pos]) != 0xFF) ++pos;
        while (pos < size && uint8_t(data[pos]) == 0xFF) ++pos;
        if (pos >= size) return false;
        const uint8_t marker = uint8_t(data[pos++]);
        if (marker == 0xD9) return true;
        const bool standalone = marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8);
        if (standalone) continue;
        if (size - pos < 2) return false;
        const qsizetype length = LoadBe16(data, pos);
        if (length < 2 || size - pos < length) return false;
        pos += length;
        if (marker != 0xDA) continue;
        // Entropy-coded data: FF 00 is a stuffed byte and FF D0..D7 a restart
        // marker; any other FF xx ends the scan.
        while (true) {
            while (pos < size && uint8_t(data[pos]) != 0xFF) ++pos;
            if (size - pos < 2) return false;
            const uint8_t next = uint8_t(data[pos + 1]);
            if (next != 0x00 && !(next >= 0xD0 && next <= 0xD7)) break;
            pos += 2;
        }
    }
}

// Qt's BMP reader stops at the end of a cut-off file and reports success.
// For uncompressed pixels the header says how many bytes must follow.
bool BmpPixelsPresent(const QByteArray& data) {
    constexpr qsizetype kFileHeader = 14;
    if (data.size() < kFileHeader + 4) return false;
    const uint64_t pixelOffset = LoadLe32(data, 10);
    const uint32_t infoSize = LoadLe32(data, kFileHeader);
    int64_t width = 0;
    int64_t height = 0;
    uint32_t bitCount = 0;
    uint32_t compression = 0;
    if (infoSize == 12) {
        if (data.size() < kFileHeader + 12) return false;
        width = LoadLe16(data, 18);
        height = LoadLe16(data, 20);
        bitCount = LoadLe16(data, 24);
    } else {
        if (data.size() < kFileHeader + 20) return false;
        width = int32_t(LoadLe32(data, 18));
        height = int32_t(LoadLe32(data, 22));
        bitCount = LoadLe16(data, 28);
        compression = LoadLe32(data, 30);
    }
    constexpr uint32_t kRgb = 0;
    constexpr uint32_t kBitFields = 3;
    constexpr uint32_t kAlphaBitFields = 6;
    if (compression != kRgb && compression != kBitFields && compression != kAlphaBitFields) {
        return true;  // run-length data has no size to check; the reader decides
    }
    if (width <= 0 || bitCount == 0 || bitCount > 32) return true;  // the reader refuses these
    const uint64_t stride = (uint64_t(width) * bitCount + 31) / 32 * 4;
    const uint64_t rows = uint64_t(height < 0 ? -height : height);
    return pixelOffset + stride * rows <= uint64_t(data.size());
}

KitImageFormat FormatFromName(const QByteArray& name) {
    if (name == "bmp") return KitImageFormat::Bmp;
    if (name == "jpeg" || name == "jpg") return KitImageFormat::Jpeg;
    if (name == "png") return KitImageFormat::Png;
    if (name == "gif") return KitImageFormat::Gif;
    if (name == "ico") return KitImageFormat::Ico;
    return KitImageFormat::Other;
}

QByteArray NameOfFormat(KitImageFormat format) {
    switch (format) {
        case KitImageFormat::Bmp: return "bmp";
        case KitImageFormat::Jpeg: return "jpeg";
        case KitImageFormat::Png: return "png";
        case KitImageFormat::Gif: return "gif";
        case KitImageFormat::Ico: return "ico";
        case KitImageFormat::None:
        case KitImageFormat::Other: break;
    }
    return {};
}

bool IsComplete(const QByteArray& data, KitImageFormat format) {
    if (format == KitImageFormat::Jpeg) return JpegReachesEnd(data);
    if (format == KitImageFormat::Bmp) return BmpPixelsPresent(data);
    return true;
}

}  // namespace

bool KitImage::LoadFile(const QString& path) {
    Clear();
    if (path.isEmpty()) return false;
    // A file larger than the biggest picture the reader may allocate is not
    // read into memory at all.
    const int megabytes = QImageReader::allocationLimit();
    const uint64_t limit = megabytes > 0 ? uint64_t(megabytes) << 20 : UINT64_MAX;
    const auto data = ReadFileBytes(path, limit);
    if (!data) return false;
    return LoadMemory(reinterpret_cast<const uint8_t*>(data->constData()), data->size());
}

bool KitImage::LoadMemory(const uint8_t* bytes, int64_t length, KitImageFormat format) {
    Clear();
    if (!bytes || length <= 0) return false;
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), length);
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray forced = NameOfFormat(format);
    QImageReader reader(&buffer, forced);
    if (forced.isEmpty()) {
        reader.setDecideFormatFromContent(true);
    } else {
        reader.setAutoDetectImageFormat(false);
    }
    const KitImageFormat found = FormatFromName(reader.format());
    if (reader.format().isEmpty() || !IsComplete(data, found)) return false;
    QImage decoded;
    if (!reader.read(&decoded) || decoded.isNull()) return false;
    // Converted once here, so every paint blends without a conversion.
    image_ = decoded.convertToFormat(decoded.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                               : QImage::Format_RGB32);
    if (image_.isNull()) return false;
    format_ = found;
    return true;
}

void KitImage::Clear() {
    image_ = QImage();
    format_ = KitImageFormat::None;
    scaled_ = QImage();
}

bool KitImage::Draw(Dc& dc, const RECT& destination, bool smooth, const RECT* clip) {
    if (!IsValid()) return false;
    const QSize size(destination.right - destination.left, destination.bottom - destination.top);
    // Larger targets are stretched while drawing rather than kept in memory.
    constexpr qint64 kLargestKeptArea = 3840 * 2160;
    if (size.isEmpty() || size == image_.size() ||
        qint64(size.width()) * size.height() > kLargestKeptArea) {
        dc.DrawImage(image_, destination, smooth, clip);
        return true;
    }
    if (scaled_.size() != size || scaledSmooth_ != smooth) {
        scaled_ = image_.scaled(size, Qt::IgnoreAspectRatio,
                                smooth ? Qt::SmoothTransformation : Qt::FastTransformation);
        scaledSmooth_ = smooth;
    }
    dc.DrawImage(scaled_.isNull() ? image_ : scaled_, destination, smooth, clip);
    return true;
}

}  // namespace gui
