// A small button showing a colour swatch with a drop-down mark. A press opens
// the palette below it (see CColorPalette); the colour picked there, or in
// the full colour dialog its small button opens, becomes the picker's colour
// and is reported to the owner as WM_COMMAND (control id, the picker). A
// disabled picker is a plain colour legend. User-interface thread only.
#pragma once

#include <QAbstractButton>
#include <QCursor>
#include <QPointer>

#include "platform/core/win_types.h"
#include "platform/gui/app_message.h"

class CColorPalette;

class CColorPicker : public QAbstractButton {
public:
    explicit CColorPicker(QWidget* parent = nullptr);
    ~CColorPicker() override;

    void SetDlgCtrlID(int id) { id_ = id; }
    int GetDlgCtrlID() const { return id_; }
    // Where WM_COMMAND goes.
    void SetMessageTarget(MessageTarget owner) { owner_ = std::move(owner); }

    COLORREF GetColor() const { return colour_; }
    // Stores the colour, posts WM_COMMAND to the owner (also when the owner
    // itself sets it) and repaints.
    void SetColor(COLORREF colour);

    // The open palette, or null.
    CColorPalette* Palette() const { return palette_; }
    bool IsPaletteOpen() const { return palette_ != nullptr; }

    // What the palette tells its picker.
    void OnPaletteChosen(COLORREF colour);
    void OnPaletteDialogButton();
    void OnPaletteClosed();
    // True shows the arrow, false the eyedropper.
    void OnPaletteCursor(bool arrow);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void OpenPalette(QPoint global);
    void ClosePalette();

    int id_ = 0;
    MessageTarget owner_;
    COLORREF colour_ = RGB(255, 0, 0);
    QPointer<CColorPalette> palette_;
    QCursor dropper_;
};
