// An input lamp: the off or the on picture of an input, stretched over a
// grey ground, optionally blinking while the input is on (LampBlink says
// when). The blink runs on timer 1234 every 500 ms. User-interface thread.
#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

#include "foundation/cx_img.h"
#include "ui/skin/lamp_blink.h"

class CWndStaticIO : public QWidget {
public:
    static constexpr int kBlinkTimerId = 1234;
    static constexpr int kBlinkPeriodMs = 500;

    explicit CWndStaticIO(QWidget* parent = nullptr);

    void SetImages(const QString& offPath, const QString& onPath);
    void SetBlinkEnabled(bool enabled) { blink_.SetBlinkEnabled(enabled); }
    void SetState(bool on);
    bool GetState() const { return blink_.State(); }
    bool IsBlinking() const { return blink_.Blinking(); }
    bool IsTimerRunning() const { return timer_.isActive(); }
    // Whether the next paint shows the on picture.
    bool ShowsOnPicture() const { return blink_.ShowsOn(); }

    void OnTimer(int id);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CCxImg off_;
    CCxImg on_;
    LampBlink blink_;
    QTimer timer_;
};
