/*
 * Paints a button face with the shared NormalFace or HotFace and strokes a glyph over it. The face
 * must come first, as it fills the whole picture. One template covers both glyphs and both states,
 * and PanelFileImages() lists the four combinations at one size for ThemeImages() to append.
 */
#include "resources/theme_generator/panel_file_images.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include "resources/theme_generator/theme_palette.h"

namespace theme {
namespace {

enum class OpenGlyph { File, Folder };

// The glyph in an 18 x 18 box 8 pixels from the left: the captions start at
// 30 (folder) and 40 (file) pixels.
template <OpenGlyph Glyph, bool Hot>
void OpenButtonRow(QPainter& painter, QSize size) {
    if (Hot)
        HotFace(painter, size);
    else
        NormalFace(painter, size);
    painter.save();
    // At height 26 the box starts at y 4, and it ends at x 26, before either caption.
    painter.translate(8, (size.height() - 18) / 2.0);
    QPen pen(Hot ? kAccent : kSurfaceRaised, 1.5);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    QPainterPath outline;
    if (Glyph == OpenGlyph::Folder) {
        outline.moveTo(1, 4);
        outline.lineTo(7, 4);
        outline.lineTo(9, 6);
        outline.lineTo(17, 6);
        outline.lineTo(17, 16);
        outline.lineTo(1, 16);
    } else {
        outline.moveTo(4, 1);
        outline.lineTo(11, 1);
        outline.lineTo(15, 5);
        outline.lineTo(15, 17);
        outline.lineTo(4, 17);
        // The page is closed here because the fold starts a subpath of its own. The closing call
        // shared with the folder then ends the fold, whose last line runs along the page's cut
        // corner.
        outline.closeSubpath();
        outline.moveTo(11, 1);
        outline.lineTo(11, 5);
        outline.lineTo(15, 5);
    }
    outline.closeSubpath();
    painter.drawPath(outline);
    painter.restore();
}

}  // namespace

std::vector<ThemeImage> PanelFileImages() {
    constexpr QSize kOpenButton(150, 26);
    return {
        {"Default/btn_folder_open.jpg", kOpenButton, OpenButtonRow<OpenGlyph::Folder, false>},
        {"Default/btn_folder_open_sel.jpg", kOpenButton, OpenButtonRow<OpenGlyph::Folder, true>},
        {"Default/btn_open_file.jpg", kOpenButton, OpenButtonRow<OpenGlyph::File, false>},
        {"Default/btn_open_file_sel.jpg", kOpenButton, OpenButtonRow<OpenGlyph::File, true>},
    };
}

}  // namespace theme
