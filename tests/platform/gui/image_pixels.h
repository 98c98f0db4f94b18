// Exact pixel checks for drawing tests: a picture is read back as rows of
// '#' where a pixel has the ink colour and '.' where it has not.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <string>

#include "platform/core/win_types.h"

namespace testpixels {

// The inks the drawing tests use.
inline constexpr COLORREF kRed = RGB(255, 0, 0);
inline constexpr COLORREF kGreen = RGB(0, 255, 0);
inline constexpr COLORREF kBlue = RGB(0, 0, 255);
inline constexpr COLORREF kWhite = RGB(255, 255, 255);

inline QImage Canvas(int width, int height, QColor background = Qt::white) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(background);
    return image;
}

inline bool HasColour(const QImage& image, int x, int y, COLORREF colour) {
    const QRgb pixel = image.pixel(x, y);
    return qRed(pixel) == GetRValue(colour) && qGreen(pixel) == GetGValue(colour) &&
           qBlue(pixel) == GetBValue(colour);
}

// The rows, each ended by '\n', so a failed comparison prints a picture.
inline std::string Ink(const QImage& image, COLORREF ink) {
    std::string rows;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) rows += HasColour(image, x, y, ink) ? '#' : '.';
        rows += '\n';
    }
    return rows;
}

// The smallest rectangle holding every pixel that is not `background`.
inline QRect InkBounds(const QImage& image, COLORREF background) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!HasColour(image, x, y, background)) bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

}  // namespace testpixels
