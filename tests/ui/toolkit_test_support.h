// What the tests of the toolkit's posting windows share: a receiver that
// records every posted message, a spy on the regions a widget repaints, and
// solid pictures written to the test home.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <initializer_list>
#include <ostream>
#include <utility>
#include <vector>

#include "platform/gui/app_message.h"
#include "tests/support/test_home.h"

namespace uitest {

struct Posted {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Posted&) const = default;
};

inline void PrintTo(const Posted& p, std::ostream* os) {
    *os << "{" << p.message << ", " << p.wParam << ", " << p.lParam << "}";
}

// Records the listed messages in arrival order.
class MessageLog : public QObject, public MessageReceiver {
public:
    explicit MessageLog(std::initializer_list<UINT> messages) : MessageReceiver(this) {
        for (UINT message : messages)
            OnMessage(message, [this](AppMessage& m) {
                seen_.push_back({m.Message(), m.WParam(), m.LParam()});
                return LRESULT(0);
            });
    }
    // Delivers what is queued (and what that posts on), then hands over and
    // forgets it.
    std::vector<Posted> Take() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return std::exchange(seen_, {});
    }

private:
    std::vector<Posted> seen_;
};

// Keeps the region of every paint event of one widget.
class PaintSpy : public QObject {
public:
    explicit PaintSpy(QWidget& widget) { widget.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) regions.push_back(static_cast<QPaintEvent*>(event)->region());
        return false;
    }
    // Delivers pending paints, then hands over and forgets them.
    std::vector<QRegion> Take() {
        QCoreApplication::processEvents();
        return std::exchange(regions, {});
    }
    std::vector<QRegion> regions;
};

// A pointer move with no button held, straight to the widget (QTest moves
// the cursor instead when no button is down).
inline void HoverMove(QWidget& widget, QPoint point) {
    QMouseEvent move(QEvent::MouseMove, point, widget.mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &move);
}

// A picture of one colour in the test home; the format follows the suffix
// (".bmp" writes 24-bit pixels).
inline QString WriteSolidPicture(const QString& name, QSize size, QColor colour) {
    const QString path = QString::fromStdString(testsupport::HomeRoot()) + "/" + name;
    QImage picture(size, QImage::Format_RGB888);
    picture.fill(colour);
    picture.save(path);
    return path;
}

}  // namespace uitest
