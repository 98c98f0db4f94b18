/*
 * Draws the palette popup and turns pointer events into a current colour. Its own mouse handlers
 * and the picker's both feed screen coordinates to PressAt, MoveTo and ReleaseAt, so one gesture
 * may start on the picker and end on the palette. MoveTo works out current_, ReleaseAt decides
 * whether the gesture counts as a choice, and Pick hands the colour to the picker, which calls
 * back into Dismiss. From then on finished_ makes moves and releases do nothing while the object
 * waits for deletion. The hovered cell lives at file level, while the colours and gesture flags
 * belong to one palette.
 */
#include "ui/pickers/color_palette.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/gui/dc.h"
#include "platform/gui/gdi_types.h"
#include "ui/pickers/color_palette_layout.h"
#include "ui/pickers/color_picker.h"
#include "ui/pickers/screen_pixel.h"

namespace {

constexpr COLORREF kPaletteBandColour = RGB(192, 192, 192);
constexpr RECT kPalettePreview{5, 125, 40, 143};
constexpr QPoint kPaletteTextAt{80, 127};

// The hovered cell outlives each palette, as the picker's users expect the
// palette to come back as they left it.
int g_paletteHoveredCell = -1;

// Light grey face, a raised (sunken while pressed) edge and three small
// squares, red, green and yellow, shifted one pixel while pressed.
class CPaletteDialogButton : public QAbstractButton {
public:
    explicit CPaletteDialogButton(QWidget* parent) : QAbstractButton(parent) {
        setGeometry(167, 126, 16, 16);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        gui::Dc dc(this);
        const RECT r{0, 0, width(), height()};
        const bool sunken = isDown();
        dc.FillSolidRect(r, kPaletteBandColour);
        const COLORREF topLeft = sunken ? RGB(128, 128, 128) : RGB(255, 255, 255);
        const COLORREF bottomRight = sunken ? RGB(255, 255, 255) : RGB(128, 128, 128);
        // The top and left lines stop one pixel short, so the top-right and bottom-left corners
        // belong to the bottom-right colour.
        dc.FillSolidRect({r.left, r.top, r.right - 1, r.top + 1}, topLeft);
        dc.FillSolidRect({r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
        dc.FillSolidRect({r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
        dc.FillSolidRect({r.right - 1, r.top, r.right, r.bottom}, bottomRight);
        const int shift = sunken ? 1 : 0;
        const COLORREF squares[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(255, 255, 0)};
        dc.SelectPen({gui::PenStyle::Solid, 1, RGB(0, 0, 0)});
        for (int i = 0; i < 3; ++i) {
            // Unpressed, the squares start at 3, 5 and 7; a step of 2 with a size of 5 makes them
            // overlap, so the drawing order leaves yellow in front.
            const int at = 3 + 2 * i + shift;
            dc.SelectBrush({false, squares[i]});
            dc.Rectangle({at, at, at + 5, at + 5});
        }
    }
};

}  // namespace

// current_ copies initial_, which works because initial_ is declared first in the class; keep that
// order.
CColorPalette::CColorPalette(CColorPicker* picker)
    : QWidget(picker, Qt::Popup),
      picker_(picker),
      dialogButton_(new CPaletteDialogButton(this)),
      initial_(gui::ToCOLORREF(palette().color(QPalette::Button))),
      current_(initial_) {
    setWindowTitle(QStringLiteral("Palatte"));
    setFixedSize(kPaletteWidth, kPaletteHeight);
    // Without tracking, Qt would send moves only while a button is held, and hovering after the
    // opening click would do nothing.
    setMouseTracking(true);
    connect(dialogButton_, &QAbstractButton::clicked, this, [this] {
        if (picker_) picker_->OnPaletteDialogButton();
    });
}

void CColorPalette::SetInitialColor(COLORREF colour) {
    initial_ = colour;
    current_ = colour;
    update();
}

int CColorPalette::HoveredCell() const { return g_paletteHoveredCell; }

// Starts a new gesture. Clearing moved_ forgets any hovering before the press, so the release is
// judged by what follows this press alone.
void CColorPalette::PressAt(QPoint global, bool opening) {
    pressPoint_ = global;
    opening_ = opening;
    moved_ = false;
    update();
}

void CColorPalette::MoveTo(QPoint global) {
    // A move reported at the press point is no movement; counting it would make the release of a
    // plain opening click pick a colour.
    if (finished_ || global == pressPoint_) return;
    moved_ = true;
    const std::optional<COLORREF> pixel = ReadScreenPixel(global);
    const QPoint client = mapFromGlobal(global);
    const bool inside = rect().contains(client);
    bool arrow = false;
    int cell = g_paletteHoveredCell;
    if (inside && client.y() < kPaletteGridHeight) {
        // On a grid line this gives -1: the outline goes, but current_ keeps the last colour.
        cell = PaletteCellAt(client);
    } else if (inside) {
        cell = -1;
        current_ = initial_;
        arrow = !dialogButton_->geometry().contains(client);
    }
    if (cell != g_paletteHoveredCell) {
        g_paletteHoveredCell = cell;
        if (cell >= 0) current_ = PaletteCellColor(cell);
    }
    // If the screen pixel could not be read, the previous colour stays.
    if (!inside && pixel) current_ = *pixel;
    update();
    if (picker_) picker_->OnPaletteCursor(arrow);
}

// An opening click released in place fails both tests and leaves the palette open. Dragging from
// the picker to a cell sets moved_ and picks on release; a later click in place picks through the
// second test.
void CColorPalette::ReleaseAt(QPoint global) {
    if (finished_) return;
    if (moved_ || (!opening_ && global == pressPoint_)) Pick();
}

void CColorPalette::Dismiss() {
    if (finished_) return;
    finished_ = true;
    hide();
    // Deletion has to wait for the event loop, because this often runs inside the palette's own
    // handlers: ReleaseAt, Pick, the picker's OnPaletteChosen, then back here.
    deleteLater();
}

void CColorPalette::Pick() {
    const COLORREF chosen = current_;
    if (picker_) picker_->OnPaletteChosen(chosen);
    else Dismiss();
}

void CColorPalette::paintEvent(QPaintEvent*) {
    gui::Dc dc(this);
    dc.FillSolidRect({0, 0, width(), height()}, RGB(255, 255, 255));
    // The black area shows through as grid lines between the cell faces. It is 190 pixels wide in
    // a 191-pixel window, so the last column stays white down to the band.
    dc.FillSolidRect({0, 0, kPaletteColumns * kPaletteCellPitch, kPaletteGridHeight}, RGB(0, 0, 0));
    for (int index = 0; index < kPaletteCellCount; ++index) {
        const QRect square = PaletteCellSquare(index);
        // Nine of the ten pixels are filled. Cell 20 (row 1, column 1) covers 10 to 18 each way
        // and leaves its line at 19.
        dc.FillSolidRect({square.left(), square.top(), square.left() + 9, square.top() + 9},
                         PaletteCellColor(index));
    }
    if (g_paletteHoveredCell >= 0) {
        const QRect square = PaletteCellSquare(g_paletteHoveredCell);
        gui::DcStateGuard guard(dc);
        dc.SelectPen({gui::PenStyle::Dot, 1, RGB(255, 255, 255)});
        dc.SelectBrush({true, 0});
        dc.Rectangle(gui::ToRECT(square));
    }
    dc.FillSolidRect({0, kPaletteGridHeight, width(), height()}, kPaletteBandColour);
    {
        gui::DcStateGuard guard(dc);
        dc.SelectPen({gui::PenStyle::Solid, 1, RGB(0, 0, 0)});
        dc.SelectBrush({false, current_});
        dc.Rectangle(kPalettePreview);
    }
    QFont font = dc.GetFont();
    font.setPixelSize(12);
    dc.SelectFont(font);
    dc.SetBkMode(gui::TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    // Each channel is padded to two digits, so RGB(5, 0, 255) reads #0500FF. The channels are
    // taken apart because a COLORREF keeps red in its lowest byte.
    dc.TextOut(kPaletteTextAt.x(), kPaletteTextAt.y(),
               QStringLiteral("#%1%2%3")
                   .arg(GetRValue(current_), 2, 16, QChar('0'))
                   .arg(GetGValue(current_), 2, 16, QChar('0'))
                   .arg(GetBValue(current_), 2, 16, QChar('0'))
                   .toUpper());
}

void CColorPalette::mousePressEvent(QMouseEvent* event) {
    // Not the popup's own handling, which would close on a press outside:
    // the palette keeps the pointer until a colour is picked.
    if (event->button() == Qt::LeftButton) PressAt(event->globalPosition().toPoint(), false);
}

void CColorPalette::mouseMoveEvent(QMouseEvent* event) { MoveTo(event->globalPosition().toPoint()); }

void CColorPalette::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) ReleaseAt(event->globalPosition().toPoint());
}

void CColorPalette::closeEvent(QCloseEvent* event) {
    // Closed from outside (Escape, another window taking over): a colour the
    // pointer already moved to is picked, otherwise nothing changes.
    if (!finished_) {
        if (moved_) Pick();
        else if (picker_) picker_->OnPaletteClosed();
    }
    event->accept();
}
