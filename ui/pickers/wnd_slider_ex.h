// The slider drawn from six skin images: track start, middle and end, and
// thumb start, middle and end (the start piece is the left or top one).
// Nothing of the track or the thumb is drawn unless all three of its pieces
// loaded. User-interface thread only.
#pragma once

#include <QString>

#include "foundation/cx_img.h"
#include "ui/pickers/wnd_picker_slider.h"

class CWndSliderEx : public CWndPickerSlider {
public:
    using CWndPickerSlider::CWndPickerSlider;

    void SetTrackImages(const QString& start, const QString& middle, const QString& end);
    void SetThumbImages(const QString& start, const QString& middle, const QString& end);

protected:
    void DrawTrack(gui::Dc& dc, int left, int top, int right, int bottom, bool vertical) override;
    void DrawThumb(gui::Dc& dc, const RECT& thumb, bool vertical) override;

private:
    CCxImg track_[3];
    CCxImg thumb_[3];
};
