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
    // It starts in a scrolling list and reaches past the list's edge: the
    // rest is seen by scrolling.
    bool scrolledOut = false;
};

// What `window` and its visible children paint, at the window's size.
std::vector<DrawnText> RecordDrawnTexts(QWidget& window);

// Texts the window's own sizes leave cut or elided on purpose.
struct ByDesign {
    std::vector<QString> cut;
    std::vector<QString> elided;
};

// One line per fault: a text cut by its clip (but not by a scrolling list's
// edge) or elided ("…") and not so by design, and two texts drawn over each
// other.
std::vector<QString> TextFaults(const std::vector<DrawnText>& texts, const ByDesign& byDesign = {});

// Headings of list headers, which the skinned header paints through a
// buffer of its own: one line per visible section whose heading, with the
// header's margins and sort mark, is wider than the section.
std::vector<QString> HeadingFaults(QWidget& window);

}  // namespace textfit
