/*
 * Tallies paint events while leaving them to reach their widgets as usual.
 */
#include "bench/video_wall_bench/paint_counter.h"

#include <QEvent>

namespace wallbench {

bool PaintCounter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint) ++paints_;
    return QObject::eventFilter(watched, event);
}

}  // namespace wallbench
