/*
 * Asks the layout what height it needs at the window's present width and resizes within limits; a
 * window without a layout is left alone.
 */
#include "ui/layout/fit_to_layout.h"

#include <QLayout>
#include <QWidget>

#include <algorithm>

#include "ui/layout/window_placement.h"

void GrowToLayoutHeight(QWidget& window) {
    QLayout* layout = window.layout();
    if (layout == nullptr) return;
    layout->activate();
    int needed = layout->totalMinimumSize().height();
    if (layout->hasHeightForWidth()) needed = std::max(needed, layout->totalHeightForWidth(window.width()));
    // Never below the current height, which keeps the clamp's bounds in order even when the window
    // is already taller than the available area.
    const int room = std::max(window.height(), placement::AvailableArea(&window).height());
    window.resize(window.width(), std::clamp(needed, window.height(), room));
}
