// The report's print window: a hidden child of the report page that saves
// screen areas the printer cannot redraw (the map, the status panel) as
// 24-bit bitmap files. User-interface thread only; it never shows itself.
#pragma once

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <string>

#include "platform/core/win_types.h"

class CPrintWnd : public QWidget {
public:
    static constexpr int kWindowId = 200;

    explicit CPrintWnd(QWidget* parent);

    // Saves what `window` shows, its width cut down to a multiple of 4, at
    // `path`. 0 when the path does not fit 259 bytes or the save fails.
    static int SaveWindowBmp(QWidget* window, const std::wstring& path);
    // Copies `rect` of `image` into a bottom-up 24-bit bitmap and writes it.
    // The rectangle's width must be a multiple of 4; 0 for an empty
    // rectangle, one outside the image, or a failed write.
    static int SaveDcBmp(const std::string& path, const QImage& image, const RECT& rect);
    // Writes the file header, the info header and `pixels` (rows of blue,
    // green, red bytes, bottom row first, width × height × 3 bytes) under a
    // temporary name, then renames it over `path`. 0, with nothing left
    // behind, when the width is no positive multiple of 4 (rows would need
    // fill bytes), the height is not positive, or the file cannot be written.
    static int WriteBmpFile(const std::string& path, const uint8_t* pixels, int width, int height);
};
