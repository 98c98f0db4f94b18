// A GDI-like drawing context over QPainter: the state a device context keeps
// (colours, background mode, pen, brush, font, current position, clip) and
// the operations the owner-drawn windows use, with GDI's pixel rules applied
// here once: exclusive right and bottom edges, no antialiasing, one-pixel
// cosmetic pens, outlines covering left..right-1 and top..bottom-1, lines
// leaving out their last pixel.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QPoint>
#include <QString>

#include <memory>
#include <optional>

#include "platform/core/win_types.h"

class QImage;
class QPaintDevice;
class QPainter;

namespace gui {

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// DrawText flags with their Windows values.
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;  // with DT_SINGLELINE only, as in GDI
constexpr UINT DT_BOTTOM = 0x0008;   // with DT_SINGLELINE only, as in GDI
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_EXPANDTABS = 0x0040;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_NOPREFIX = 0x0800;

enum class PenStyle { Solid, Dash, Dot, Null };

struct Pen {
    PenStyle style = PenStyle::Solid;
    int width = 1;
    COLORREF colour = RGB(0, 0, 0);
    bool operator==(const Pen&) const = default;
};

struct Brush {
    bool hollow = false;
    COLORREF colour = RGB(255, 255, 255);
    bool operator==(const Brush&) const = default;
};

// Everything a Dc keeps between calls.
struct DcState {
    COLORREF backgroundColour = RGB(255, 255, 255);
    int backgroundMode = OPAQUE;
    COLORREF textColour = RGB(0, 0, 0);
    Pen pen;
    Brush brush;
    QFont font;
    POINT position{0, 0};
    std::optional<RECT> clip;
};

class Dc {
public:
    // Paints on the device (a QImage, or a widget inside its paintEvent,
    // whose backing store is already the off-screen buffer).
    explicit Dc(QPaintDevice* device);
    // Paints through a painter the caller already has active.
    explicit Dc(QPainter& painter);
    // Measures only: drawing does nothing, text extents use the screen.
    Dc();
    ~Dc();
    Dc(const Dc&) = delete;
    Dc& operator=(const Dc&) = delete;

    const DcState& State() const { return state_; }
    void RestoreState(const DcState& state) { state_ = state; }

    // Each setter gives back the previous value, so a caller can select it back.
    COLORREF SetBkColor(COLORREF colour);
    COLORREF GetBkColor() const { return state_.backgroundColour; }
    int SetBkMode(int mode);
    int GetBkMode() const { return state_.backgroundMode; }
    COLORREF SetTextColor(COLORREF colour);
    COLORREF GetTextColor() const { return state_.textColour; }
    Pen SelectPen(const Pen& pen);
    Brush SelectBrush(const Brush& brush);
    QFont SelectFont(const QFont& font);
    const QFont& GetFont() const { return state_.font; }
    // Null removes the clip.
    void SetClipRect(const RECT* rect);

    POINT MoveTo(int x, int y);
    POINT GetCurrentPosition() const { return state_.position; }
    // A line from the current position, without its last pixel; the
    // position moves to (x, y).
    void LineTo(int x, int y);
    // A line from the current position to the arc's start, then the arc of
    // `radius` around (x, y) from `startAngle` over `sweepAngle` degrees,
    // counter-clockwise on screen; the position is left at the arc's end.
    void AngleArc(int x, int y, int radius, float startAngle, float sweepAngle);
    // The lines joining the points in one call, painting what the MoveTo /
    // LineTo chain over them paints: the last point's pixel is left out and
    // the current position does not move.
    void Polyline(const QPoint* points, int count);

    // Outlined with the pen, filled with the brush.
    void Rectangle(const RECT& rect);
    void RoundRect(const RECT& rect, int ellipseWidth, int ellipseHeight);
    void Ellipse(const RECT& rect);

    // The background colour becomes `colour` and the rectangle is painted
    // with it (GDI's opaque empty text run); the colour is not restored.
    void FillSolidRect(const RECT& rect, COLORREF colour);

    // Text with its top-left corner at (x, y) in the text colour, over the
    // background colour in OPAQUE mode.
    void TextOut(int x, int y, const QString& text);
    // Returns the height of the drawn text.
    int DrawText(const QString& text, const RECT& rect, UINT flags);
    // Where DrawText would put the text, without drawing it: `rect`'s
    // top-left kept, as wide as its widest line (wrapped text keeps `rect`'s
    // width unless a word is wider) and as high as all its lines (GDI's
    // DT_CALCRECT).
    RECT CalcText(const QString& text, const RECT& rect, UINT flags) const;
    SIZE GetTextExtent(const QString& text) const;

    // The whole image stretched into `destination`, blended over what is
    // there; `smooth` chooses bilinear over nearest-neighbour sampling.
    void DrawImage(const QImage& image, const RECT& destination, bool smooth,
                   const RECT* clip = nullptr);

    // Each row one colour, from `top` at the first row towards `bottom`.
    void GradientFillV(const RECT& rect, COLORREF top, COLORREF bottom);

private:
    // The painter set up for a figure, or null when there is nothing to draw on.
    QPainter* PreparePainter();
    QFontMetrics Metrics() const;

    std::unique_ptr<QPainter> ownedPainter_;
    QPainter* painter_ = nullptr;
    DcState state_;
};

// Puts back the Dc's whole state when it goes out of scope: "select back
// what was there".
class DcStateGuard {
public:
    explicit DcStateGuard(Dc& dc) : dc_(dc), saved_(dc.State()) {}
    ~DcStateGuard() { dc_.RestoreState(saved_); }
    DcStateGuard(const DcStateGuard&) = delete;
    DcStateGuard& operator=(const DcStateGuard&) = delete;

private:
    Dc& dc_;
    DcState saved_;
};

}  // namespace gui
