// Stateless drawing and measuring helpers of the owner-drawn windows: solid
// fills and one-pixel outlines, arcs, corner marks, fonts, text measuring,
// bitmap files, rounded windows and the keep-aspect placement. Every helper
// leaves the Dc's pen, brush, font, colours and background mode as it found
// them. Colours are COLORREF (0x00BBGGRR); rectangles exclude right and bottom.
#pragma once

#include <QFont>
#include <QImage>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>

#include "platform/core/win_types.h"
#include "platform/gui/dc.h"

class QWidget;

// Fonts. The system's general font family at a pixel size of `size`.
QFont CreateIconTitleFont(int size, int weight);
// None for an empty face; at most 31 characters of it are used. A negative
// height is the character height in pixels, a positive one the cell height
// (ascent + descent), 0 the default size.
std::optional<QFont> CreateFaceFont(int height, const QString& face, int weight);

// Fills and outlines.
void FillRectColor(gui::Dc& dc, const RECT& rect, COLORREF colour);
void FrameRectColor(gui::Dc& dc, int left, int top, int right, int bottom, COLORREF colour);
// Filled with the colour, outlined with the Dc's current pen.
void FillRoundRectColor(gui::Dc& dc, int left, int top, int right, int bottom,
                        int ellipseWidth, int ellipseHeight, COLORREF colour);
void FillRoundRectColor(gui::Dc& dc, const RECT& rect, int ellipseWidth, int ellipseHeight,
                        COLORREF colour);
void FrameRoundRectColor(gui::Dc& dc, int left, int top, int right, int bottom,
                         int ellipseWidth, int ellipseHeight, COLORREF colour);
void FrameRoundRectColor(gui::Dc& dc, const RECT& rect, int ellipseWidth, int ellipseHeight,
                         COLORREF colour);
// With the Dc's current pen and brush.
void DrawRectangle(gui::Dc& dc, int left, int top, int right, int bottom);
// A line from the current position to the arc's start, then the arc
// (degrees, counter-clockwise on screen); the position ends at the arc's end.
void DrawArcColor(gui::Dc& dc, COLORREF colour, int x, int y, int radius, float startAngle,
                  float sweepAngle);
// A 3-pixel L at each flagged corner, flush with the rectangle's edges.
void DrawCornerMarks(gui::Dc& dc, int left, int top, int right, int bottom, COLORREF colour,
                     bool topLeft, bool topRight, bool bottomLeft, bool bottomRight);

// Text measuring in the Dc's font. Width of the first `length` characters;
// 0 for an empty text or a length of 0, and then `height` is not written.
int MeasureText(gui::Dc& dc, const QString& text, int length, int* height = nullptr);
// MeasureText over the whole text; `extent`, when given, receives width and height.
int MeasureCString(gui::Dc& dc, const QString& text, SIZE* extent = nullptr);
// MeasureText with CreateIconTitleFont(size, 400).
int MeasureTextWithFont(gui::Dc& dc, int size, const QString& text, int length,
                        int* height = nullptr);

// Geometry. All four edges count as inside.
bool PointInRect(int left, int top, int right, int bottom, int x, int y);
bool PositionsDiffer(const std::pair<int32_t, int32_t>& a, const std::pair<int32_t, int32_t>& b);
// The value's pixel in the rectangle, truncated; 0 when minimum >= maximum or
// the rectangle has no extent in that direction. Larger values lie further
// right and higher.
int ValueToX(const RECT& rect, double value, double minimum, double maximum);
int ValueToY(const RECT& rect, double value, double minimum, double maximum);
// The x of the line through both points at height y (-1 for a horizontal
// line), and the y at x (-1 for a vertical line).
int InterpolateX(int x1, int y1, int x2, int y2, int y);
int InterpolateY(int x1, int y1, int x2, int y2, int x);
// Halves to the even neighbour.
int RoundToInt(float value);
// Halves away from zero.
int RoundHalfAway(double value);

// Windows.
// Where PlaceWindowKeepAspect puts a window in the box: mode 2 fits 16:9,
// mode 3 fits 4:3, any other mode fills; none for an empty box.
std::optional<RECT> KeepAspectPlacement(int left, int top, int right, int bottom, int mode);
void PlaceWindowKeepAspect(QWidget* window, int left, int top, int right, int bottom, int mode);
void MoveWindowFullScreen(QWidget* window);
void SetWindowRoundRegion(QWidget* window, int left, int top, int right, int bottom,
                          int ellipseWidth, int ellipseHeight);
void RoundWindowCorners(QWidget* window, int ellipseWidth, int ellipseHeight);
// Toggles the window between half-transparent and opaque.
void SetWindowLayeredAlpha(QWidget* window);

// Bitmap files: Windows BMP only, recognised by content; anything else gives
// a null image and draws nothing. DrawBitmapFile keeps decoded files by path
// and file time, so repainting with the same theme files decodes them once.
QImage LoadBitmapFile(const QString& path);
// The GDI record of a bitmap as it is held in memory (LoadBitmapFile holds
// every file at 32 bits per pixel, whatever the file's depth). bmBits points
// into `bitmap` and lives as long as it does. All zero for a null image.
struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    const void* bmBits;
};
BITMAP GetBitmapInfo(const QImage& bitmap);
void DrawBitmapFile(gui::Dc& dc, const QString& path, const RECT& rect);
