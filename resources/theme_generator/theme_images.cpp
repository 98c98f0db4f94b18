/*
 * Draws theme pictures and writes them below a folder. WriteThemeImages walks the rows of
 * ThemeImages(), which joins the table here with the lists of the other sources. A row with an
 * `animate` function yields a GIF through core::WriteGif and WriteBytes; the others go to
 * WriteRaster, which runs the row's `paint` on a fresh QImage and encodes it by suffix. The
 * painters build on shared faces, badges and glyph paths and keep nothing between calls. The first
 * failure ends the run.
 */
#include "resources/theme_generator/theme_images.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "resources/theme_generator/ctrl_bar_images.h"
#include "resources/theme_generator/theme_palette.h"
#include "resources/theme_generator/login_images.h"
#include "resources/theme_generator/main_window_images.h"
#include "resources/theme_generator/panel_file_images.h"
#include "resources/theme_generator/tree_images.h"
#include "resources/theme_generator/curve_images.h"

namespace theme {

namespace {

// Glyphs are drawn as paths in a 100 x 100 box mapped onto `box`.
void FillGlyph(QPainter& painter, const QRectF& box, const QPainterPath& glyph, const QColor& colour) {
    // A coordinate is scaled by side / 100 and added to the box's corner: in a 38 x 38 box at (1,
    // 1) the middle, 50, lands at 20. Width and height scale apart, so a box that is not square
    // stretches the glyph.
    painter.save();
    painter.translate(box.topLeft());
    painter.scale(box.width() / 100.0, box.height() / 100.0);
    painter.fillPath(glyph, colour);
    painter.restore();
}

QPainterPath CrossGlyph() {
    QPainterPath bar;
    bar.addRoundedRect(QRectF(-40, -7, 80, 14), 4, 4);
    QPainterPath cross;
    for (const double angle : {45.0, -45.0}) {
        QTransform turn;
        // QTransform applies the step added last first: the bar, centred on the origin, turns
        // there and then moves to the middle of the box. With the two calls swapped it would swing
        // round the origin instead.
        turn.translate(50, 50);
        turn.rotate(angle);
        // The union leaves one outline. Two overlapping bars in a single path would cancel where
        // they cross under QPainterPath's default odd-even fill.
        cross = cross.united(turn.map(bar));
    }
    return cross;
}

QPainterPath InfoGlyph() {
    QPainterPath glyph;
    // The dot takes 14 to 30 and the stem 38 to 86, both centred on x 50. ExclamationGlyph fills
    // the same 14 to 86 with the dot at the bottom.
    glyph.addEllipse(QRectF(42, 14, 16, 16));
    glyph.addRoundedRect(QRectF(43, 38, 14, 48), 4, 4);
    return glyph;
}

QPainterPath ExclamationGlyph() {
    QPainterPath glyph;
    glyph.addRoundedRect(QRectF(43, 14, 14, 50), 4, 4);
    glyph.addEllipse(QRectF(42, 70, 16, 16));
    return glyph;
}

QPainterPath QuestionGlyph() {
    QPainterPath hook;
    hook.moveTo(30, 36);
    hook.cubicTo(30, 8, 72, 8, 72, 34);
    hook.cubicTo(72, 50, 52, 50, 52, 66);
    QPainterPathStroker stroker;
    stroker.setWidth(13);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    // Makes an area 13 wide out of the hook's line. Its round end reaches 66 + 6.5 = 72.5, just
    // short of the dot, which starts at 74 and is centred on the same x 52.
    QPainterPath glyph = stroker.createStroke(hook);
    glyph.addEllipse(QRectF(44, 74, 16, 16));
    return glyph.simplified();
}

QPainterPath PlayGlyph() {
    QPainterPath glyph;
    // The corners average to x 49.3, so the triangle looks centred although its extent, 36 to 76,
    // has its middle at 56.
    glyph.moveTo(36, 26);
    glyph.lineTo(76, 50);
    glyph.lineTo(36, 74);
    glyph.closeSubpath();
    return glyph;
}

void PaintFace(QPainter& painter, QSize size, const QColor& top, const QColor& bottom,
               const QColor& border) {
    // Equal top and bottom colours give a flat face, which is how DisabledFace uses it.
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(QRect(QPoint(0, 0), size), gradient);
    painter.setPen(border);
    painter.drawRect(QRect(0, 0, size.width() - 1, size.height() - 1));
}

}  // namespace

void NormalFace(QPainter& painter, QSize size) {
    PaintFace(painter, size, kFaceTop, kFaceBottom, kFaceBorder);
}

void HotFace(QPainter& painter, QSize size) {
    PaintFace(painter, size, kHotFaceTop, kHotFaceBottom, kAccent);
}

namespace {

void DisabledFace(QPainter& painter, QSize size) {
    PaintFace(painter, size, kDisabledFace, kDisabledFace, kDisabledBorder);
}

// The exit button stands on the title strip 4 pixels below its top: the
// same gradient behind it, so that only the cross shows.
void TitleBehind(QPainter& painter, QSize size) {
    constexpr double kStrip = 30.0;
    // The gradient starts 4 pixels above the picture, so a button of 22 rows shows the strip from
    // 4 to 26 of 30, about 13 to 87 percent of the way down.
    QLinearGradient gradient(0, -4, 0, kStrip - 4);
    gradient.setColorAt(0, kTitleTop);
    gradient.setColorAt(1, kTitleBottom);
    painter.fillRect(QRect(QPoint(0, 0), size), gradient);
}

void ExitNormal(QPainter& painter, QSize size) {
    TitleBehind(painter, size);
    // At 20 x 22 this box is 14 x 14 at (3, 4). ExitHot uses the same one, so the cross does not
    // jump when the state changes.
    FillGlyph(painter, QRectF(3, 4, size.width() - 6, size.height() - 8), CrossGlyph(), kSurfaceRaised);
}

void ExitHot(QPainter& painter, QSize size) {
    TitleBehind(painter, size);
    QPainterPath back;
    back.addRoundedRect(QRectF(0.5, 1.5, size.width() - 1, size.height() - 3), 3, 3);
    painter.fillPath(back, kError);
    FillGlyph(painter, QRectF(3, 4, size.width() - 6, size.height() - 8), CrossGlyph(), kGlyph);
}

void Badge(QPainter& painter, QSize size, const QColor& colour, const QPainterPath& glyph) {
    // The inset of one pixel keeps the circle's smoothed edge from being cut off. The ground
    // outside the circle is left alone, so a caller that wants a plain one paints it first.
    const QRectF box(1, 1, size.width() - 2, size.height() - 2);
    QPainterPath circle;
    circle.addEllipse(box);
    painter.fillPath(circle, colour);
    FillGlyph(painter, box, glyph, kGlyph);
}

// Paints no ground, so the PNG stays transparent round the badge.
void MessageTip(QPainter& painter, QSize size) { Badge(painter, size, kAccent, InfoGlyph()); }

// Icons of the message box stand on its white area.
void OnWhite(QPainter& painter, QSize size) { painter.fillRect(QRect(QPoint(0, 0), size), Qt::white); }

void InfoIcon(QPainter& painter, QSize size) {
    OnWhite(painter, size);
    Badge(painter, size, kAccent, InfoGlyph());
}

void QuestionIcon(QPainter& painter, QSize size) {
    OnWhite(painter, size);
    Badge(painter, size, kAccent, QuestionGlyph());
}

void ErrorIcon(QPainter& painter, QSize size) {
    OnWhite(painter, size);
    Badge(painter, size, kError, CrossGlyph());
}

void WarningIcon(QPainter& painter, QSize size) {
    OnWhite(painter, size);
    QPainterPath triangle;
    triangle.moveTo(size.width() / 2.0, 2);
    triangle.lineTo(size.width() - 1.5, size.height() - 3);
    triangle.lineTo(1.5, size.height() - 3);
    triangle.closeSubpath();
    QPainterPathStroker round;
    round.setWidth(3);
    round.setJoinStyle(Qt::RoundJoin);
    // The round stroke softens the corners and adds 1.5 on each side: at 45 x 45 the base grows
    // from 1.5 to 43.5 into 0 to 45, the full width.
    painter.fillPath(triangle.united(round.createStroke(triangle)), kWarning);
    // At 45 x 45 this box is 22.5 x 27, so the mark is stretched in height, and it sits low, where
    // the triangle is broad enough for it.
    FillGlyph(painter, QRectF(size.width() * 0.25, size.height() * 0.3, size.width() * 0.5,
                              size.height() * 0.6),
              ExclamationGlyph(), kSurface);
}

void ProgramIcon(QPainter& painter, QSize size) {
    QPainterPath tile;
    tile.addRoundedRect(QRectF(0, 0, size.width(), size.height()), 6, 6);
    painter.fillPath(tile, kSurface);
    QPainterPath ring;
    ring.addEllipse(QRectF(4, 4, size.width() - 8, size.height() - 8));
    QPainterPathStroker stroker;
    stroker.setWidth(2.5);
    painter.fillPath(stroker.createStroke(ring), kGlyph);
    // Mapped onto the whole tile, not the ring's box: at 32 x 32 the triangle spans about 11.5 to
    // 24.3 across, inside the ring, whose inner edge is at 26.75.
    FillGlyph(painter, QRectF(0, 0, size.width(), size.height()), PlayGlyph(), kAccent);
}

// Eight dots on a ring; the lit dot moves one place a frame, leaving a
// fading trail. Indices are computed per pixel, so no antialiasing enters.
core::GifPicture Spinner(QSize size) {
    constexpr int kFrames = 8;
    core::GifPicture gif;
    // Both sides must fit in 16 bits. They should also be equal, since centre, ring and dots are
    // derived from the width alone.
    gif.width = uint16_t(size.width());
    gif.height = uint16_t(size.height());
    // 0 background, 1..4 the trail from lit to faint.
    const auto mix = [](const QColor& a, const QColor& b, double t) {
        // Moves each channel from `a` towards `b` by `t`, rounds it and packs the three as
        // 0xRRGGBB. A `t` of 0 gives `a` itself, 0.8 a colour four fifths of the way to `b`.
        return uint32_t(std::lround(a.red() + (b.red() - a.red()) * t)) << 16 |
               uint32_t(std::lround(a.green() + (b.green() - a.green()) * t)) << 8 |
               uint32_t(std::lround(a.blue() + (b.blue() - a.blue()) * t));
    };
    gif.palette = {mix(kBusyBackground, kBusyBackground, 0), mix(kAccent, kAccent, 0),
                   mix(kAccent, kBusyBackground, 0.35), mix(kAccent, kBusyBackground, 0.6),
                   mix(kAccent, kBusyBackground, 0.8)};
    // At 32 the centre is 15.5, the ring's radius 10.88 and a dot's radius 3.2. The dots thus
    // reach to about 29.6, inside the last column, 31, and neighbours lie 8.3 apart, more than
    // their diameter of 6.4, so none overwrites another.
    const double centre = (size.width() - 1) / 2.0;
    const double ring = size.width() * 0.34;
    const double dot = size.width() * 0.1;
    constexpr double kPi = 3.14159265358979323846;
    for (int frame = 0; frame < kFrames; ++frame) {
        core::GifFrame picture;
        picture.width = gif.width;
        picture.height = gif.height;
        picture.delay = 10;
        picture.disposal = 2;
        // Each frame is a full picture that starts as background and then gets all eight dots, so
        // its pixels do not rely on the frame before.
        picture.indices.assign(size_t(size.width()) * size.height(), 0);
        for (int place = 0; place < kFrames; ++place) {
            // Counts the frames since this place was lit; adding kFrames keeps the remainder from
            // going negative. In frame 0, place 0 has age 0 and index 1, place 7 has age 1 and
            // index 2, and ages 3 to 7 share index 4, the faintest.
            const int age = (frame - place + kFrames) % kFrames;
            const uint8_t index = uint8_t(std::min(age, 3) + 1);
            const double angle = place * 2 * kPi / kFrames;
            // Place 0 is at the top and the places run clockwise, since y grows downwards: place 2
            // is at 90 degrees, right of the centre.
            const double cx = centre + ring * std::sin(angle);
            const double cy = centre - ring * std::cos(angle);
            for (int y = 0; y < size.height(); ++y) {
                for (int x = 0; x < size.width(); ++x) {
                    if (std::hypot(x - cx, y - cy) <= dot) picture.indices[size_t(y) * size.width() + x] = index;
                }
            }
        }
        gif.frames.push_back(std::move(picture));
    }
    return gif;
}

// Round status lamps on a transparent ground: a lit disc with a lighter
// core, or the dark unlit glass.
void Lamp(QPainter& painter, QSize size, const QColor& colour) {
    const QRectF disc(1, 1, size.width() - 2, size.height() - 2);
    QPainterPath circle;
    circle.addEllipse(disc);
    // The glow's centre lies up and to the left of the disc's: at 16 x 16 it is (5.9, 5.9) instead
    // of (8, 8), with a radius of 8.4. Beyond that radius the disc keeps the plain colour.
    QRadialGradient glow(disc.center() - QPointF(disc.width() * 0.15, disc.height() * 0.15), disc.width() * 0.6);
    glow.setColorAt(0, colour.lighter(150));
    glow.setColorAt(1, colour);
    painter.fillPath(circle, glow);
    painter.setPen(QPen(colour.darker(160), 1));
    // No brush has been set on the painter, so this strokes the rim and leaves the glow as it is.
    painter.drawPath(circle);
}

void RedLamp(QPainter& painter, QSize size) { Lamp(painter, size, kLampRed); }
void GreenLamp(QPainter& painter, QSize size) { Lamp(painter, size, kLampGreen); }
void UnlitLamp(QPainter& painter, QSize size) { Lamp(painter, size, kLampUnlit); }

// The delete mark of a choice tag: a small cross on the row's white ground.
void DeleteMark(QPainter& painter, QSize size, const QColor& colour) {
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    QPen pen(colour, 1.8);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // Both strokes keep 2.5 from the edges, room for the round caps: at 11 x 11 they run between
    // 2.5 and 8.5.
    painter.drawLine(QPointF(2.5, 2.5), QPointF(size.width() - 2.5, size.height() - 2.5));
    painter.drawLine(QPointF(size.width() - 2.5, 2.5), QPointF(2.5, size.height() - 2.5));
}

void DeleteMarkNormal(QPainter& painter, QSize size) { DeleteMark(painter, size, kMarkNormal); }
void DeleteMarkHot(QPainter& painter, QSize size) { DeleteMark(painter, size, kMarkHot); }

// The picker's arrow buttons: a chevron on a dark key, lighter when held.
void Arrow(QPainter& painter, QSize size, bool up, bool held) {
    painter.fillRect(QRect(QPoint(0, 0), size), held ? kArrowHeld : kArrowKey);
    const double cx = size.width() / 2.0;
    const double cy = size.height() / 2.0;
    const double half = std::min(size.width(), size.height()) * 0.25;
    // The sign turns the chevron over. At 20 x 20 `half` is 5, so for up dy is -2.5: the ends lie
    // at y 12.5 and the tip at 7.5. For down they change places.
    const double dy = up ? -half / 2 : half / 2;
    QPainterPath chevron;
    chevron.moveTo(cx - half, cy - dy);
    chevron.lineTo(cx, cy + dy);
    chevron.lineTo(cx + half, cy - dy);
    QPen pen(kGlyph, 2);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.strokePath(chevron, pen);
}

void ArrowUp(QPainter& painter, QSize size) { Arrow(painter, size, true, false); }
void ArrowUpHeld(QPainter& painter, QSize size) { Arrow(painter, size, true, true); }
void ArrowDown(QPainter& painter, QSize size) { Arrow(painter, size, false, false); }
void ArrowDownHeld(QPainter& painter, QSize size) { Arrow(painter, size, false, true); }

bool WriteBytes(const QString& path, const std::vector<uint8_t>& bytes) {
    QFile file(path);
    // Empty data fails before the file is opened, so a file already there is not cut to nothing. A
    // write that takes fewer bytes than given counts as a failure as well.
    return !bytes.empty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) ==
               qint64(bytes.size());
}

bool WriteRaster(const QString& path, const ThemeImage& row) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool alpha = suffix == QLatin1String("png");
    // PNG rows alone get an alpha channel, in the premultiplied form that QPainter works with. The
    // others start out white, which is what shows wherever a painter draws nothing.
    QImage picture(row.size, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    picture.fill(alpha ? QColor(Qt::transparent) : QColor(Qt::white));
    {
        // The scope ends the painter before the picture is converted and encoded. As each row has
        // a painter of its own, pens, brushes and hints set by one cannot reach the next.
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        row.paint(painter, row.size);
    }
    // The resolution otherwise follows the screen of whoever runs the
    // generator: 96 dpi always, so the bytes never change.
    constexpr int kDotsPerMeter = 3780;
    // 96 dots per inch divided by 0.0254 metres per inch is 3779.5, rounded to 3780.
    picture.setDotsPerMeterX(kDotsPerMeter);
    picture.setDotsPerMeterY(kDotsPerMeter);
    QImageWriter writer(path);
    // The format is set by name for each branch. A suffix other than jpg or bmp is written as PNG,
    // but just "png" itself got the alpha channel above.
    if (suffix == QLatin1String("jpg")) {
        writer.setFormat("jpeg");
        writer.setQuality(92);
    } else if (suffix == QLatin1String("bmp")) {
        // Windows' bitmap loader takes 24-bit uncompressed pixels.
        writer.setFormat("bmp");
        picture = picture.convertToFormat(QImage::Format_RGB888);
        // Set again on the converted image, so the result does not depend on the conversion
        // carrying the resolution over.
        picture.setDotsPerMeterX(kDotsPerMeter);
        picture.setDotsPerMeterY(kDotsPerMeter);
    } else {
        writer.setFormat("png");
        // PNG stores colours that are not multiplied by alpha, so the premultiplied form is undone
        // here.
        picture = picture.convertToFormat(QImage::Format_ARGB32);
        picture.setDotsPerMeterX(kDotsPerMeter);
        picture.setDotsPerMeterY(kDotsPerMeter);
    }
    return writer.write(picture);
}

}  // namespace

const std::vector<ThemeImage>& ThemeImages() {
    // A row gives the path below the theme folder, the size in pixels and the painter. The spinner
    // has a null painter and an animator in the next place; a row must have one of the two, as the
    // writer calls `paint` whenever `animate` is empty.
    static const std::vector<ThemeImage> rows = {
        {"Default/btn_bk.jpg", {76, 24}, NormalFace},
        {"Default/btn_bk_over.jpg", {76, 24}, HotFace},
        {"Default/btn_bk_unenable.jpg", {76, 24}, DisabledFace},
        {"Default/btn_long_bk.jpg", {120, 24}, NormalFace},
        {"Default/btn_long_bk_over.jpg", {120, 24}, HotFace},
        {"Default/btn_long_bk_unenable.jpg", {120, 24}, DisabledFace},
        {"Default/top_tag_btn_exit.jpg", {20, 22}, ExitNormal},
        {"Default/top_tag_btn_exit_over.jpg", {20, 22}, ExitHot},
        {"Default/msg_tip.png", {40, 40}, MessageTip},
        {"btn_common.jpg", {69, 22}, NormalFace},
        {"btn_common_sel.jpg", {69, 22}, HotFace},
        {"msgbox/info.bmp", {45, 45}, InfoIcon},
        {"msgbox/warning.bmp", {45, 45}, WarningIcon},
        {"msgbox/error.bmp", {45, 45}, ErrorIcon},
        {"msgbox/question.bmp", {45, 45}, QuestionIcon},
        {"loading.gif", {32, 32}, nullptr, Spinner},
        {"Logo/program_icon.png", {32, 32}, ProgramIcon},
        {"Default/red.png", {16, 16}, RedLamp},
        {"Default/black.png", {16, 16}, UnlitLamp},
        {"Default/green.png", {16, 16}, GreenLamp},
        {"option_del.bmp", {11, 11}, DeleteMarkNormal},
        {"option_del_sel.bmp", {11, 11}, DeleteMarkHot},
        {"picker/arrow_up.bmp", {20, 20}, ArrowUp},
        {"picker/arrow_up_sel.bmp", {20, 20}, ArrowUpHeld},
        {"picker/arrow_down.bmp", {20, 20}, ArrowDown},
        {"picker/arrow_down_sel.bmp", {20, 20}, ArrowDownHeld},
        {"tree/item_bk_left.bmp", {5, 20}, TreeBandLeft},
        {"tree/item_bk_mid.bmp", {16, 20}, TreeBandMiddle},
        {"tree/item_bk_right.bmp", {6, 20}, TreeBandRight},
        {"tree/tree_sel.png", {10, 10}, TreeMarkOpen},
        {"tree/tree_normal.png", {10, 10}, TreeMarkClosed},
        {"login_bg.png", {460, 280}, LoginPanel},
        {"login_bg_ex.png", {460, 280}, LoginPanelExtended},
        {"slider/slider_bk_left.jpg", {4, 10}, CurveSliderTrackLeft},
        {"slider/slider_bk_mid.jpg", {8, 10}, CurveSliderTrackMiddle},
        {"slider/slider_bk_right.jpg", {4, 10}, CurveSliderTrackRight},
        {"slider/slider_thumb_left.png", {4, 10}, CurveSliderThumbLeft},
        {"slider/slider_thumb_mid.png", {8, 10}, CurveSliderThumbMiddle},
        {"slider/slider_thumb_right.png", {4, 10}, CurveSliderThumbRight},
        {"curve/time_scale_thumb.png", {14, 40}, CurveCursorThumb},
        {"curve/round_point.png", {22, 22}, CurveEventPoint},
        {"curve_btn.jpg", {60, 22}, CurvePageButton},
        {"curve_btn_sel.jpg", {60, 22}, CurvePageButtonSelected},
        {"Common/uinbut_terminal_monitor_normal.jpg", {64, 22}, NormalFace},
        {"Common/uinbut_terminal_monitor_over.jpg", {64, 22}, HotFace},
        {"Default/btn_very_long_normal.jpg", {160, 24}, NormalFace},
        {"Default/btn_very_long_over.jpg", {160, 24}, HotFace},
        {"panel_file/btn_normal.jpg", {26, 22}, NormalFace},
        {"panel_file/btn_sel_small.jpg", {26, 22}, HotFace},
    };
    // Built once, on the first call, and kept to the end of the program, so the returned reference
    // stays valid. The lambda needs no capture because `rows` is static. Rows are written in this
    // order, so if two shared a path, the later one would replace the earlier file.
    static const std::vector<ThemeImage> withCtrlBar = [] {
        std::vector<ThemeImage> all = rows;
        for (const ThemeImage& row : CtrlBarImages()) all.push_back(row);
        for (const ThemeImage& row : MainWindowImages()) all.push_back(row);
        for (const ThemeImage& row : PanelFileImages()) all.push_back(row);
        return all;
    }();
    return withCtrlBar;
}

bool WriteThemeImages(const QString& themeFolder) {
    for (const ThemeImage& row : ThemeImages()) {
        const QString path = QDir(themeFolder).filePath(QString::fromLatin1(row.path));
        // Creates the row's subfolder first, such as "tree" for "tree/tree_sel.png"; mkpath also
        // succeeds if it exists. If it fails, no write is tried.
        const bool written = QDir().mkpath(QFileInfo(path).path()) &&
                             (row.animate ? WriteBytes(path, core::WriteGif(row.animate(row.size)))
                                          : WriteRaster(path, row));
        if (!written) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            // Files written before the failing one stay in place. The program turns this result
            // into exit code 1.
            return false;
        }
    }
    return true;
}

}  // namespace theme
