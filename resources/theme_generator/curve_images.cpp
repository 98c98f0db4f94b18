/*
 * Paints the curve pictures with QPainter, each from the size it is handed and with no state kept
 * between calls. The six slider painters differ just in colours and end flags and share
 * PaintBarPiece; the two page button faces share PaintPageButton. The cursor and the event marker
 * leave part of their ground transparent, so they need a picture format with alpha. The table in
 * theme_images.cpp names these painters and gives the sizes.
 */
#include "resources/theme_generator/curve_images.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "resources/theme_generator/theme_palette.h"

namespace theme {

namespace {

// The track lightens downwards, 0xD8 to 0xEE, which makes it look sunken; the thumb darkens, 0xA8
// to 0x88, and looks raised. Swapping either pair turns its relief round.
const QColor kCurveTrackTop(0xD8, 0xD8, 0xD8);
const QColor kCurveTrackBottom(0xEE, 0xEE, 0xEE);
const QColor kCurveTrackRim(0xB4, 0xB4, 0xB4);
const QColor kCurveThumbTop(0xA8, 0xA8, 0xA8);
const QColor kCurveThumbBottom(0x88, 0x88, 0x88);
const QColor kCurveThumbRim(0x70, 0x70, 0x70);

// One piece of a rounded bar: `left` and `right` say which ends it carries.
void PaintBarPiece(QPainter& painter, QSize size, const QColor& top, const QColor& bottom, const QColor& rim,
                   bool left, bool right) {
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    QLinearGradient fill(0, 0, 0, size.height());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    painter.fillRect(QRect(QPoint(0, 0), size), fill);
    painter.fillRect(QRect(0, 0, size.width(), 1), rim);
    painter.fillRect(QRect(0, size.height() - 1, size.width(), 1), rim);
    // The side rims mark a bar's real ends. A middle piece gets neither, and as its colours vary
    // just from top to bottom, copies set side by side show no seam.
    if (left) painter.fillRect(QRect(0, 0, 1, size.height()), rim);
    if (right) painter.fillRect(QRect(size.width() - 1, 0, 1, size.height()), rim);
}

void PaintPageButton(QPainter& painter, QSize size, bool selected) {
    QLinearGradient fill(0, 0, 0, size.height());
    fill.setColorAt(0, selected ? kHotFaceTop : kFaceTop);
    fill.setColorAt(1, selected ? kHotFaceBottom : kFaceBottom);
    painter.fillRect(QRect(QPoint(0, 0), size), fill);
    painter.setPen(selected ? kAccent : kFaceBorder);
    // An outline's right and bottom edges run at x + width and y + height, hence the minus one: at
    // 60 x 22 they lie at 59 and 21, the last column and row.
    painter.drawRect(QRect(0, 0, size.width() - 1, size.height() - 1));
}

}  // namespace

void CurveSliderTrackLeft(QPainter& painter, QSize size) {
    PaintBarPiece(painter, size, kCurveTrackTop, kCurveTrackBottom, kCurveTrackRim, true, false);
}
void CurveSliderTrackMiddle(QPainter& painter, QSize size) {
    PaintBarPiece(painter, size, kCurveTrackTop, kCurveTrackBottom, kCurveTrackRim, false, false);
}
void CurveSliderTrackRight(QPainter& painter, QSize size) {
    PaintBarPiece(painter, size, kCurveTrackTop, kCurveTrackBottom, kCurveTrackRim, false, true);
}
void CurveSliderThumbLeft(QPainter& painter, QSize size) {
    PaintBarPiece(painter, size, kCurveThumbTop, kCurveThumbBottom, kCurveThumbRim, true, false);
}
void CurveSliderThumbMiddle(QPainter& painter, QSize size) {
    PaintBarPiece(painter, size, kCurveThumbTop, kCurveThumbBottom, kCurveThumbRim, false, false);
}
void CurveSliderThumbRight(QPainter& painter, QSize size) {
    PaintBarPiece(painter, size, kCurveThumbTop, kCurveThumbBottom, kCurveThumbRim, false, true);
}

// A thin vertical needle with a small triangle head at the top.
void CurveCursorThumb(QPainter& painter, QSize size) {
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::transparent);
    const double w = size.width();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kCurveThumbRim);
    QPainterPath head;
    head.moveTo(0, 0);
    head.lineTo(w, 0);
    // The tip meets the needle at y 8: at 14 x 40 it is at (7, 8), and the needle fills columns 6
    // and 7 from row 8 down. The 8 here and the two in the needle's rectangle must change
    // together.
    head.lineTo(w / 2, 8);
    head.closeSubpath();
    painter.drawPath(head);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRect(size.width() / 2 - 1, 8, 2, size.height() - 8), QColor(0x70, 0x70, 0x70, 0xC0));
}

// A round marker with a light ring.
void CurveEventPoint(QPainter& painter, QSize size) {
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::transparent);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(kWarning);
    // The 2 wide pen is centred on this outline, so an inset of 2 leaves one clear pixel: at 22 x
    // 22 the ellipse spans 2 to 20 and the ring reaches 1 to 21.
    painter.drawEllipse(QRectF(2, 2, size.width() - 4, size.height() - 4));
}

void CurvePageButton(QPainter& painter, QSize size) { PaintPageButton(painter, size, false); }
void CurvePageButtonSelected(QPainter& painter, QSize size) { PaintPageButton(painter, size, true); }

}  // namespace theme
