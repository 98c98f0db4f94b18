// Scaling decoded pictures into QImages with swscale, straight from the
// decoded planes.
#pragma once

#include <QImage>
#include <QSize>

#include <array>
#include <cstdint>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

struct SwsContext;

namespace zentho {

// A view of a picture's planes. A crop narrows it, a colour adjustment
// points it at adjusted copies; the decoded picture itself is never written.
struct PicturePlanes {
    std::array<const uint8_t*, 4> data{};
    std::array<int, 4> linesize{};
    int width = 0;
    int height = 0;
    AVPixelFormat format = AV_PIX_FMT_NONE;

    static PicturePlanes Of(const AVFrame& picture);
};

// One cached SwsContext, made again only when the source size or format,
// the target size or format or the flags change.
class PictureScaler {
public:
    PictureScaler() = default;
    ~PictureScaler();
    PictureScaler(const PictureScaler&) = delete;
    PictureScaler& operator=(const PictureScaler&) = delete;

    // Scales `planes` to the whole of `into` (Format_RGB32 or Format_RGB16)
    // with SWS_FAST_BILINEAR or SWS_BICUBIC as `flags`. False, leaving
    // `into` unspecified, when swscale cannot.
    bool Scale(const PicturePlanes& planes, QImage& into, int flags);

private:
    SwsContext* context_ = nullptr;
};

// An image swscale may write into: its buffer reaches past the last row,
// since swscale writes up to 32 bytes beyond a row's end for packed RGB
// widths that are not a multiple of its vector size. Null when out of memory.
QImage ScalableImage(QSize size, QImage::Format format);

// Three images reused in turn, so that playing allocates nothing per
// picture. An image is written only while no one else holds it: it is taken
// out of the pool, drawn, and a shared copy put back when it is handed on.
// A slot still shared (a sink holds the image) is passed over, since writing
// into it would copy it anyway; when all three are shared, the oldest is
// dropped for a new image and its holders keep the old buffer.
class ImagePool {
public:
    // An image of `size` and `format` that no one else holds; stale contents.
    QImage Take(QSize size, QImage::Format format);
    // Keeps a shared copy of the image last taken, to be reused once every
    // other holder has let it go.
    void Return(const QImage& image);

private:
    std::array<QImage, 3> images_;
    size_t taken_ = 0;  // the slot the image last taken came from
    size_t next_ = 0;   // the slot tried first, the oldest
};

// Format_RGB16 while the 16-bit drawing flag is on, else Format_RGB32.
QImage::Format RenderFormat();

}  // namespace zentho
