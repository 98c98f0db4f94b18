// A small borderless picture popup that the video page keeps ready: 80 × 60
// pixels at the screen's top-left corner with rounded corners. The page only
// builds and hides it; nothing in the program shows it or gives it a picture,
// and its keys (Enter, Esc, help) never close it. User-interface thread only.
#pragma once

#include <QDialog>

#include "foundation/cx_img.h"

class CDlgCapture : public QDialog {
public:
    static constexpr int kWidth = 80;
    static constexpr int kHeight = 60;

    explicit CDlgCapture(QWidget* parent = nullptr);

    void SetMainWnd(QWidget* mainWnd) { mainWnd_ = mainWnd; }
    QWidget* MainWnd() const { return mainWnd_; }

    CCxImg m_img;
    int m_nValue = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* mainWnd_ = nullptr;
};
