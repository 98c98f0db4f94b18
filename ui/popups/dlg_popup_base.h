// The base of the program's borderless popup dialogs: a one-pixel ring and
// bands in the theme's dialog colour, a white area, a 30-pixel title bar
// with the caption and an exit button, a 10-pixel bottom strip, rounded
// corners, and dragging by any point of the dialog's own surface. Derived
// dialogs create their controls in OnCreateEx and paint the white area in
// DrawClient. User-interface thread only.
//
// Life: constructed → Create() (strips, OnCreateEx, then OnInitDialog; a −1
// from OnCreateEx fails it) → shown by DoModal()/open() → done(id), where id
// is IDOK, IDCANCEL or a derived dialog's result. Esc, the exit button and
// closing reach OnCancel; accept() reaches OnOK.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QSize>
#include <QString>

#include <memory>

#include "platform/core/win_types.h"
#include "ui/layout/window_drag.h"
#include "ui/popups/wnd_shadow.h"

class CCxTextButton;
class CWndPopoTitle;

namespace gui {
class Dc;
}

class CDlgPopupBase : public QDialog {
public:
    // `templateUnits`: the dialog template's size in dialog units.
    explicit CDlgPopupBase(QSize templateUnits, QWidget* parent = nullptr);
    ~CDlgPopupBase() override;

    // Makes the window's contents once; false when OnCreateEx refused.
    bool Create();
    bool IsCreated() const { return created_; }
    // Create (−1 when it fails), then the modal run; the id of done().
    int DoModal();

    // Hooks. OnCreateEx runs once both strips exist; −1 fails the creation.
    virtual int OnCreateEx() { return 0; }
    // After the frame and the white area are painted.
    virtual void DrawClient(gui::Dc&) {}
    // After a resize, before the rounded mask follows it.
    virtual void OnSizeEx(int, int) {}
    // After the creation; attaches the (inert) drop shadow.
    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

    // Moves a child to (x, y), keeping its size, and repaints it.
    void MoveCtrl(int x, int y, QWidget* control);

    CWndPopoTitle* TitleBar() const { return title_; }
    CWndPopoTitle* BottomStrip() const { return bottom_; }
    CWndShadow& Shadow() { return shadow_; }

    // Members kept for dialogs that want them.
    void SetTitleText(const QString& text);
    void SetTitleColors(COLORREF top, COLORREF bottom);
    void SetBottomColors(COLORREF top, COLORREF bottom);
    COLORREF TitleColor(int index) const { return titleColours_[index & 1]; }
    COLORREF BottomColor(int index) const { return bottomColours_[index & 1]; }
    // A gradient in the bottom pair over the lowest 41 pixels of `rect`.
    void DrawBottomGradient(gui::Dc& dc, const RECT& rect) const;
    // Moves the dialog by `global` minus the last point stored by a press or
    // the previous call.
    void MoveBy(const QPoint& global);

    // Dragging, for the dialog's surface and its strips.
    WindowDrag& Drag() { return drag_; }

protected:
    // The strips keep the rectangles they were made with; a dialog that grows
    // past its template puts them back along its top and bottom edges, where
    // the bottom strip no longer lies over the grown white area.
    void PutStripsOnEdges();

    // The skinned OK and Cancel buttons (ids IDOK and IDCANCEL), which Enter
    // does not press, wired to OnOK and OnCancel; the caller places them and
    // sets their texts.
    void CreateOkCancelButtons(CCxTextButton*& ok, CCxTextButton*& cancel);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool created_ = false;
    CWndPopoTitle* title_ = nullptr;
    CWndPopoTitle* bottom_ = nullptr;
    CWndShadow shadow_;
    COLORREF titleColours_[2] = {0xB4B4B4, 0xFFFFFF};
    COLORREF bottomColours_[2] = {0xFFFFFF, 0xE0E0E0};
    QPoint lastPoint_;
    WindowDrag drag_;
};
