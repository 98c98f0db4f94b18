// Painters of the login window's backgrounds: a dark panel, and its extended
// form with an accent band under the top edge.
#pragma once

#include <QSize>

class QPainter;

namespace theme {

void LoginPanel(QPainter& painter, QSize size);
void LoginPanelExtended(QPainter& painter, QSize size);

}  // namespace theme
