/*
 * Paints the selection band and the group marks of the tree. Each exported painter forwards to one
 * of two shared routines, with flags that pick the variant. Those routines take their geometry
 * from the size passed in and their colours from the palette. No state is kept between calls, so
 * the painters can run in any order.
 */
#include "resources/theme_generator/tree_images.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>

#include "resources/theme_generator/theme_palette.h"

namespace theme {

namespace {

// The band is light (the tree's text is dark) with an accent rim at the ends.
void PaintBand(QPainter& painter, QSize size, bool leftRim, bool rightRim) {
    QLinearGradient fill(0, 0, 0, size.height());
    fill.setColorAt(0, kHotFaceTop);
    fill.setColorAt(1, kHotFaceBottom);
    painter.fillRect(QRect(QPoint(0, 0), size), fill);
    painter.fillRect(QRect(0, 0, size.width(), 1), kFaceBorder);
    painter.fillRect(QRect(0, size.height() - 1, size.width(), 1), kFaceBorder);
    // The rim goes over the border lines drawn before it, so its two columns are accent colour
    // down the full height, corners included.
    if (leftRim) painter.fillRect(QRect(0, 0, 2, size.height()), kAccent);
    if (rightRim) painter.fillRect(QRect(size.width() - 1, 0, 1, size.height()), kFaceBorder);
}

void PaintMark(QPainter& painter, QSize size, bool open) {
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::transparent);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(open ? kAccent : kSurfaceRaised);
    const double w = size.width();
    const double h = size.height();
    // For a 9 by 9 image the open mark has corners (1, 2.5), (8, 2.5) and (4.5, 7.5) and points
    // down; the closed one has (2.5, 1), (7.5, 4.5) and (2.5, 8) and points right.
    const QPolygonF triangle = open ? QPolygonF{{1, 2.5}, {w - 1, 2.5}, {w / 2, h - 1.5}}
                                    : QPolygonF{{2.5, 1}, {w - 1.5, h / 2}, {2.5, h - 1}};
    painter.drawPolygon(triangle);
}

}  // namespace

void TreeBandLeft(QPainter& painter, QSize size) { PaintBand(painter, size, true, false); }
void TreeBandMiddle(QPainter& painter, QSize size) { PaintBand(painter, size, false, false); }
void TreeBandRight(QPainter& painter, QSize size) { PaintBand(painter, size, false, true); }
void TreeMarkOpen(QPainter& painter, QSize size) { PaintMark(painter, size, true); }
void TreeMarkClosed(QPainter& painter, QSize size) { PaintMark(painter, size, false); }

}  // namespace theme
