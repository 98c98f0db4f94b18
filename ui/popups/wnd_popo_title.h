// The two strips of a skinned popup: the title bar at the top (the dialog's
// caption and an exit button that closes the dialog) and the bottom strip,
// both a vertical gradient lighter towards the white area. A left press on a
// strip drags the dialog. User-interface thread only.
#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>

#include <memory>

#include "platform/core/win_types.h"

class CCxButton;
class CDlgPopupBase;

class CWndPopoTitle : public QWidget {
public:
    static constexpr int kExitButtonId = 2000;

    explicit CWndPopoTitle(CDlgPopupBase* dialog);
    ~CWndPopoTitle() override;

    // Before Create.
    void SetBottomStrip(bool bottom) { bottom_ = bottom; }
    bool IsBottomStrip() const { return bottom_; }
    // Places the strip; the top bar makes its exit button with the theme's
    // "top_tag_btn_exit.jpg" and "top_tag_btn_exit_over.jpg".
    void Create(const QRect& geometry);

    // Null for the bottom strip.
    CCxButton* ExitButton() const { return exit_.get(); }

    // A stored text of the title bar; the caption drawn is the dialog's
    // window title, read at every paint.
    void SetTitleText(const QString& text) { titleText_ = text; }
    QString TitleText() const { return titleText_; }
    // Moves the dialog by `global` minus the last point stored by a press or
    // by the previous call.
    void MoveParentBy(const QPoint& global);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CDlgPopupBase* dialog_;
    bool bottom_ = false;
    std::unique_ptr<CCxButton> exit_;
    QString titleText_;
    QPoint lastPoint_;
};
