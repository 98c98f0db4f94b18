// The window behaviour the report page and its notes page share: a white
// background, Escape ends the report (each page says how), Return and Enter
// do nothing, the controls are laid out again at each size, and a placed
// window stays where it was put: later moves put it back, and a size that
// takes it off the screen (a window manager's late answer) places both
// pages again. User-interface thread only.
#pragma once

#include <QDialog>
#include <QPoint>

#include <functional>

class CReportWindow : public QDialog {
public:
    using QDialog::QDialog;

    // Fixes the window where it stands; `placeAgain` puts it back in its
    // place when a new size takes its frame off the screen.
    void SetPlaced(std::function<void()> placeAgain);
    virtual void Layout() = 0;

    int m_bPlaced = 0;

protected:
    virtual void OnEscape() = 0;

    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPoint placedAt_;
    std::function<void()> placeAgain_;
};
