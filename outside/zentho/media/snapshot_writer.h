// Writing pictures to files: a 24-bit BMP, or a JPEG of quality 90. The file
// is written under a temporary name beside the target and renamed over it
// when complete; a failure leaves nothing behind.
#pragma once

#include <QImage>

#include <string>

extern "C" {
#include <libavutil/frame.h>
}

namespace zentho {

// JPEG when `path` ends in ".jpg" or ".jpeg" (any case), else BMP. False on
// a null picture or any failure.
bool WritePictureFile(const QImage& picture, const std::string& path);
// A 24-bit BMP whatever the name.
bool WriteBmpFile(const QImage& picture, const std::string& path);
bool WriteJpegFile(const QImage& picture, const std::string& path);

// `picture` at its own size in Format_RGB32, scaled bicubic; null on failure.
QImage PictureAtSourceSize(const AVFrame& picture);

}  // namespace zentho
