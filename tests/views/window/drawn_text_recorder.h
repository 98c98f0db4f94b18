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

// One line per fault: a text cut by its clip (but not by a scrolling list's
// edge), one elided ("…"), and two texts drawn over each other.
std::vector<QString> TextFaults(const std::vector<DrawnText>& texts);

// Headings of list headers: one line per visible section whose heading, with
// the header's margins and the room of the sort mark that shows on a sorted
// column, is wider than the section.
std::vector<QString> HeadingFaults(QWidget& window);

// A skinned pop-up's title strip: one line per control of the window that
// reaches into the box of its caption and would be drawn over it.
std::vector<QString> TitleStripFaults(QWidget& window);

}  // namespace textfit
