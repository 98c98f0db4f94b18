// Painters of the curve windows' images: the day slider's track and thumb
// pieces, the cursor thumb under the ruler, the event marker and the curve
// panel's page button faces. Light greys, to sit on the charts' white.
#pragma once

#include <QSize>

class QPainter;

namespace theme {

void CurveSliderTrackLeft(QPainter& painter, QSize size);
void CurveSliderTrackMiddle(QPainter& painter, QSize size);
void CurveSliderTrackRight(QPainter& painter, QSize size);
void CurveSliderThumbLeft(QPainter& painter, QSize size);
void CurveSliderThumbMiddle(QPainter& painter, QSize size);
void CurveSliderThumbRight(QPainter& painter, QSize size);
void CurveCursorThumb(QPainter& painter, QSize size);
void CurveEventPoint(QPainter& painter, QSize size);
void CurvePageButton(QPainter& painter, QSize size);
void CurvePageButtonSelected(QPainter& painter, QSize size);

}  // namespace theme
