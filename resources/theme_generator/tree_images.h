// Painters of the owner-drawn tree's images: the three pieces of the
// selection band (left end, stretched middle, right end) and the group marks
// of an open and a closed group.
#pragma once

#include <QSize>

class QPainter;

namespace theme {

void TreeBandLeft(QPainter& painter, QSize size);
void TreeBandMiddle(QPainter& painter, QSize size);
void TreeBandRight(QPainter& painter, QSize size);
void TreeMarkOpen(QPainter& painter, QSize size);
void TreeMarkClosed(QPainter& painter, QSize size);

}  // namespace theme
