// The table of the theme's images: each file under the program folder's
// "Theme/", by the exact name and size the windows load it with, and how it
// is painted. A raster row is painted with QPainter and written in the format
// its extension names (JPEG, PNG with alpha, 24-bit BMP); a GIF row is built
// frame by frame. Nothing depends on installed fonts, so every run writes the
// same bytes.
#pragma once

#include <QSize>
#include <QString>

#include <vector>

#include "platform/core/gif_writer.h"

class QPainter;

namespace theme {

struct ThemeImage {
    // Below "Theme/", with '/' and the letter case the windows use.
    const char* path;
    QSize size;
    // Raster rows: paints the whole picture.
    void (*paint)(QPainter& painter, QSize size) = nullptr;
    // GIF rows: the animation.
    core::GifPicture (*animate)(QSize size) = nullptr;
};

const std::vector<ThemeImage>& ThemeImages();

// The captioned buttons' faces: normal, and hovered or pressed.
void NormalFace(QPainter& painter, QSize size);
void HotFace(QPainter& painter, QSize size);

// Writes every row below `themeFolder`; false, with a line on standard error,
// at the first file that cannot be written.
bool WriteThemeImages(const QString& themeFolder);

}  // namespace theme
