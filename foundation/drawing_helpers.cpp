/*
 * Draws shapes in given colours, measures text, maps values to pixels, places windows and draws
 * bitmap files. Helpers that select a pen, brush or font, or that fill with a solid colour, put
 * the previous setting back before returning, so callers can mix them freely on one gui::Dc.
 * DrawBitmapFile goes through a process-wide cache guarded by a mutex, while LoadBitmapFile
 * decodes the file on every call.
 */
#include "foundation/drawing_helpers.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QWidget>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <list>
#include <mutex>

#include "platform/core/round_half_away.h"
#include "platform/gui/kit_image.h"
#include "platform/gui/window_helpers.h"

namespace {

// GDI weights are the same numbers as Qt 6's; 0 means "don't care".
void SetGdiWeight(QFont& font, int weight) {
    // Zero and negative weights become normal, and 1000 is the highest weight Qt accepts.
    if (weight <= 0) weight = QFont::Normal;
    font.setWeight(QFont::Weight(std::min(weight, 1000)));
}

gui::Pen SolidPen(COLORREF colour) { return gui::Pen{gui::PenStyle::Solid, 1, colour}; }

constexpr gui::Brush kHollowBrush{.hollow = true};

}  // namespace

// Only the family comes from the system font. A size of 0 or less keeps the default size of a new
// QFont.
QFont CreateIconTitleFont(int size, int weight) {
    QFont font(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    if (size > 0) font.setPixelSize(size);
    SetGdiWeight(font, weight);
    return font;
}

std::optional<QFont> CreateFaceFont(int height, const QString& face, int weight) {
    if (face.isEmpty()) return std::nullopt;
    // GDI stores a face name in 32 characters including the terminator, so longer names are cut to
    // match.
    constexpr int kFaceLimit = 31;
    QFont font(face.left(kFaceLimit));
    // A face that is not installed falls back to a proportional serif family.
    font.setStyleHint(QFont::Serif);
    SetGdiWeight(font, weight);
    // The sign follows GDI: a negative height is the em size itself and is used directly, and 0
    // keeps the default size.
    if (height < 0) {
        font.setPixelSize(-height);
    } else if (height > 0) {
        // A positive height is the whole cell; scale it down to the em.
        font.setPixelSize(height);
        const QFontMetricsF metrics(font);
        const double cell = metrics.ascent() + metrics.descent();
        // If a font set to 20 pixels has a cell of 25, the em becomes 20 * 20 / 25 = 16, whose
        // cell is about 20. The lower bound of 1 is needed because setPixelSize does not accept 0.
        if (cell > 0) font.setPixelSize(std::max(1, int(std::lround(height * height / cell))));
    }
    return font;
}

void FillRectColor(gui::Dc& dc, const RECT& rect, COLORREF colour) {
    // Saved because the solid fill works through the context's background colour, which later text
    // drawing may depend on.
    const COLORREF previous = dc.GetBkColor();
    dc.FillSolidRect(rect, colour);
    dc.SetBkColor(previous);
}

void FrameRectColor(gui::Dc& dc, int left, int top, int right, int bottom, COLORREF colour) {
    const gui::Pen previousPen = dc.SelectPen(SolidPen(colour));
    // The hollow brush keeps the inside of the frame as it was.
    const gui::Brush previousBrush = dc.SelectBrush(kHollowBrush);
    dc.Rectangle(RECT{left, top, right, bottom});
    dc.SelectBrush(previousBrush);
    dc.SelectPen(previousPen);
}

// Only the brush is replaced, so the outline is drawn with whatever pen the caller has selected.
void FillRoundRectColor(gui::Dc& dc, int left, int top, int right, int bottom, int ellipseWidth,
                        int ellipseHeight, COLORREF colour) {
    const gui::Brush previous = dc.SelectBrush(gui::Brush{false, colour});
    dc.RoundRect(RECT{left, top, right, bottom}, ellipseWidth, ellipseHeight);
    dc.SelectBrush(previous);
}

void FillRoundRectColor(gui::Dc& dc, const RECT& rect, int ellipseWidth, int ellipseHeight,
                        COLORREF colour) {
    FillRoundRectColor(dc, rect.left, rect.top, rect.right, rect.bottom, ellipseWidth, ellipseHeight,
                       colour);
}

void FrameRoundRectColor(gui::Dc& dc, int left, int top, int right, int bottom, int ellipseWidth,
                         int ellipseHeight, COLORREF colour) {
    const gui::Pen previousPen = dc.SelectPen(SolidPen(colour));
    const gui::Brush previousBrush = dc.SelectBrush(kHollowBrush);
    dc.RoundRect(RECT{left, top, right, bottom}, ellipseWidth, ellipseHeight);
    dc.SelectBrush(previousBrush);
    dc.SelectPen(previousPen);
}

void FrameRoundRectColor(gui::Dc& dc, const RECT& rect, int ellipseWidth, int ellipseHeight,
                         COLORREF colour) {
    FrameRoundRectColor(dc, rect.left, rect.top, rect.right, rect.bottom, ellipseWidth,
                        ellipseHeight, colour);
}

// Uses the caller's current pen and brush for both outline and inside.
void DrawRectangle(gui::Dc& dc, int left, int top, int right, int bottom) {
    dc.Rectangle(RECT{left, top, right, bottom});
}

void DrawArcColor(gui::Dc& dc, COLORREF colour, int x, int y, int radius, float startAngle,
                  float sweepAngle) {
    const gui::Pen previous = dc.SelectPen(SolidPen(colour));
    dc.AngleArc(x, y, radius, startAngle, sweepAngle);
    dc.SelectPen(previous);
}

// Each mark is an L of two bars, three pixels long and one thick, that share the corner pixel. The
// right and bottom edges lie just outside: with right at 100, the horizontal bar covers columns 97
// to 99 and the vertical one column 99.
void DrawCornerMarks(gui::Dc& dc, int left, int top, int right, int bottom, COLORREF colour,
                     bool topLeft, bool topRight, bool bottomLeft, bool bottomRight) {
    const COLORREF previous = dc.GetBkColor();
    if (topLeft) {
        dc.FillSolidRect(RECT{left, top, left + 3, top + 1}, colour);
        dc.FillSolidRect(RECT{left, top, left + 1, top + 3}, colour);
    }
    if (topRight) {
        dc.FillSolidRect(RECT{right - 3, top, right, top + 1}, colour);
        dc.FillSolidRect(RECT{right - 1, top, right, top + 3}, colour);
    }
    if (bottomLeft) {
        dc.FillSolidRect(RECT{left, bottom - 1, left + 3, bottom}, colour);
        dc.FillSolidRect(RECT{left, bottom - 3, left + 1, bottom}, colour);
    }
    if (bottomRight) {
        dc.FillSolidRect(RECT{right - 3, bottom - 1, right, bottom}, colour);
        dc.FillSolidRect(RECT{right - 1, bottom - 3, right, bottom}, colour);
    }
    dc.SetBkColor(previous);
}

// Empty text or a length of 0 or less returns before *height is written, so the caller must set it
// beforehand. A length past the end measures the whole text.
int MeasureText(gui::Dc& dc, const QString& text, int length, int* height) {
    if (text.isEmpty() || length <= 0) return 0;
    const SIZE extent = dc.GetTextExtent(text.left(length));
    if (height) *height = extent.cy;
    return extent.cx;
}

int MeasureCString(gui::Dc& dc, const QString& text, SIZE* extent) {
    int height = 0;
    const int width = MeasureText(dc, text, int(text.size()), &height);
    // For an empty text the caller's extent keeps its old content, although the returned width is
    // 0.
    if (extent && !text.isEmpty()) *extent = SIZE{width, height};
    return width;
}

int MeasureTextWithFont(gui::Dc& dc, int size, const QString& text, int length, int* height) {
    const QFont previous = dc.SelectFont(CreateIconTitleFont(size, QFont::Normal));
    const int width = MeasureText(dc, text, length, height);
    dc.SelectFont(previous);
    return width;
}

// All four edges belong to the rectangle, so a box from 0 to 10 contains x = 10, one more than the
// usual RECT rule.
bool PointInRect(int left, int top, int right, int bottom, int x, int y) {
    return left <= x && x <= right && top <= y && y <= bottom;
}

bool PositionsDiffer(const std::pair<int32_t, int32_t>& a, const std::pair<int32_t, int32_t>& b) {
    return a.first != b.first || a.second != b.second;
}

// For a rectangle from 100 to 300 and a range of 0 to 50, one pixel is worth 0.25, so 25 lands on
// 200. Values outside the range are not clamped: 60 gives 340. An empty range or rectangle gives
// 0.
int ValueToX(const RECT& rect, double value, double minimum, double maximum) {
    if (minimum >= maximum || rect.right <= rect.left) return 0;
    const double perPixel = (maximum - minimum) / (rect.right - rect.left);
    return static_cast<int>(rect.left + (value - minimum) / perPixel);
}

// Larger values lie higher up, so the minimum sits on the bottom edge: with a rectangle from 0 to
// 200 and a range of 0 to 50, the value 10 gives 200 - 40 = 160.
int ValueToY(const RECT& rect, double value, double minimum, double maximum) {
    if (minimum >= maximum || rect.bottom <= rect.top) return 0;
    const double perPixel = (maximum - minimum) / (rect.bottom - rect.top);
    return static_cast<int>(rect.bottom - (value - minimum) / perPixel);
}

// Finds x on the line through two points at height y. A horizontal line has no single answer and
// gives -1. From (0, 0) to (10, 20), y = 5 gives 2.5, cut to 2; without the conversion to double,
// the product would be divided as integers. A y beyond the end points extends the line.
int InterpolateX(int x1, int y1, int x2, int y2, int y) {
    if (y1 == y2) return -1;
    if (x1 == x2) return x1;
    return static_cast<int>(x1 + double(y - y1) * (x2 - x1) / (y2 - y1));
}

// The counterpart for a given x, where a vertical line gives -1 and a horizontal one its own y.
int InterpolateY(int x1, int y1, int x2, int y2, int x) {
    if (x1 == x2) return -1;
    if (y1 == y2) return y1;
    return static_cast<int>(y1 + double(y2 - y1) * (x - x1) / (x2 - x1));
}

// lrint follows the current rounding mode, by default half to even, so 2.5 gives 2 and 3.5 gives
// 4.
int RoundToInt(float value) { return static_cast<int>(std::lrint(value)); }

int RoundHalfAway(double value) { return static_cast<int>(core::RoundHalfAway(value)); }

std::optional<RECT> KeepAspectPlacement(int left, int top, int right, int bottom, int mode) {
    if (left >= right || top >= bottom) return std::nullopt;
    double ratio = 0;  // height over width
    if (mode == 2) {
        // Nine sixteenths, a 16:9 picture; mode 3 below is 4:3.
        ratio = 0.5625;
    } else if (mode == 3) {
        ratio = 0.75;
    } else {
        // Any other mode fills the box; taken directly, since H / (H / W)
        // can come out a hair below W and truncate a pixel away.
        return RECT{left, top, right, bottom};
    }
    const double boxWidth = right - left;
    const double boxHeight = bottom - top;
    double width = boxWidth;
    double height = boxHeight;
    // A box relatively taller than the picture keeps its width, otherwise its height. A 320 by 240
    // box in mode 2 gives a height of 180, placed 30 down. A 320 by 200 box in mode 3 gives a
    // width of 266.67, placed 27 in.
    if (ratio < boxHeight / boxWidth) {
        height = boxWidth * ratio;
    } else {
        width = boxHeight / ratio;
    }
    const int x = left + RoundHalfAway((boxWidth - width) / 2);
    const int y = top + RoundHalfAway((boxHeight - height) / 2);
    // The size is truncated after centring, so the 266.67 above becomes 266 and the picture runs
    // from 27 to 293.
    return RECT{x, y, x + static_cast<int>(width), y + static_cast<int>(height)};
}

void PlaceWindowKeepAspect(QWidget* window, int left, int top, int right, int bottom, int mode) {
    if (!window) return;
    // An empty or inverted box yields no placement, and the window then stays where it is.
    const std::optional<RECT> place = KeepAspectPlacement(left, top, right, bottom, mode);
    if (!place) return;
    gui::MoveWindow(window, place->left, place->top, place->right - place->left,
                    place->bottom - place->top);
}

void MoveWindowFullScreen(QWidget* window) {
    if (!window) return;
    // The target is the primary screen at its origin, whichever screen the window is on now.
    const SIZE screen = gui::PrimaryScreenSize();
    gui::MoveWindow(window, 0, 0, screen.cx, screen.cy);
}

void SetWindowRoundRegion(QWidget* window, int left, int top, int right, int bottom,
                          int ellipseWidth, int ellipseHeight) {
    if (!window) return;
    gui::SetRoundedMask(window, RECT{left, top, right, bottom}, ellipseWidth, ellipseHeight);
}

void RoundWindowCorners(QWidget* window, int ellipseWidth, int ellipseHeight) {
    if (!window) return;
    // Taken from the client area as it is now, so the corners have to be set again after a resize.
    const RECT client = gui::ClientRect(window);
    SetWindowRoundRegion(window, client.left, client.top, client.right, client.bottom, ellipseWidth,
                         ellipseHeight);
}

void SetWindowLayeredAlpha(QWidget* window) {
    if (window) gui::ToggleTranslucent(window);
}

namespace {

// Loads a Windows bitmap file into `image`; anything else leaves it empty.
bool LoadBitmapInto(gui::KitImage& image, const QString& path) {
    // The loader also accepts other formats, so the format is checked after loading and a picture
    // of another kind is dropped again.
    if (image.LoadFile(path) && image.Format() == gui::KitImageFormat::Bmp) return true;
    image.Clear();
    return false;
}

// The control bar and the choice row draw the same theme bitmaps on every
// paint; a file is decoded again only when its time or size changes, and each
// keeps its last stretched copy.
class BitmapFileCache {
public:
    void Draw(gui::Dc& dc, const QString& path, const RECT& rect) {
        // The file is examined before the lock is taken. A file that has disappeared draws
        // nothing, even if its picture is still cached.
        struct stat info {};
        if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0) return;
        const int64_t modified = int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
        // Held until the drawing is done, because Find returns a pointer into the list and another
        // thread could otherwise remove that entry meanwhile.
        std::lock_guard<std::mutex> hold(lock_);
        Entry* entry = Find(path, modified, info.st_size);
        // Halftone stretching is the smooth one.
        if (entry) entry->image.Draw(dc, rect, true);
    }

private:
    struct Entry {
        QString path;
        int64_t modified = 0;
        off_t size = 0;
        gui::KitImage image;
    };

    // The entry of a loadable file, decoded now when it is new or changed.
    Entry* Find(const QString& path, int64_t modified, off_t size) {
        for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
            if (entry->path != path) continue;
            if (entry->modified == modified && entry->size == size) {
                // splice relinks the node without copying the picture, and moving it to the front
                // marks it as the latest used.
                entries_.splice(entries_.begin(), entries_, entry);
                return &entries_.front();
            }
            // The outdated entry goes before the new decode, so a file that no longer loads does
            // not keep its old picture. The loop must end here, since erasing invalidates the
            // iterator.
            entries_.erase(entry);
            break;
        }
        Entry fresh{path, modified, size, {}};
        // A failed decode is not remembered, so the file is tried again at the next draw.
        if (!LoadBitmapInto(fresh.image, path)) return nullptr;
        entries_.push_front(std::move(fresh));
        // The 65th entry pushes out the one at the back, drawn longest ago. The new one at the
        // front is unaffected, so its address stays valid.
        if (entries_.size() > kCapacity) entries_.pop_back();
        return &entries_.front();
    }

    static constexpr std::size_t kCapacity = 64;
    std::mutex lock_;
    std::list<Entry> entries_;  // most recently drawn first
};

BitmapFileCache& Bitmaps() {
    // Built at first use, and C++ makes that initialisation safe when several threads arrive
    // together.
    static BitmapFileCache cache;
    return cache;
}

}  // namespace

QImage LoadBitmapFile(const QString& path) {
    gui::KitImage image;
    return LoadBitmapInto(image, path) ? image.Image() : QImage();
}

// The last member points into the image's own pixels and copies nothing, so the result may be used
// only while that pixel data lives. A null image gives a zeroed structure.
BITMAP GetBitmapInfo(const QImage& bitmap) {
    if (bitmap.isNull()) return BITMAP{};
    return BITMAP{0,
                  bitmap.width(),
                  bitmap.height(),
                  static_cast<LONG>(bitmap.bytesPerLine()),
                  1,
                  static_cast<WORD>(bitmap.depth()),
                  bitmap.constBits()};
}

void DrawBitmapFile(gui::Dc& dc, const QString& path, const RECT& rect) {
    Bitmaps().Draw(dc, path, rect);
}
