/*
 * Draws a slider's track and thumb from three image pieces each, stored in the order start,
 * middle, end. The setters load the pieces and request a repaint; the drawing methods place them
 * along the slider's length.
 */
#include "ui/pickers/wnd_slider_ex.h"

#include "platform/gui/dc.h"

void CWndSliderEx::SetTrackImages(const QString& start, const QString& middle, const QString& end) {
    track_[0].LoadFile(start);
    track_[1].LoadFile(middle);
    track_[2].LoadFile(end);
    update();
}

void CWndSliderEx::SetThumbImages(const QString& start, const QString& middle, const QString& end) {
    thumb_[0].LoadFile(start);
    thumb_[1].LoadFile(middle);
    thumb_[2].LoadFile(end);
    update();
}

void CWndSliderEx::DrawTrack(gui::Dc& dc, int l, int t, int r, int b, bool vertical) {
    // The track is drawn from a full set or not at all; one piece that failed to load leaves it
    // out.
    if (!track_[0].IsValid() || !track_[1].IsValid() || !track_[2].IsValid()) return;
    if (vertical) {
        track_[0].DrawInRect(dc, RECT{l, t, r, t + 5});
        track_[1].DrawInRect(dc, RECT{l, t + 5, r, b - 5});
        track_[2].DrawInRect(dc, RECT{l, b - 5, r, b});
        return;
    }
    // The ends take 5 pixels each and the middle the rest: a track from 0 to 200 is split at 5 and
    // 195.
    track_[0].DrawInRect(dc, RECT{l, t, l + 5, b});
    track_[1].DrawInRect(dc, RECT{l + 5, t, r - 5, b});
    track_[2].DrawInRect(dc, RECT{r - 5, t, r, b});
}

// The pieces lie along the slider's length: the start piece is 5 pixels,
// the end piece 6.
void CWndSliderEx::DrawThumb(gui::Dc& dc, const RECT& thumb, bool vertical) {
    if (!thumb_[0].IsValid() || !thumb_[1].IsValid() || !thumb_[2].IsValid()) return;
    // Relies on RECT declaring its members in the order left, top, right, bottom.
    const auto [l, t, r, b] = thumb;
    if (vertical) {
        thumb_[0].DrawInRect(dc, RECT{l, t, r, t + 5});
        thumb_[1].DrawInRect(dc, RECT{l, t + 5, r, b - 6});
        thumb_[2].DrawInRect(dc, RECT{l, b - 6, r, b});
        return;
    }
    thumb_[0].DrawInRect(dc, RECT{l, t, l + 5, b});
    thumb_[1].DrawInRect(dc, RECT{l + 5, t, r - 6, b});
    thumb_[2].DrawInRect(dc, RECT{r - 6, t, r, b});
}
