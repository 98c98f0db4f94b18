/*
 * Operates on the widgets passed in and keeps no state of its own. The translucency flag is a
 * dynamic property on the widget, and SetTranslucent writes it together with the opacity so that
 * the two agree. ToggleTranslucent flips that flag, while FloatOnTop sets it and DockInParent
 * clears it.
 */
#include "platform/gui/window_helpers.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QVariant>
#include <QWidget>

#include "platform/gui/gdi_types.h"

namespace gui {

namespace {
// The translucency switch lives on the widget itself.
constexpr char kTranslucentProperty[] = "corvaneTranslucent";
constexpr double kTranslucentOpacity = 128.0 / 255.0;
void SetTranslucent(QWidget* window, bool translucent) {
    window->setProperty(kTranslucentProperty, translucent);
    window->setWindowOpacity(translucent ? kTranslucentOpacity : 1.0);
}
}  // namespace

RECT ClientRect(const QWidget* window) {
    if (!window) return RECT{0, 0, 0, 0};
    return RECT{0, 0, window->width(), window->height()};
}

void SetRoundedMask(QWidget* window, const RECT& rect, int ellipseWidth, int ellipseHeight) {
    if (!window) return;
    // Painted without antialiasing, so every pixel is either in or out.
    QBitmap mask(window->size().expandedTo(QSize(1, 1)));
    // A new bitmap has undefined contents. Pixels left at color0 are cut from the window, those
    // painted color1 stay visible.
    mask.fill(Qt::color0);
    {
        // The inner block ends the painter before the bitmap is used as a mask.
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::color1);
        painter.drawRoundedRect(ToQRect(rect), ellipseWidth / 2.0, ellipseHeight / 2.0);
    }
    window->setMask(mask);
    window->update();
}

bool ToggleTranslucent(QWidget* window) {
    if (!window) return false;
    const bool translucent = !IsTranslucent(window);
    SetTranslucent(window, translucent);
    return translucent;
}

bool IsTranslucent(const QWidget* window) {
    // A widget that was never switched has no such property; the invalid QVariant reads as false,
    // so it counts as opaque.
    return window && window->property(kTranslucentProperty).toBool();
}

void FloatOnTop(QWidget* window, QWidget* owner) {
    if (!window) return;
    window->setParent(owner != nullptr ? owner->window() : nullptr,
                      Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    SetTranslucent(window, true);
    // setParent hides the widget, so it must be shown again.
    window->show();
    window->raise();
}

void DockInParent(QWidget* window, QWidget* parent) {
    if (!window) return;
    // Qt::Widget replaces the tool, frameless and stay-on-top flags set by FloatOnTop.
    window->setParent(parent, Qt::Widget);
    SetTranslucent(window, false);
    window->show();
}

void MoveWindow(QWidget* window, int x, int y, int width, int height) {
    if (!window) return;
    window->setGeometry(x, y, width, height);
    window->update();
}

SIZE PrimaryScreenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return SIZE{0, 0};
    const QRect geometry = screen->geometry();
    return SIZE{geometry.width(), geometry.height()};
}

}  // namespace gui
