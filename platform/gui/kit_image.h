// The image kit: one decoded picture (JPEG, PNG with alpha, BMP, ...) and its
// drawing. The format is always recognised from the content, whatever a file's
// extension says. Decoding is outside input: Qt's reader allocation limit
// stays in force and corrupt or truncated data gives no image.
#pragma once

#include <QImage>
#include <QString>

#include <cstdint>

#include "platform/core/win_types.h"

namespace gui {

class Dc;

// Format codes of the kit; None means "no image" and, passed to LoadMemory,
// "recognise from the content".
enum class KitImageFormat : int32_t {
    None = 0,
    Bmp = 1,
    Jpeg = 2,
    Png = 3,
    Gif = 4,
    Ico = 5,
    Other = 6,  // any further format Qt's readers know
};

class KitImage {
public:
    // Each load drops the held picture first, so a failed load leaves none.
    bool LoadFile(const QString& path);
    bool LoadMemory(const uint8_t* bytes, int64_t length,
                    KitImageFormat format = KitImageFormat::None);
    void Clear();

    bool IsValid() const { return !image_.isNull(); }
    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    KitImageFormat Format() const { return format_; }
    // The decoded picture; a null QImage without one.
    const QImage& Image() const { return image_; }

    // The whole picture stretched into `destination`, blended over what is
    // there, never flipped; only the part inside `clip` when one is given.
    // False (and nothing drawn) without a picture.
    bool Draw(Dc& dc, const RECT& destination, bool smooth, const RECT* clip = nullptr);

private:
    QImage image_;
    KitImageFormat format_ = KitImageFormat::None;
    // Skinned windows paint the same picture at the same size again and
    // again: the last stretched copy is kept, and dropped with the picture.
    QImage scaled_;
    bool scaledSmooth_ = false;
};

}  // namespace gui
