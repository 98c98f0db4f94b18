/*
 * Draws the pictures of the play control bar and the video background in code. CtrlBarImages
 * returns a table whose entries pair a file name and a pixel size with a paint function, and the
 * painters work from the size they are given. Buttons go through BarButton, which lays the face
 * and then has DrawGlyph put the symbol on top; lamps, grounds, tracks and the thumb have painters
 * of their own. Nothing is kept between calls, so the entries can be painted in any order.
 */
#include "resources/theme_generator/ctrl_bar_images.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "resources/theme_generator/theme_palette.h"

namespace theme {
namespace {

// Some values share one drawing in DrawGlyph: Play with GoPlay, StepForward with NextFrame, Slow
// with SeekSlow and Fast with SeekFast. A new value needs a case there, or its button shows a bare
// face.
enum class Glyph {
    Play, Pause, PlayBack, StepForward, Stop, Slow, Fast, PriorSection, NextSection, Capture, Avi,
    AviMulti, Report, Video, Wnd1, Wnd2, Wnd4, Wnd42, Wnd9, FullScreen, Sound, SoundOff, GoPlay,
    SeekFast, SeekSlow, NextFrame, PriorFrame, StartRecord, StopRecord
};

// The two ends of the unpressed button face. kBarBottom also serves as the colour of the holes
// inside filled glyphs.
inline const QColor kBarTop(0x3A, 0x40, 0x48);
inline const QColor kBarBottom(0x22, 0x26, 0x2C);

// The triangle fills the box at (x, y) of w by h, with its tip halfway down the right or left
// side. With 0, 0, 8, 10 and right set, the corners are (0, 0), (8, 5) and (0, 10).
QPainterPath Triangle(double x, double y, double w, double h, bool right) {
    QPainterPath path;
    if (right) {
        path.moveTo(x, y);
        path.lineTo(x + w, y + h / 2);
        path.lineTo(x, y + h);
    } else {
        path.moveTo(x + w, y);
        path.lineTo(x, y + h / 2);
        path.lineTo(x + w, y + h);
    }
    path.closeSubpath();
    return path;
}

// Cells of a layout glyph: columns x rows in a box, spans as (column, row,
// width, height) in cells.
void Cells(QPainter& p, const QRectF& box, int columns, int rows, std::initializer_list<QRect> spans) {
    // Cell sizes stay fractional, so the columns and rows fill the box exactly whatever its size.
    const double cw = box.width() / columns;
    const double ch = box.height() / rows;
    for (const QRect& s : spans) {
        // Each span is drawn one pixel smaller on every side, which leaves a two-pixel gap between
        // neighbours. In a 30 x 30 button the box is 16.8 wide, so a cell of a 3-column grid is
        // 5.6 wide and is drawn 3.6 wide.
        p.drawRect(QRectF(box.x() + s.x() * cw + 1, box.y() + s.y() * ch + 1, s.width() * cw - 2,
                          s.height() * ch - 2));
    }
}

void DrawGlyph(QPainter& p, QSize size, Glyph glyph, const QColor& colour) {
    // The glyph box is a centred square based on the shorter side: 0.22 of it is margin at each
    // end and 0.56 is glyph. For a 26 x 13 picture s is 13, which gives x0 = 6.5 + 2.86 = 9.36, y0
    // = 2.86 and g = 7.28. The cases below place their shapes in fractions of g, so they scale
    // with the picture.
    const double s = std::min(size.width(), size.height());
    const double x0 = (size.width() - s) / 2 + s * 0.22;
    const double y0 = (size.height() - s) / 2 + s * 0.22;
    const double g = s * 0.56;
    const QRectF box(x0, y0, g, g);
    // Shapes are filled without an outline by default; the cases that draw lines set a pen
    // themselves.
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    switch (glyph) {
    case Glyph::Play:
    case Glyph::GoPlay:
        p.drawPath(Triangle(x0 + g * 0.15, y0, g * 0.8, g, true));
        break;
    case Glyph::PlayBack:
        p.drawPath(Triangle(x0 + g * 0.05, y0, g * 0.8, g, false));
        break;
    case Glyph::Pause:
        // The bars cover 0.15 to 0.4 and 0.6 to 0.85 of the width, so the pair is centred with a
        // gap of 0.2.
        p.drawRect(QRectF(x0 + g * 0.15, y0, g * 0.25, g));
        p.drawRect(QRectF(x0 + g * 0.6, y0, g * 0.25, g));
        break;
    case Glyph::StepForward:
    case Glyph::NextFrame:
        p.drawPath(Triangle(x0, y0, g * 0.7, g, true));
        p.drawRect(QRectF(x0 + g * 0.78, y0, g * 0.2, g));
        break;
    case Glyph::PriorFrame:
        p.drawRect(QRectF(x0, y0, g * 0.2, g));
        // The triangle starts at 0.3, leaving a gap of 0.1 after the bar, and ends exactly at the
        // right side of the box.
        p.drawPath(Triangle(x0 + g * 0.3, y0, g * 0.7, g, false));
        break;
    case Glyph::Stop:
        p.drawRect(box.adjusted(g * 0.1, g * 0.1, -g * 0.1, -g * 0.1));
        break;
    case Glyph::Slow:
    case Glyph::SeekSlow:
        // Each triangle takes half the width, so the tip of the second touches the base of the
        // first.
        p.drawPath(Triangle(x0, y0 + g * 0.15, g * 0.5, g * 0.7, false));
        p.drawPath(Triangle(x0 + g * 0.5, y0 + g * 0.15, g * 0.5, g * 0.7, false));
        break;
    case Glyph::Fast:
    case Glyph::SeekFast:
        p.drawPath(Triangle(x0, y0 + g * 0.15, g * 0.5, g * 0.7, true));
        p.drawPath(Triangle(x0 + g * 0.5, y0 + g * 0.15, g * 0.5, g * 0.7, true));
        break;
    case Glyph::PriorSection:
        // The bar ends at 0.18 and the triangles fill 0.2 to 0.6 and 0.6 to 1, which leaves only a
        // sliver between the bar and the first tip.
        p.drawRect(QRectF(x0, y0, g * 0.18, g));
        p.drawPath(Triangle(x0 + g * 0.2, y0, g * 0.4, g, false));
        p.drawPath(Triangle(x0 + g * 0.6, y0, g * 0.4, g, false));
        break;
    case Glyph::NextSection:
        p.drawPath(Triangle(x0, y0, g * 0.4, g, true));
        p.drawPath(Triangle(x0 + g * 0.4, y0, g * 0.4, g, true));
        p.drawRect(QRectF(x0 + g * 0.82, y0, g * 0.18, g));
        break;
    case Glyph::Capture:
        p.drawRoundedRect(QRectF(x0, y0 + g * 0.2, g, g * 0.7), 2, 2);
        // The lens is painted over the body rather than cut out of it, so it has this same dark
        // colour on a pressed face too. Its centre at 0.55 is the middle of the body, which runs
        // from 0.2 to 0.9 of the height.
        p.setBrush(kBarBottom);
        p.drawEllipse(QPointF(x0 + g / 2, y0 + g * 0.55), g * 0.2, g * 0.2);
        break;
    case Glyph::Avi:
    case Glyph::AviMulti:
        p.drawRect(QRectF(x0, y0 + g * 0.1, g * 0.12, g * 0.8));
        p.drawRect(QRectF(x0 + g * 0.88, y0 + g * 0.1, g * 0.12, g * 0.8));
        p.drawRect(QRectF(x0 + g * 0.2, y0 + g * 0.25, g * 0.6, g * 0.5));
        // This strip starts above the glyph box, by 0.1 of g or 0.056 of the shorter side, and so
        // stays inside the 0.22 margin.
        if (glyph == Glyph::AviMulti) p.drawRect(QRectF(x0 + g * 0.3, y0 - g * 0.1, g * 0.6, g * 0.12));
        break;
    case Glyph::Report:
        p.drawRect(QRectF(x0 + g * 0.15, y0, g * 0.7, g));
        p.setBrush(kBarBottom);
        // The three dark lines start at 0.2, 0.45 and 0.7 of the height and are painted after the
        // sheet, which would otherwise hide them.
        for (int i = 0; i < 3; ++i) p.drawRect(QRectF(x0 + g * 0.25, y0 + g * (0.2 + i * 0.25), g * 0.5, g * 0.08));
        break;
    case Glyph::Video:
        p.drawEllipse(box.adjusted(g * 0.1, g * 0.1, -g * 0.1, -g * 0.1));
        // The smaller disc in the bar colour turns the filled disc into a ring 0.2 of g thick.
        p.setBrush(kBarBottom);
        p.drawEllipse(box.adjusted(g * 0.3, g * 0.3, -g * 0.3, -g * 0.3));
        break;
    case Glyph::Wnd1:
        Cells(p, box, 1, 1, {QRect(0, 0, 1, 1)});
        break;
    case Glyph::Wnd2:
        Cells(p, box, 2, 1, {QRect(0, 0, 1, 1), QRect(1, 0, 1, 1)});
        break;
    case Glyph::Wnd4:
        Cells(p, box, 2, 2, {QRect(0, 0, 1, 1), QRect(1, 0, 1, 1), QRect(0, 1, 1, 1), QRect(1, 1, 1, 1)});
        break;
    case Glyph::Wnd42:
        // On a 3 x 3 grid the first span takes two columns over all three rows, and the three
        // single cells of the last column complete the four windows.
        Cells(p, box, 3, 3, {QRect(0, 0, 2, 3), QRect(2, 0, 1, 1), QRect(2, 1, 1, 1), QRect(2, 2, 1, 1)});
        break;
    case Glyph::Wnd9:
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) Cells(p, box, 3, 3, {QRect(c, r, 1, 1)});
        break;
    case Glyph::FullScreen: {
        // The pen scales with the glyph but never falls below one pixel; for a 30 x 30 button it
        // is 16.8 * 0.12, about 2 pixels. The stroke lies half outside its rectangle, which is why
        // the rectangle is inset.
        QPen pen(colour, std::max(1.0, g * 0.12));
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(box.adjusted(g * 0.05, g * 0.05, -g * 0.05, -g * 0.05));
        break;
    }
    case Glyph::Sound:
    case Glyph::SoundOff: {
        QPainterPath speaker;
        // The outline runs from a back 0.3 of g high to a front of full height at 0.55 of the
        // width, leaving the right part free for the lines.
        speaker.moveTo(x0, y0 + g * 0.35);
        speaker.lineTo(x0 + g * 0.25, y0 + g * 0.35);
        speaker.lineTo(x0 + g * 0.55, y0);
        speaker.lineTo(x0 + g * 0.55, y0 + g);
        speaker.lineTo(x0 + g * 0.25, y0 + g * 0.65);
        speaker.lineTo(x0, y0 + g * 0.65);
        speaker.closeSubpath();
        p.drawPath(speaker);
        // The pen is set only after the speaker is filled, so the body gets no outline. SoundOff
        // adds a cross in the error colour; Sound adds two upright strokes, the outer one taller.
        p.setPen(QPen(glyph == Glyph::SoundOff ? kError : colour, 1.5));
        if (glyph == Glyph::SoundOff) {
            p.drawLine(QPointF(x0 + g * 0.65, y0 + g * 0.3), QPointF(x0 + g, y0 + g * 0.7));
            p.drawLine(QPointF(x0 + g * 0.65, y0 + g * 0.7), QPointF(x0 + g, y0 + g * 0.3));
        } else {
            p.drawLine(QPointF(x0 + g * 0.7, y0 + g * 0.3), QPointF(x0 + g * 0.7, y0 + g * 0.7));
            p.drawLine(QPointF(x0 + g * 0.9, y0 + g * 0.15), QPointF(x0 + g * 0.9, y0 + g * 0.85));
        }
        break;
    }
    case Glyph::StartRecord:
        // Both recording glyphs replace the caller's colour with kError; only the disc or square
        // tells start from stop.
        p.setBrush(kError);
        p.drawEllipse(box.adjusted(g * 0.1, g * 0.1, -g * 0.1, -g * 0.1));
        break;
    case Glyph::StopRecord:
        p.setBrush(kError);
        p.drawRect(box.adjusted(g * 0.15, g * 0.15, -g * 0.15, -g * 0.15));
        break;
    }
}

// Glyph and state are template arguments, so every combination is a function of its own taking
// just a painter and a size, the form the table's entries use.
template <Glyph G, bool Pressed>
void BarButton(QPainter& p, QSize size) {
    QLinearGradient face(0, 0, 0, size.height());
    // Pressed changes only the face; the glyph keeps its colour and place.
    face.setColorAt(0, Pressed ? kAccent.lighter(120) : kBarTop);
    face.setColorAt(1, Pressed ? kAccent : kBarBottom);
    p.fillRect(QRect(QPoint(0, 0), size), face);
    DrawGlyph(p, size, G, kGlyph);
}

// The colour is a third parameter, which the table has no room for, so the small wrappers below
// fix it. An unlit lamp ignores the colour, and the wrappers therefore give identical pictures
// when Lit is false.
template <bool Lit>
void BarLamp(QPainter& p, QSize size, const QColor& colour) {
    p.setPen(QPen(kGlyph, 1));
    p.setBrush(Lit ? colour : kLampUnlit);
    // The ellipse sits 4 pixels in from each side, 22 x 22 in a 30 x 30 picture. Unlike the
    // buttons, the lamp paints no ground around it.
    p.drawEllipse(QRectF(4, 4, size.width() - 8, size.height() - 8));
}
template <bool Lit>
void RedBarLamp(QPainter& p, QSize size) { BarLamp<Lit>(p, size, kLampRed); }
template <bool Lit>
void GreenBarLamp(QPainter& p, QSize size) { BarLamp<Lit>(p, size, kLampGreen); }
template <bool Lit>
void AmberBarLamp(QPainter& p, QSize size) { BarLamp<Lit>(p, size, kWarning); }

// The bar's time row (its top 16 rows at the bar's fixed height) is a light
// strip: the bar writes its texts there in a fixed blue that a dark ground
// would swallow. The rows below, under the seek bar and the buttons, stay dark.
constexpr int kTimeRowHeight = 16;

void BarGround(QPainter& p, QSize size) {
    // The gradient starts below the time row, so its full range falls on the visible dark part:
    // rows 16 to 68 of a 69-row picture.
    QLinearGradient ground(0, kTimeRowHeight, 0, size.height());
    ground.setColorAt(0, kSurfaceRaised);
    ground.setColorAt(1, kSurface);
    p.fillRect(QRect(QPoint(0, 0), size), ground);
    // Painted over the ground, which covers the whole picture first; the border line then takes
    // the strip's last row, row 15.
    p.fillRect(QRect(0, 0, size.width(), kTimeRowHeight), kGlyph);
    p.fillRect(QRect(0, kTimeRowHeight - 1, size.width(), 1), kFaceBorder);
}
void BarEdge(QPainter& p, QSize size) {
    BarGround(p, size);
    // Drawn after BarGround, which would otherwise cover it; the line runs through the time row as
    // well.
    p.fillRect(QRect(0, 0, 1, size.height()), kFaceBorder);
}
void Separator(QPainter& p, QSize size) {
    p.fillRect(QRect(QPoint(0, 0), size), kSurface);
    // At the table's width of 3 this is the middle column, with one column of surface on either
    // side.
    p.fillRect(QRect(1, 0, 1, size.height()), kFaceBorder);
}
template <bool Filled>
void Track(QPainter& p, QSize size) {
    p.fillRect(QRect(QPoint(0, 0), size), kSurface);
    // The band is 4 rows high around the middle: rows 4 to 7 of a 12-row picture and, as 9 / 2
    // gives 4, rows 2 to 5 of a 9-row one.
    p.fillRect(QRect(0, size.height() / 2 - 2, size.width(), 4), Filled ? kAccent : kSurfaceRaised.lighter(150));
}
void Thumb(QPainter& p, QSize size) {
    // The corners get the same kSurface as the ground of Track, so the square picture blends in
    // when it lies on a track.
    p.fillRect(QRect(QPoint(0, 0), size), kSurface);
    p.setPen(QPen(kSurface, 1));
    p.setBrush(kGlyph);
    p.drawEllipse(QRectF(1, 1, size.width() - 2, size.height() - 2));
}
void VideoBackground(QPainter& p, QSize size) {
    p.fillRect(QRect(QPoint(0, 0), size), QColor(0x10, 0x12, 0x15));
    p.setPen(Qt::NoPen);
    p.setBrush(kSurfaceRaised);
    // The disc's radius follows the height alone: at 352 x 288 it is 51.84 around (176, 144).
    const double r = size.height() * 0.18;
    p.drawEllipse(QPointF(size.width() / 2.0, size.height() / 2.0), r, r);
    p.setBrush(kGlyph.darker(200));
    // The triangle is r wide and r high. Its centre of gravity lies a third of the way from the
    // base, so starting 0.35 r left of the middle puts that point almost on the disc's centre.
    p.drawPath(Triangle(size.width() / 2.0 - r * 0.35, size.height() / 2.0 - r * 0.5, r, r, true));
}

// Yields two table entries, the normal picture and the pressed one with _sel in its name. The name
// must be a string literal, because it is joined to its neighbours at compile time, and the caller
// supplies the comma after the pair.
#define CTRL_BAR_BUTTON(name, glyph, w, h)                                   \
    {"play_ctrl_bar/" name ".jpg", {w, h}, BarButton<Glyph::glyph, false>}, \
    {"play_ctrl_bar/" name "_sel.jpg", {w, h}, BarButton<Glyph::glyph, true>}

}  // namespace

// Entries are written out where the macro's pattern does not fit: the sound pictures have no
// pressed form, and the seek pictures are .bmp when normal but .jpg when pressed. The extension is
// part of each name, so changing one renames the picture.
std::vector<ThemeImage> CtrlBarImages() {
    return {
        CTRL_BAR_BUTTON("play", Play, 30, 30),
        CTRL_BAR_BUTTON("pause", Pause, 30, 30),
        CTRL_BAR_BUTTON("playiback", PlayBack, 30, 30),
        CTRL_BAR_BUTTON("playifore", StepForward, 30, 30),
        CTRL_BAR_BUTTON("stop", Stop, 30, 30),
        CTRL_BAR_BUTTON("slow", Slow, 30, 30),
        CTRL_BAR_BUTTON("fast", Fast, 30, 30),
        CTRL_BAR_BUTTON("prior_section", PriorSection, 30, 30),
        CTRL_BAR_BUTTON("next_section", NextSection, 30, 30),
        CTRL_BAR_BUTTON("capture", Capture, 30, 30),
        CTRL_BAR_BUTTON("avi", Avi, 30, 30),
        CTRL_BAR_BUTTON("avimulti", AviMulti, 30, 30),
        // The normal report picture is spelled with a capital extension.
        {"play_ctrl_bar/report.JPG", {30, 30}, BarButton<Glyph::Report, false>},
        {"play_ctrl_bar/report_sel.jpg", {30, 30}, BarButton<Glyph::Report, true>},
        CTRL_BAR_BUTTON("video", Video, 30, 30),
        CTRL_BAR_BUTTON("wnd_1", Wnd1, 30, 30),
        CTRL_BAR_BUTTON("wnd_2", Wnd2, 30, 30),
        CTRL_BAR_BUTTON("wnd_4", Wnd4, 30, 30),
        CTRL_BAR_BUTTON("wnd_42", Wnd42, 30, 30),
        CTRL_BAR_BUTTON("wnd_9", Wnd9, 30, 30),
        CTRL_BAR_BUTTON("fullscreen", FullScreen, 30, 30),
        CTRL_BAR_BUTTON("goplay", GoPlay, 26, 13),
        CTRL_BAR_BUTTON("next_frame", NextFrame, 30, 30),
        CTRL_BAR_BUTTON("prior_frame", PriorFrame, 30, 30),
        CTRL_BAR_BUTTON("start_record", StartRecord, 30, 30),
        CTRL_BAR_BUTTON("stop_record", StopRecord, 30, 30),
        {"play_ctrl_bar/sound.jpg", {15, 14}, BarButton<Glyph::Sound, false>},
        {"play_ctrl_bar/sound_x.jpg", {15, 14}, BarButton<Glyph::SoundOff, false>},
        {"play_ctrl_bar/seekfast.bmp", {20, 14}, BarButton<Glyph::SeekFast, false>},
        {"play_ctrl_bar/seekfast_sel.jpg", {20, 14}, BarButton<Glyph::SeekFast, true>},
        {"play_ctrl_bar/seekslow.bmp", {20, 14}, BarButton<Glyph::SeekSlow, false>},
        {"play_ctrl_bar/seekslow_sel.jpg", {20, 14}, BarButton<Glyph::SeekSlow, true>},
        {"play_ctrl_bar/alarm1.png", {30, 30}, RedBarLamp<false>},
        {"play_ctrl_bar/alarm1-on.png", {30, 30}, RedBarLamp<true>},
        {"play_ctrl_bar/alarm2.png", {30, 30}, RedBarLamp<false>},
        {"play_ctrl_bar/alarm2-on.png", {30, 30}, RedBarLamp<true>},
        {"play_ctrl_bar/left.png", {30, 30}, AmberBarLamp<false>},
        {"play_ctrl_bar/left-on.png", {30, 30}, AmberBarLamp<true>},
        {"play_ctrl_bar/brake.png", {30, 30}, RedBarLamp<false>},
        {"play_ctrl_bar/brake-on.png", {30, 30}, RedBarLamp<true>},
        {"play_ctrl_bar/right.png", {30, 30}, AmberBarLamp<false>},
        {"play_ctrl_bar/right-on.png", {30, 30}, GreenBarLamp<true>},
        {"play_ctrl_bar/ctrl_bk_left.bmp", {5, 69}, BarEdge},
        {"play_ctrl_bar/ctrl_bk_mid.bmp", {16, 69}, BarGround},
        {"play_ctrl_bar/ctrl_bk_right.bmp", {5, 69}, BarEdge},
        {"play_ctrl_bar/ctrl_separator.jpg", {3, 40}, Separator},
        {"play_ctrl_bar/progress.bmp", {100, 12}, Track<false>},
        {"play_ctrl_bar/progress_sel.bmp", {100, 12}, Track<true>},
        {"play_ctrl_bar/slider_sound.bmp", {61, 9}, Track<false>},
        {"play_ctrl_bar/slider_sound_sel.bmp", {61, 9}, Track<true>},
        {"play_ctrl_bar/slider_sound_thumb.bmp", {12, 12}, Thumb},
        {"video_bk.jpg", {352, 288}, VideoBackground},
    };
}

}  // namespace theme
