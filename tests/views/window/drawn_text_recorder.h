// Records every text a window paints, through a paint device of its own that
// QWidget::render draws into: the text, the font's ink rectangle of it in the
// window's coordinates and the part of that the painter's and the widget's
// clips leave visible. Texts drawn by Qt's styles and by the program's own
// painting go the same way, so one check covers labels, buttons, headers and
// owner-drawn texts alike.
#pragma once

#include <QRect>
#include <QRegion>
#include <QString>

#include <vector>

class QWidget;

namespace textfit {

struct DrawnText {
    QString text;
    QString widget;  // the class and object name of the widget under it
    QRect ink;
    QRegion visible;
};

// What `window` and its visible children paint, at the window's size.
std::vector<DrawnText> RecordDrawnTexts(QWidget& window);

// Texts the window's own sizes leave cut or elided on purpose.
struct ByDesign {
    std::vector<QString> cut;
    std::vector<QString> elided;
};

// One line per fault: a text cut by its clip or elided ("…") and not so by
// design, and two texts drawn over each other.
std::vector<QString> TextFaults(const std::vector<DrawnText>& texts, const ByDesign& byDesign = {});

}  // namespace textfit
