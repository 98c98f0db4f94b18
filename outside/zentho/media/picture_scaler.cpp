/*
 * Converts decoded planes into an RGB image of the wanted size and supplies the images to draw
 * into. Scale keeps its swscale context between pictures and corrects the colour range when the
 * source needs another. ScalableImage allocates the buffers, and ImagePool hands an image out
 * again once nobody else shares it. A Take is to be followed by its Return before the next Take,
 * since the pool remembers just one slot as taken.
 */
#include "outside/zentho/media/picture_scaler.h"

#include <QtGlobal>

extern "C" {
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

#include "outside/zentho/media/render_flags.h"

namespace zentho {

namespace {

AVPixelFormat PixelFormatOf(QImage::Format format) {
    if (format == QImage::Format_RGB16) return AV_PIX_FMT_RGB565;
    // Format_RGB32 is 0xffRRGGBB in native byte order.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    return AV_PIX_FMT_BGRA;
#else
    return AV_PIX_FMT_ARGB;
#endif
}

// The full-range ("J") formats as their limited-range twins plus a range flag.
AVPixelFormat WithoutFullRange(AVPixelFormat format, bool& fullRange) {
    fullRange = true;
    switch (format) {
        case AV_PIX_FMT_YUVJ420P: return AV_PIX_FMT_YUV420P;
        case AV_PIX_FMT_YUVJ422P: return AV_PIX_FMT_YUV422P;
        case AV_PIX_FMT_YUVJ444P: return AV_PIX_FMT_YUV444P;
        case AV_PIX_FMT_YUVJ440P: return AV_PIX_FMT_YUV440P;
        default: fullRange = false; return format;
    }
}

}  // namespace

// Copies pointers, not pixels, and takes no reference, so the frame must outlive the view.
PicturePlanes PicturePlanes::Of(const AVFrame& picture) {
    PicturePlanes planes;
    for (size_t i = 0; i < planes.data.size(); ++i) {
        planes.data[i] = picture.data[i];
        planes.linesize[i] = picture.linesize[i];
    }
    planes.width = picture.width;
    planes.height = picture.height;
    planes.format = static_cast<AVPixelFormat>(picture.format);
    return planes;
}

PictureScaler::~PictureScaler() { sws_freeContext(context_); }

bool PictureScaler::Scale(const PicturePlanes& planes, QImage& into, int flags) {
    if (planes.width <= 0 || planes.height <= 0 || into.isNull()) return false;
    bool fullRange = false;
    const AVPixelFormat source = WithoutFullRange(planes.format, fullRange);
    SwsContext* context = sws_getCachedContext(context_, planes.width, planes.height, source, into.width(),
                                               into.height(), PixelFormatOf(into.format()), flags, nullptr,
                                               nullptr, nullptr);
    context_ = context;  // sws_getCachedContext freed the old one when it made a new one
    if (context_ == nullptr) return false;
    // Every context starts limited-range; a full-range source says otherwise.
    int* inverse = nullptr;
    int* table = nullptr;
    int sourceRange = 0, targetRange = 0, brightness = 0, contrast = 0, saturation = 0;
    // Full-range and limited-range twins reach swscale as the same format, so a reused context may
    // still carry the range of the picture before: a YUV420P picture after a YUVJ420P one has to
    // set it back from 1 to 0.
    if (sws_getColorspaceDetails(context_, &inverse, &sourceRange, &table, &targetRange, &brightness, &contrast,
                                 &saturation) >= 0 &&
        sourceRange != (fullRange ? 1 : 0))
        sws_setColorspaceDetails(context_, inverse, fullRange ? 1 : 0, table, targetRange, brightness, contrast,
                                 saturation);
    uint8_t* target[4] = {into.bits(), nullptr, nullptr, nullptr};
    const int targetStride[4] = {static_cast<int>(into.bytesPerLine()), 0, 0, 0};
    // swscale returns the number of lines it wrote, so anything but the full height counts as
    // failure.
    return sws_scale(context_, planes.data.data(), planes.linesize.data(), 0, planes.height, target,
                     targetStride) == into.height();
}

QImage ScalableImage(QSize size, QImage::Format format) {
    constexpr int kTailBytes = 64;  // beyond swscale's widest overrun
    if (size.isEmpty()) return QImage();
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    // Rounded up to 4 bytes: 5 pixels of 16 bits are 10 bytes, and (10 + 3) / 4 * 4 = 12.
    const qsizetype bytesPerLine = (qsizetype{size.width()} * depth / 8 + 3) / 4 * 4;  // QImage's 32-bit rows
    auto* buffer = static_cast<uchar*>(av_malloc(static_cast<size_t>(bytesPerLine * size.height() + kTailBytes)));
    if (!buffer) return QImage();
    // The image owns the buffer from here: av_free runs when the last copy sharing it goes.
    return QImage(buffer, size.width(), size.height(), bytesPerLine, format, av_free, buffer);
}

QImage ImagePool::Take(QSize size, QImage::Format format) {
    for (size_t i = 0; i < images_.size(); ++i) {
        const size_t slot = (next_ + i) % images_.size();
        QImage& image = images_[slot];
        // isDetached is false for a null image as well, so empty slots are passed over here and
        // filled below.
        if (image.isDetached() && image.size() == size && image.format() == format) {
            taken_ = slot;
            // The move empties the slot. A plain copy would leave the buffer shared, and bits() in
            // Scale would then duplicate it.
            return std::move(image);
        }
    }
    taken_ = next_;
    images_[taken_] = QImage();
    return ScalableImage(size, format);
}

void ImagePool::Return(const QImage& image) {
    images_[taken_] = image;
    next_ = (taken_ + 1) % images_.size();
}

QImage::Format RenderFormat() { return Rgb16Rendering() ? QImage::Format_RGB16 : QImage::Format_RGB32; }

}  // namespace zentho
