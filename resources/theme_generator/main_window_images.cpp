/*
 * Draws the main window's pictures and lists them as rows of path, size and painter. ThemeImages()
 * appends the list to its own, and the writer there runs each painter on a picture of its row's
 * size. Bar buttons are built in layers, ground first, then the plate of the hot state, then the
 * glyph, since a later layer covers the earlier ones. The Row templates fix glyph and state at
 * compile time, so that each combination is a function taking just a painter and a size.
 */
#include "resources/theme_generator/main_window_images.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include "resources/theme_generator/theme_palette.h"

namespace theme {
namespace {

// The top bar's own gradient (230 at the top to 177 at the bottom of its 50
// pixels): a button at `top` in the bar paints the part behind it, so only
// its glyph shows.
void TopBarBehind(QPainter& painter, QSize size, int top) {
    constexpr double kBarHeight = 50.0;
    // Coordinates count from the button's own top, so the gradient starts `top` pixels above it.
    // With top 2 it runs from -2 to 48, and the button's upper edge gets the colour 2/50 down the
    // bar, about 228 instead of 230. A button moved up or down in the bar needs a new `top`, or
    // its ground stands out.
    QLinearGradient gradient(0, -top, 0, kBarHeight - top);
    gradient.setColorAt(0, QColor(230, 230, 230));
    gradient.setColorAt(1, QColor(177, 177, 177));
    painter.fillRect(QRect(QPoint(0, 0), size), gradient);
}

enum class PageGlyph { Files, Video, Log, Settings };

// Glyphs in a 24 x 24 box.
void DrawPageGlyph(QPainter& painter, const QPointF& origin, PageGlyph glyph, const QColor& colour) {
    // The glyph shifts the origin and changes pen and brush; the save and restore pair keeps that
    // from the caller's later drawing.
    painter.save();
    painter.translate(origin);
    QPen pen(colour, 2);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (glyph) {
    case PageGlyph::Files: {
        QPainterPath folder;
        folder.moveTo(2, 6);
        folder.lineTo(9, 6);
        folder.lineTo(11, 8);
        folder.lineTo(22, 8);
        folder.lineTo(22, 20);
        folder.lineTo(2, 20);
        folder.closeSubpath();
        painter.drawPath(folder);
        break;
    }
    case PageGlyph::Video: {
        painter.drawRoundedRect(QRectF(2, 5, 20, 14), 2, 2);
        QPainterPath play;
        play.moveTo(10, 8.5);
        play.lineTo(16, 12);
        play.lineTo(10, 15.5);
        play.closeSubpath();
        // Filled with the colour directly: the brush is off, so drawPath would give just an
        // outline.
        painter.fillPath(play, colour);
        break;
    }
    case PageGlyph::Log:
        painter.drawRoundedRect(QRectF(4, 2, 16, 20), 2, 2);
        for (const double y : {8.0, 12.0, 16.0}) painter.drawLine(QPointF(8, y), QPointF(16, y));
        break;
    case PageGlyph::Settings: {
        painter.drawEllipse(QPointF(12, 12), 3.5, 3.5);
        for (int i = 0; i < 8; ++i) {
            // Each tooth starts from the unturned state; without this inner pair the moves and
            // turns would add up. Tooth 2 turns by 90 degrees and points right, from radius 6.5 on
            // the outer ring to 9.5.
            painter.save();
            painter.translate(12, 12);
            painter.rotate(i * 45.0);
            painter.drawLine(QPointF(0, -6.5), QPointF(0, -9.5));
            painter.restore();
        }
        painter.drawEllipse(QPointF(12, 12), 6.5, 6.5);
        break;
    }
    }
    painter.restore();
}

// Page buttons stand at y 2 in the bar; the caption follows 50 pixels from
// the left, so the glyph sits in that first part.
void PageButton(QPainter& painter, QSize size, PageGlyph glyph, bool hot) {
    TopBarBehind(painter, size, 2);
    if (hot) {
        QPainterPath tab;
        // Half-pixel edges centre the one-pixel outline on whole pixels, which keeps the straight
        // sides sharp. At 104 x 46 the tab reaches from 1.5 to 102.5 across and from 3.5 to 44.5
        // down.
        tab.addRoundedRect(QRectF(1.5, 3.5, size.width() - 3, size.height() - 5), 4, 4);
        QLinearGradient face(0, 0, 0, size.height());
        face.setColorAt(0, QColor(252, 252, 252));
        face.setColorAt(1, QColor(222, 232, 242));
        painter.fillPath(tab, face);
        painter.setPen(QPen(QColor(160, 172, 186), 1));
        // Strokes without filling because the painter still has its initial empty brush; a brush
        // set earlier would cover the face.
        painter.drawPath(tab);
        // At height 46 this takes rows 41 to 43, just above the tab's lower outline in row 44.
        painter.fillRect(QRectF(8, size.height() - 5, size.width() - 16, 3), kAccent);
    }
    const QColor ink = hot ? QColor(22, 111, 167) : QColor(64, 64, 64);
    // Centres the 24 pixel box in the height: at 46 it starts at y 11. Across it spans 16 to 40,
    // clear of the caption at 50.
    DrawPageGlyph(painter, QPointF(16, (size.height() - 24) / 2.0), glyph, ink);
}

template <PageGlyph G, bool Hot>
void PageButtonRow(QPainter& painter, QSize size) {
    PageButton(painter, size, G, Hot);
}

enum class WindowGlyph { About, Minimise, Restore, Maximise };

// The window buttons stand at y 5 in the bar, 14 x 14.
void WindowButton(QPainter& painter, QSize size, WindowGlyph glyph, bool hot) {
    TopBarBehind(painter, size, 5);
    QColor ink(72, 72, 72);
    if (hot) {
        QPainterPath back;
        // Outside the rounded corners the bar's gradient stays visible, so the ground is needed in
        // the hot state too.
        back.addRoundedRect(QRectF(0, 0, size.width(), size.height()), 3, 3);
        painter.fillPath(back, kAccent);
        ink = Qt::white;
    }
    QPen pen(ink, 1.5);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The coordinates below are fixed for a 14 x 14 button and do not follow `size`; another size
    // needs new ones.
    switch (glyph) {
    case WindowGlyph::About:
        painter.fillRect(QRectF(6, 6, 2, 5), ink);
        painter.fillRect(QRectF(6, 3, 2, 2), ink);
        break;
    case WindowGlyph::Minimise:
        painter.drawLine(QPointF(3, 10.25), QPointF(11, 10.25));
        break;
    case WindowGlyph::Maximise:
        painter.drawRect(QRectF(3.25, 3.25, 7.5, 7.5));
        break;
    case WindowGlyph::Restore:
        painter.drawRect(QRectF(2.75, 5.25, 6, 6));
        // The rear window is an open line from the front square's top edge to its right edge, so
        // the part hidden by the front one stays undrawn. It is the same 6 x 6 square moved 2.5
        // right and 2.5 up.
        painter.drawPolyline(QPolygonF({QPointF(5.25, 5.25), QPointF(5.25, 2.75), QPointF(11.25, 2.75),
                                        QPointF(11.25, 8.75), QPointF(8.75, 8.75)}));
        break;
    }
}

template <WindowGlyph G, bool Hot>
void WindowButtonRow(QPainter& painter, QSize size) {
    WindowButton(painter, size, G, Hot);
}

// The logo, on a transparent ground at full bar height: the program's round
// play mark and three stripes that stand for a film's frames.
void Logo(QPainter& painter, QSize size) {
    const double h = size.height();
    // 0.16 above, 0.68 for the mark and 0.16 below add up to the height, so the mark is centred:
    // at 50 it is 34 wide and spans 8 to 42 both ways.
    const QRectF mark(8, h * 0.16, h * 0.68, h * 0.68);
    QPainterPath disc;
    disc.addEllipse(mark);
    painter.fillPath(disc, kSurface);
    QPainterPathStroker ring;
    ring.setWidth(2.5);
    QPainterPath inner;
    inner.addEllipse(mark.adjusted(4, 4, -4, -4));
    // createStroke turns the circle's outline into an area, so filling it gives a ring and leaves
    // the disc visible inside.
    painter.fillPath(ring.createStroke(inner), kGlyph);
    QPainterPath play;
    play.moveTo(mark.left() + mark.width() * 0.4, mark.top() + mark.height() * 0.3);
    play.lineTo(mark.left() + mark.width() * 0.72, mark.center().y());
    play.lineTo(mark.left() + mark.width() * 0.4, mark.top() + mark.height() * 0.7);
    play.closeSubpath();
    painter.fillPath(play, kAccent);
    const double x = mark.right() + 10;
    // The stripes get what the mark, a 10 pixel gap and an 8 pixel right margin leave: at 160 x
    // 50, x is 52 and w is 100. The picture must be wider than 0.68 of its height plus 26, or
    // nothing is left.
    const double w = size.width() - x - 8;
    const double barHeight = h * 0.12;
    const double widths[] = {1.0, 0.72, 0.86};
    for (int i = 0; i < 3; ++i) {
        QPainterPath stripe;
        // A step of 1.7 bar heights leaves a gap of 0.7. At height 50 the bars are 6 high and
        // start at 13, 23.2 and 33.4.
        stripe.addRoundedRect(QRectF(x, h * 0.26 + i * barHeight * 1.7, w * widths[i], barHeight), 2, 2);
        painter.fillPath(stripe, i == 0 ? kAccent : QColor(96, 100, 106));
    }
}

// The picker's empty slot: a dark 16:9 frame with a faint camera.
void EmptySlot(QPainter& painter, QSize size) {
    painter.fillRect(QRect(QPoint(0, 0), size), kSurface);
    const QColor faint(0x4A, 0x50, 0x58);
    const double cx = size.width() / 2.0;
    const double cy = size.height() / 2.0;
    // The camera keeps its pixel size and is placed from the centre, so the 160 x 90 and 160 x 120
    // rows show the same drawing. Body and lens span cx - 22 to cx + 24, with a gap of 3 between
    // them.
    const QRectF body(cx - 22, cy - 13, 32, 26);
    QPainterPath camera;
    camera.addRoundedRect(body, 4, 4);
    camera.moveTo(body.right() + 3, cy - 5);
    camera.lineTo(body.right() + 14, cy - 11);
    camera.lineTo(body.right() + 14, cy + 11);
    camera.lineTo(body.right() + 3, cy + 5);
    camera.closeSubpath();
    painter.fillPath(camera, faint);
}

// The picker's 9 x 8 toggle: a chevron towards where the picker goes.
void PickerToggle(QPainter& painter, QSize size, bool pointsLeft, bool held) {
    painter.fillRect(QRect(QPoint(0, 0), size), held ? kArrowHeld : kArrowKey);
    QPainterPath chevron;
    const double w = size.width(), h = size.height();
    if (pointsLeft) {
        // The two forms mirror each other: at width 9 the left one has its tip at x 2.7 and its
        // ends at 5.85, the right one at 6.3 and 3.15.
        chevron.moveTo(w * 0.65, 1);
        chevron.lineTo(w * 0.3, h / 2);
        chevron.lineTo(w * 0.65, h - 1);
    } else {
        chevron.moveTo(w * 0.35, 1);
        chevron.lineTo(w * 0.7, h / 2);
        chevron.lineTo(w * 0.35, h - 1);
    }
    QPen pen(kGlyph, 1.4);
    pen.setCapStyle(Qt::RoundCap);
    painter.strokePath(chevron, pen);
}

template <bool Left, bool Held>
void PickerToggleRow(QPainter& painter, QSize size) {
    PickerToggle(painter, size, Left, Held);
}

}  // namespace

// The file names are no guide to the glyphs: the "video" buttons carry the folder, the "record"
// buttons the video frame and the "config" buttons the About mark. The JPEG and BMP rows need
// painters that cover their ground, while the logo is a PNG and keeps its transparency.
std::vector<ThemeImage> MainWindowImages() {
    constexpr QSize kPage(104, 46);
    constexpr QSize kWindow(14, 14);
    return {
        {"Default/top_tag_btn_video.jpg", kPage, PageButtonRow<PageGlyph::Files, false>},
        {"Default/top_tag_btn_video_over.jpg", kPage, PageButtonRow<PageGlyph::Files, true>},
        {"Default/top_tag_btn_record.jpg", kPage, PageButtonRow<PageGlyph::Video, false>},
        {"Default/top_tag_btn_record_over.jpg", kPage, PageButtonRow<PageGlyph::Video, true>},
        {"Default/top_tag_btn_report.jpg", kPage, PageButtonRow<PageGlyph::Log, false>},
        {"Default/top_tag_btn_report_over.jpg", kPage, PageButtonRow<PageGlyph::Log, true>},
        {"Default/top_tag_btn_other.jpg", kPage, PageButtonRow<PageGlyph::Settings, false>},
        {"Default/top_tag_btn_other_over.jpg", kPage, PageButtonRow<PageGlyph::Settings, true>},
        {"Default/top_btn_config.jpg", kWindow, WindowButtonRow<WindowGlyph::About, false>},
        {"Default/top_btn_config_sel.jpg", kWindow, WindowButtonRow<WindowGlyph::About, true>},
        {"Default/top_tag_btn_min.jpg", kWindow, WindowButtonRow<WindowGlyph::Minimise, false>},
        {"Default/top_tag_btn_min_over.jpg", kWindow, WindowButtonRow<WindowGlyph::Minimise, true>},
        {"Default/top_tag_btn_reposition_normal.jpg", kWindow, WindowButtonRow<WindowGlyph::Restore, false>},
        {"Default/top_tag_btn_reposition_normal_over.jpg", kWindow, WindowButtonRow<WindowGlyph::Restore, true>},
        {"Default/top_tag_btn_reposition_max.jpg", kWindow, WindowButtonRow<WindowGlyph::Maximise, false>},
        {"Default/top_tag_btn_reposition_max_over.jpg", kWindow, WindowButtonRow<WindowGlyph::Maximise, true>},
        {"Logo/logo_ex.png", {150, 50}, Logo},
        {"video_bk_small_ex.jpg", {160, 90}, EmptySlot},
        {"video_bk_small.bmp", {160, 120}, EmptySlot},
        {"picker/btn_show_picker_left.jpg", {9, 8}, PickerToggleRow<true, false>},
        {"picker/btn_show_picker_left_sel.jpg", {9, 8}, PickerToggleRow<true, true>},
        {"picker/btn_show_picker_right.jpg", {9, 8}, PickerToggleRow<false, false>},
        {"picker/btn_show_picker_right_sel.jpg", {9, 8}, PickerToggleRow<false, true>},
    };
}

}  // namespace theme
