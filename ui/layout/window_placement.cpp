#include "ui/layout/window_placement.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace placement {

namespace {

// Set on a window the keeper centred when it showed.
constexpr char kCentredProperty[] = "corvaneCentredByKeeper";

// How a shown window waits for a window manager's frame: checked every
// kFrameCheckMs, at most kFrameChecks times.
constexpr int kFrameCheckMs = 100;
constexpr int kFrameChecks = 20;

// Windows the keeper leaves alone: menus, tips and the like come and go
// where the toolkit puts them.
bool IsKeptWindow(const QWidget* widget) {
    if (widget == nullptr || !widget->isWindow()) return false;
    switch (widget->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Tool:
    case Qt::Sheet:
        return true;
    default:
        return false;
    }
}

const QWidget* OwnerWindow(const QWidget* window) {
    const QWidget* parent = window->parentWidget();
    return parent != nullptr ? parent->window() : nullptr;
}

// What a window centres on: its owner's frame, else its screen's area.
QRect OwnerFrame(const QWidget* window) {
    const QWidget* owner = OwnerWindow(window);
    return owner != nullptr && owner->isVisible() ? owner->frameGeometry() : AvailableArea(window);
}

// The frame of a window not yet mapped is its client rectangle grown by the
// margins the window system gave it (none before the first mapping), so the
// check runs again once the window stands.
QRect FrameOf(const QWidget* window) {
    QRect frame = window->frameGeometry();
    if (const QWindow* handle = window->windowHandle()) {
        const QMargins margins = handle->frameMargins();
        frame = window->geometry().marginsAdded(margins);
    }
    return frame;
}

// Gives the window's frame, now `frame`, the place `placed`; the frame's
// border stays as it is, so the client gives up what is too much.
void PutFrame(QWidget* window, const QRect& frame, const QRect& placed) {
    if (placed.size() != frame.size()) window->resize(window->size() - (frame.size() - placed.size()));
    if (placed.topLeft() != frame.topLeft()) window->move(window->pos() + placed.topLeft() - frame.topLeft());
}


// Waits until the window manager has framed a shown window (the first move
// or resize that finds its frame, or a check every kFrameCheckMs), then runs
// its step. A window manager may give the frame its last margins a moment
// later (a handle along the foot): for kFrameChecks more checks the step runs
// again whenever the margins change, then it goes. Without a window manager
// nothing frames it: the step runs after kFrameChecks checks while the window
// is shown, and again should a frame still come.
class FramedStep : public QObject {
public:
    FramedStep(QWidget* window, std::function<void()> then) : QObject(window), then_(std::move(then)) {
        window->installEventFilter(this);
        checks_.setInterval(kFrameCheckMs);
        // The checks count from the window's showing on: a window asked for
        // before it is shown (the report's notes page) must not run its step
        // unframed because its own showing came late.
        QObject::connect(&checks_, &QTimer::timeout, this, [this, window] {
            if (Framed()) {
                RunForFrame();
                if (++settled_ >= kFrameChecks) Finish();
            } else if (window->isVisible() && ++checked_ >= kFrameChecks) {
                // Unframed when the checks ran out: the step runs now and
                // again if a slow window manager frames the window after all.
                checks_.stop();
                then_();
            }
        });
        checks_.start();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && Framed())
            QTimer::singleShot(0, this, [this] { RunForFrame(); });
        return false;
    }

private:
    QMargins Margins() const {
        const QWindow* handle = static_cast<QWidget*>(parent())->windowHandle();
        return handle != nullptr ? handle->frameMargins() : QMargins();
    }
    bool Framed() const { return !Margins().isNull(); }
    // The step for margins it has not run for yet; the checks then count
    // again from nought.
    void RunForFrame() {
        if (!then_ || (ranFramed_ && Margins() == margins_)) return;
        ranFramed_ = true;
        margins_ = Margins();
        settled_ = 0;
        if (!checks_.isActive()) checks_.start();
        then_();
    }
    void Finish() {
        checks_.stop();
        then_ = nullptr;
        deleteLater();
    }

    std::function<void()> then_;
    QTimer checks_;
    int checked_ = 0;
    int settled_ = 0;
    bool ranFramed_ = false;
    QMargins margins_;
};

class WindowKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType()) return false;
        if (event->type() == QEvent::Resize) {
            KeepResizedOnScreen(static_cast<QWidget*>(watched));
            return false;
        }
        if (event->type() != QEvent::Show) return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!IsKeptWindow(window)) return false;
        PlaceShown(window);
        // A window manager adds its frame after mapping and may stack a new
        // window under the one that has the focus; both are put right then.
        WhenFramed(window, [window, raised = false]() mutable {
            if (!window->isVisible()) return;
            const QWindow* framed = window->windowHandle();
            if (framed != nullptr && !framed->frameMargins().isNull())
                PlaceFramed(window);
            else
                KeepOnScreen(window);
            // Only a window manager stacks a new window under the focused
            // one; without one the window came up on top when mapped, and a
            // late raise would put it over dialogs opened since. Raised once:
            // a frame that changes later must not lift it over its own.
            const QWindow* handle = window->windowHandle();
            if (raised || OwnerWindow(window) == nullptr || handle == nullptr || handle->frameMargins().isNull())
                return;
            raised = true;
            window->raise();
            window->activateWindow();
        });
        return false;
    }

private:
    // A window the program has not placed itself (the toolkit's own guess
    // takes a frameless window for a framed one and puts it 10 x 40 pixels
    // off) is centred on its owner; the move marks it placed, so a dialog's
    // own guess at showing leaves it alone. Any other is kept on the screen.
    static void PlaceShown(QWidget* window) {
        if (window->testAttribute(Qt::WA_Moved)) {
            KeepOnScreen(window);
            return;
        }
        CentreOnOwner(window);
        window->setProperty(kCentredProperty, true);
    }

    // Once framed, a window the keeper centred is centred again with its
    // frame, while it still stands about centred (the program has not put it
    // elsewhere since); any other is kept on the screen.
    static void PlaceFramed(QWidget* window) {
        const QRect ownerFrame = OwnerFrame(window);
        const QMargins margins = window->windowHandle()->frameMargins();
        const int tolerance = margins.left() + margins.top() + margins.right() + margins.bottom();
        const bool stillCentred = (FrameOf(window).center() - ownerFrame.center()).manhattanLength() <= tolerance;
        if (window->property(kCentredProperty).toBool() && stillCentred)
            CentreOnOwner(window);
        else
            KeepOnScreen(window);
    }

    // A window manager may answer a size request late with the size asked
    // before it, and a shown window may grow: a shown window whose frame a
    // new size takes off the screen is fitted again once the resize is done.
    // Sizes a user drags stay on the screen and are left alone.
    static void KeepResizedOnScreen(QWidget* window) {
        if (!IsKeptWindow(window) || !window->isVisible()) return;
        if (AvailableArea(window).contains(FrameOf(window))) return;
        QTimer::singleShot(0, window, [window] {
            if (window->isVisible()) KeepOnScreen(window);
        });
    }
};

}  // namespace

QRect ClampToArea(const QRect& frame, const QRect& area) {
    if (area.isEmpty()) return frame;
    QRect placed = frame;
    placed.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width())));
    placed.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height())));
    return placed;
}

QRect FitToArea(const QRect& frame, const QRect& area) {
    if (area.isEmpty()) return frame;
    return ClampToArea(QRect(frame.topLeft(), frame.size().boundedTo(area.size())), area);
}

QRect CentreOn(const QRect& owner, const QSize& size) {
    QRect placed(QPoint(0, 0), size);
    placed.moveCenter(owner.center());
    return placed;
}

QRect AvailableArea(const QWidget* window) {
    const QScreen* screen = nullptr;
    if (window != nullptr) {
        const QWidget* owner = OwnerWindow(window);
        screen = owner != nullptr ? owner->screen() : window->screen();
    }
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

void KeepOnScreen(QWidget* window) {
    if (window == nullptr || !window->isWindow()) return;
    const QRect frame = FrameOf(window);
    PutFrame(window, frame, FitToArea(frame, AvailableArea(window)));
}

void CentreOnOwner(QWidget* window) {
    if (window == nullptr || !window->isWindow()) return;
    const QRect frame = FrameOf(window);
    PutFrame(window, frame, FitToArea(CentreOn(OwnerFrame(window), frame.size()), AvailableArea(window)));
}

QWidget* CurrentOwner() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active;
    // Before a window manager has activated anything: the main window.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowType() == Qt::Window) return widget;
    return nullptr;
}

void WhenFramed(QWidget* window, std::function<void()> then) {
    if (window != nullptr && then) new FramedStep(window, std::move(then));
}

void InstallWindowKeeper() {
    static WindowKeeper* keeper = nullptr;
    if (keeper != nullptr || qApp == nullptr) return;
    keeper = new WindowKeeper(qApp);
    qApp->installEventFilter(keeper);
}

}  // namespace placement
