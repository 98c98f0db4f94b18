/*
 * Draws the colour button and runs the life of its palette. A left press opens a palette, and the
 * moves and release that still arrive here are passed on to it. The palette answers through the
 * OnPalette functions, where those that end it go through ClosePalette before any new colour is
 * stored. SetColor is the one place that changes the colour, so each change also reaches the
 * owner.
 */
#include "ui/pickers/color_picker.h"

#include <QColorDialog>
#include <QMouseEvent>
#include <QScreen>

#include "platform/gui/dc.h"
#include "platform/gui/gdi_types.h"
#include "ui/pickers/color_palette.h"
#include "ui/pickers/color_palette_layout.h"

CColorPicker::CColorPicker(QWidget* parent) : QAbstractButton(parent), dropper_(MakeDropperCursor()) {}

CColorPicker::~CColorPicker() = default;

void CColorPicker::SetColor(COLORREF colour) {
    // Stored before the message is posted, so a handler that calls GetColor sees the new value.
    colour_ = colour;
    PostAppMessage(owner_, WM_COMMAND, WPARAM(id_), reinterpret_cast<LPARAM>(this));
    update();
}

void CColorPicker::OnPaletteChosen(COLORREF colour) {
    ClosePalette();
    // Picking the colour already shown repaints but posts no WM_COMMAND.
    if (colour == colour_) update();
    else SetColor(colour);
}

void CColorPicker::OnPaletteDialogButton() {
    // The popup must be gone first, since getColor runs a modal dialog with its own event loop.
    // Cancelling it returns an invalid colour, and the old one stays.
    ClosePalette();
    const QColor chosen = QColorDialog::getColor();
    if (chosen.isValid()) SetColor(gui::ToCOLORREF(chosen));
}

void CColorPicker::OnPaletteClosed() { ClosePalette(); }

void CColorPicker::OnPaletteCursor(bool arrow) {
    if (palette_) palette_->setCursor(arrow ? QCursor(Qt::ArrowCursor) : dropper_);
}

void CColorPicker::OpenPalette(QPoint global) {
    const QScreen* where = screen();
    const QSize screenSize = where ? where->size() : QSize(kPaletteWidth, kPaletteHeight);
    auto* palette = new CColorPalette(this);
    palette->move(PalettePosition(QRect(mapToGlobal(QPoint(0, 0)), size()), screenSize));
    palette->SetInitialColor(colour_);
    palette->setCursor(dropper_);
    palette_ = palette;
    palette->show();
    // Marked as the opening press, so that letting go of the button in place does not pick at
    // once.
    palette->PressAt(global, true);
    update();
}

void CColorPicker::ClosePalette() {
    if (palette_) palette_->Dismiss();
    // The palette is deleted only later, so the pointer is cleared by hand to make IsPaletteOpen
    // false at once.
    palette_ = nullptr;
    update();
}

// The base class handler is not called, so a mouse click here does not emit QAbstractButton's
// clicked signal.
void CColorPicker::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint global = event->globalPosition().toPoint();
    if (palette_) palette_->PressAt(global, false);
    else OpenPalette(global);
}

// While the palette is open it owns the pointer; events that still reach the
// picker (the rest of the opening press) go on to it.
void CColorPicker::mouseMoveEvent(QMouseEvent* event) {
    if (palette_) palette_->MoveTo(event->globalPosition().toPoint());
}

void CColorPicker::mouseReleaseEvent(QMouseEvent* event) {
    if (palette_ && event->button() == Qt::LeftButton)
        palette_->ReleaseAt(event->globalPosition().toPoint());
}

void CColorPicker::paintEvent(QPaintEvent*) {
    gui::Dc dc(this);
    const COLORREF shadow = gui::ToCOLORREF(palette().color(QPalette::Shadow));
    const COLORREF face = gui::ToCOLORREF(palette().color(QPalette::Button));
    const COLORREF white = RGB(255, 255, 255);
    RECT r{0, 0, width(), height()};
    if (!palette_) {
        // Raised: white at top-left, the dark shadow at bottom-right, then a
        // ring of the face colour. Left out while open, so it looks pressed.
        auto draw3dRect = [&dc](const RECT& box, COLORREF topLeft, COLORREF bottomRight) {
            dc.FillSolidRect({box.left, box.top, box.right - 1, box.top + 1}, topLeft);
            dc.FillSolidRect({box.left, box.top, box.left + 1, box.bottom - 1}, topLeft);
            dc.FillSolidRect({box.right - 1, box.top, box.right, box.bottom}, bottomRight);
            dc.FillSolidRect({box.left, box.bottom - 1, box.right, box.bottom}, bottomRight);
        };
        draw3dRect(r, white, shadow);
        draw3dRect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, face, face);
    }
    // The border takes three pixels: raised edge, face ring, then the sunken line drawn below, one
    // pixel outside the swatch.
    r = {r.left + 3, r.top + 3, r.right - 3, r.bottom - 3};
    dc.FillSolidRect(r, colour_);
    r.left -= 1;
    r.top -= 1;
    dc.SelectPen({gui::PenStyle::Solid, 1, shadow});
    dc.MoveTo(r.right - 1, r.top);
    dc.LineTo(r.left, r.top);
    dc.LineTo(r.left, r.bottom);
    dc.SelectPen({gui::PenStyle::Solid, 1, white});
    // Goes on from where the shadow line ended, then steps around the lower right corner to leave
    // room for the mark. For a 40 by 20 button it runs from (2, 17) to (31, 17), up to (31, 13)
    // and on to (37, 13).
    dc.LineTo(r.right - 6, r.bottom);
    dc.LineTo(r.right - 6, r.bottom - 4);
    dc.LineTo(r.right, r.bottom - 4);
    dc.MoveTo(r.right, r.top);
    dc.LineTo(r.right, r.bottom - 3);
    const RECT mark{r.right - 5, r.bottom - 3, r.right + 1, r.bottom + 1};
    dc.FillSolidRect(mark, face);
    dc.SelectPen({gui::PenStyle::Solid, 1, RGB(0, 0, 0)});
    for (int i = 1; i <= 3; ++i) {
        dc.MoveTo(mark.left + i, mark.top + i);
        // LineTo leaves out its end point, so the rows are 5, 3 and 1 pixels long: a triangle
        // pointing down.
        dc.LineTo(mark.right - (i - 1), mark.top + i);
    }
}
