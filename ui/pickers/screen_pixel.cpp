/*
 * Returns the colour at a global screen position, from an installed reader if there is one, else
 * by grabbing a 1x1 image of the screen under the point. Reading and replacing share one reader
 * slot.
 */
#include "ui/pickers/screen_pixel.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

namespace {

std::optional<COLORREF> GrabScreenPixel(QPoint global) {
    QScreen* screen = QGuiApplication::screenAt(global);
    if (!screen) return std::nullopt;
    // grabWindow counts from the screen's own corner: global x 2000 on a screen starting at 1920
    // becomes 80.
    const QPoint local = global - screen->geometry().topLeft();
    const QImage pixel = screen->grabWindow(0, local.x(), local.y(), 1, 1).toImage();
    if (pixel.isNull() || pixel.width() < 1 || pixel.height() < 1) return std::nullopt;
    const QRgb rgb = pixel.pixel(0, 0);
    return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

ScreenPixelReader& CurrentReader() {
    static ScreenPixelReader reader;
    return reader;
}

}  // namespace

std::optional<COLORREF> ReadScreenPixel(QPoint global) {
    const ScreenPixelReader& reader = CurrentReader();
    return reader ? reader(global) : GrabScreenPixel(global);
}

ScreenPixelReader SetScreenPixelReader(ScreenPixelReader reader) {
    // Moving out leaves the slot's content unspecified, so it must be assigned next.
    ScreenPixelReader previous = std::move(CurrentReader());
    CurrentReader() = std::move(reader);
    return previous;
}
