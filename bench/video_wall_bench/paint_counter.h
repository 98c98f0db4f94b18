// Counts the paint events of the widgets it watches, on the GUI thread.
#pragma once

#include <QObject>

#include <cstdint>

namespace wallbench {

class PaintCounter : public QObject {
public:
    void Watch(QObject* widget) { widget->installEventFilter(this); }
    int64_t Paints() const { return paints_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int64_t paints_ = 0;
};

}  // namespace wallbench
