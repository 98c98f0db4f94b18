/*
 * Fills a login background with a vertical gradient inside a one-pixel border, over which the
 * extended form lays its band.
 */
#include "resources/theme_generator/login_images.h"

#include <QLinearGradient>
#include <QPainter>

#include "resources/theme_generator/theme_palette.h"

namespace theme {

void LoginPanel(QPainter& painter, QSize size) {
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, kSurfaceRaised);
    gradient.setColorAt(1, kSurface);
    painter.fillRect(QRect(QPoint(0, 0), size), gradient);
    painter.setPen(kFaceBorder);
    painter.drawRect(QRect(0, 0, size.width() - 1, size.height() - 1));
}

void LoginPanelExtended(QPainter& painter, QSize size) {
    LoginPanel(painter, size);
    // Inset by one pixel so that the border drawn by LoginPanel stays visible round the band.
    painter.fillRect(QRect(1, 1, size.width() - 2, 6), kAccent);
}

}  // namespace theme
