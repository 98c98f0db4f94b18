/*
 * Shows one of two pictures for an input: SetState and the timer feed the tick count to blink_,
 * whose answers decide which picture is painted and whether the timer runs.
 */
#include "ui/skin/wnd_static_io.h"

#include "foundation/drawing_helpers.h"
#include "platform/core/clock.h"
#include "platform/gui/dc.h"
#include "platform/gui/window_helpers.h"

CWndStaticIO::CWndStaticIO(QWidget* parent) : QWidget(parent) {
    timer_.setInterval(kBlinkPeriodMs);
    connect(&timer_, &QTimer::timeout, this, [this] { OnTimer(kBlinkTimerId); });
}

void CWndStaticIO::SetImages(const QString& offPath, const QString& onPath) {
    off_.LoadFile(offPath);
    on_.LoadFile(onPath);
}

void CWndStaticIO::SetState(bool on) {
    if (!blink_.SetState(on, GetTickCount())) return;
    if (on && blink_.Blinking())
        timer_.start();  // restarted by every turn-on
    else if (!blink_.Blinking())
        timer_.stop();
    update();
}

void CWndStaticIO::OnTimer(int id) {
    if (id != kBlinkTimerId) return;
    blink_.Tick(GetTickCount());
    update();
    // SetBlinkEnabled does not touch the timer, so a blink that ends outside SetState stops it
    // here, on the next tick.
    if (!blink_.Blinking()) timer_.stop();
}

void CWndStaticIO::paintEvent(QPaintEvent*) {
    gui::Dc dc(this);
    const RECT client = gui::ClientRect(this);
    FillRectColor(dc, client, RGB(188, 188, 188));
    (blink_.ShowsOn() ? on_ : off_).DrawInRect(dc, client);
}
