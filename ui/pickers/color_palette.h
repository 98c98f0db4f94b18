// The colour picker's palette: a popup of 228 colour cells over a lower band
// with the preview swatch, the colour as "#RRGGBB" and a small button that
// asks for the full colour dialog. While open it receives every mouse event,
// so the pointer works as an eyedropper over the whole screen: over a cell
// the current colour is the cell's own, outside the palette it is the screen
// pixel under the pointer, over the lower band the initial colour. A release
// after moving, or a press and release at one spot, picks the current colour.
// One palette at a time; the hovered cell is remembered between openings.
#pragma once

#include <QAbstractButton>
#include <QPoint>
#include <QWidget>

#include "platform/core/win_types.h"

class CColorPicker;

class CColorPalette : public QWidget {
public:
    // A popup owned by `picker`; the current colour is the button face until
    // SetInitialColor.
    explicit CColorPalette(CColorPicker* picker);

    // Initial and current colour.
    void SetInitialColor(COLORREF colour);
    COLORREF CurrentColor() const { return current_; }
    int HoveredCell() const;

    // The pointer events in screen coordinates, whoever received them.
    // `opening` marks the press on the picker that opened the palette: a
    // release there without moving keeps the palette open, where a click
    // anywhere else while open picks.
    void PressAt(QPoint global, bool opening);
    void MoveTo(QPoint global);
    void ReleaseAt(QPoint global);

    // Closes the palette for good without picking anything; it is deleted later.
    void Dismiss();

    static constexpr int kDialogButtonId = 100;
    QAbstractButton* DialogButton() const { return dialogButton_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Pick();

    CColorPicker* picker_;
    QAbstractButton* dialogButton_;
    COLORREF initial_;
    COLORREF current_;
    QPoint pressPoint_;
    bool opening_ = false;
    bool moved_ = false;
    bool finished_ = false;
};
