// A plain slider: a track and a thumb whose length shows the visible share
// of a list. A press and a wheel step post the position-set message, each
// move of a drag the dragged message, both with (control id, position), to
// the target and numbers the owner gives. CWndSliderEx paints the same
// slider from skin images. User-interface thread only.
#pragma once

#include <QWidget>

#include "platform/core/win_types.h"
#include "platform/gui/app_message.h"

namespace gui {
class Dc;
}

class CWndPickerSlider : public QWidget {
public:
    explicit CWndPickerSlider(QWidget* parent = nullptr);

    // Ignored unless maximum > minimum; the position is clamped when next set.
    void SetRange(int minimum, int maximum);
    void SetPos(int position);
    int GetPos() const { return position_; }
    int GetRangeMin() const { return minimum_; }
    int GetRangeMax() const { return maximum_; }
    void SetVertical(bool vertical);
    bool IsVertical() const { return vertical_; }
    // Kept within 0.01..0.99.
    void SetThumbRatio(double ratio);
    double GetThumbRatio() const { return ratio_; }
    void SetNotify(const MessageTarget& target, UINT positionSet, UINT dragged);
    void SetCursorId(int cursorId) { cursorId_ = cursorId; }
    bool IsDragging() const { return dragging_; }

    // Where the thumb is drawn now.
    RECT ThumbRect() const;

protected:
    virtual void DrawTrack(gui::Dc& dc, int left, int top, int right, int bottom, bool vertical);
    virtual void DrawThumb(gui::Dc& dc, const RECT& thumb, bool vertical);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    double Fraction() const;
    int PosFromPoint(QPoint point) const;
    void ShowCursor();
    void Post(UINT message);

    bool vertical_ = false;
    int maximum_ = 100;
    int minimum_ = 0;
    int position_ = 0;
    bool dragging_ = false;
    double ratio_ = 1.0;
    MessageTarget notify_;
    UINT positionSetMessage_ = 0;
    UINT draggedMessage_ = 0;
    int cursorId_ = 0;
};
