// The drawing surface of one video cell: the engine presents the channel's
// pictures into it (VideoView), and the user drags a rectangle on it with the
// left button to zoom into that part of the picture. While dragging, the
// engine's display callback draws the rectangle into each picture through
// DrawZoomRect on an engine thread.
#pragma once

#include <mutex>

#include "outside/ovisk/video_view.h"
#include "platform/core/win_types.h"

class CWndVideo;
class QPainter;

// selection scaled from from's size to width x height, in double precision
// and truncated; unchanged when from has no width or height.
RECT ScaleRect(const RECT& from, const RECT& selection, int width, int height);

class CWndView : public VideoView {
public:
    static constexpr COLORREF kZoomRectColour = 0x0000FF;
    // The smallest drag, in pixels both ways, that selects.
    static constexpr int kMinimumDrag = 5;

    explicit CWndView(CWndVideo* cell);

    // Draws the drag rectangle, scaled to width x height, into the picture the
    // painter holds (before mirroring); x is mirrored when mirrored is set.
    // Nothing without a selection or with zoom drawing off. Any thread.
    void DrawZoomRect(QPainter* painter, int width, int height, bool mirrored) const;

    // Off while the channel is zoomed: the rectangle is then not drawn.
    void SetZoomDrawEnabled(bool on);
    bool IsZoomDrawEnabled() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // What DrawZoomRect reads: written together on the GUI thread, copied
    // together on the engine thread.
    struct ZoomDraw {
        RECT selection{};
        RECT viewRect{};
        bool hasSelection = false;
        bool zoomDrawEnabled = true;
    };
    void Publish();

    CWndVideo* cell_;
    bool dragging_ = false;
    POINT dragStart_{};
    ZoomDraw state_;  // GUI thread's own copy
    mutable std::mutex publishedMutex_;
    ZoomDraw published_;
};
