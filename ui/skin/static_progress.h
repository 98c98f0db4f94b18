// The seek and volume bar: a horizontal bar drawn from three bitmap files
// (empty track, filled track, thumb) with an integer range and position. A
// click moves the thumb, a drag posts WM_PROGRESS_SEEKING on each move and
// WM_PROGRESS_SEEKED on release, and a pointer resting 2000 ms over the bar
// posts WM_PROGRESS_HOVER, all to the notify target with the control id.
// User-interface thread only.
//
// States:
//   idle      move            -> hover wait  remember the point, start timer 0
//   hover     any mouse/key   -> idle        stop timer 0 (the event goes on)
//   hover     leave           -> idle        stop timer 0
//   hover     timer 0         -> idle        post WM_PROGRESS_HOVER
//   idle      press           -> dragging    position from the point
//   dragging  move            -> dragging    position, post WM_PROGRESS_SEEKING
//   dragging  release         -> idle        post WM_PROGRESS_SEEKED
#pragma once

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <memory>

#include "platform/core/win_types.h"
#include "platform/gui/app_message.h"

class CStaticProgress : public QWidget {
public:
    static constexpr int kHoverTimerId = 0;
    static constexpr int kHoverWaitMs = 2000;

    explicit CStaticProgress(QWidget* parent = nullptr);
    ~CStaticProgress() override;

    // Equal ends give 1..100; reversed ends are swapped. The position stays.
    void SetRange(int a, int b);
    void GetRange(int* minimum, int* maximum) const;
    // Clamped into the range; FALSE only for an inverted range.
    BOOL SetPos(int pos);
    int GetPos() const { return position_; }
    BOOL SetStep(int step);
    // No lower clamp; FALSE when the result was cut to the maximum.
    BOOL OffsetPos(int delta);
    BOOL StepIt() { return OffsetPos(step_); }

    void SetNotifyWnd(const MessageTarget& target) { notify_ = target; }
    void SetPeerWnd(QWidget* peer) { peer_ = peer; }
    QWidget* GetPeerWnd() const { return peer_; }
    // 0 turns the cursor change off.
    void SetDragCursor(int cursorId) { dragCursor_ = cursorId; }

    // Windows BMP files. A null path (either one) changes nothing; a file
    // that does not decode leaves its bitmap empty. No repaint.
    void SetBarImages(const QString& trackPath, const QString& fillPath);
    // A null or empty path, or a file that does not decode, keeps the thumb.
    void SetThumbImage(const QString& path);
    // The program's bitmap resources: id N is "res/N.bmp" of the theme root.
    void SetBarBitmaps(int trackId, int fillId);
    // The thumb is left empty when the resource is missing.
    void SetThumbBitmap(int id);
    // A null text changes nothing.
    void SetTooltipText(const QString& text);

    int PosFromPoint(QPoint point) const;
    void SetPosFromPoint(QPoint point) { SetPos(PosFromPoint(point)); }

    void OnTimer(int id);
    bool IsDragging() const { return dragging_; }
    bool IsHoverWaiting() const { return hoverFilter_ != nullptr; }

    // The fraction of the range the bar fills, as the next paint draws it.
    double PaintedFraction() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    class HoverFilter;

    void StartHoverWait(QPoint point);
    void EndHoverWait();
    void EndHoverWaitOf(unsigned serial);
    void ShowDragCursor();
    void Post(UINT message, int position);
    static QString ResourceBitmapPath(int id);

    int minimum_ = 1;
    int maximum_ = 100;
    int step_ = 1;
    int position_ = 0;
    // As of the last paint.
    float fillFraction_ = 0;
    RECT lastClient_{0, 0, 0, 0};
    QImage track_;
    QImage fill_;
    QImage thumb_;
    bool dragging_ = false;
    MessageTarget notify_;
    QPointer<QWidget> peer_;
    int dragCursor_ = 0;
    QTimer hoverTimer_;
    QPoint hoverPoint_;
    std::unique_ptr<HoverFilter> hoverFilter_;
    unsigned hoverSerial_ = 0;
};
