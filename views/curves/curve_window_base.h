// The common window of the telemetry charts: a time ruler over a plot, a
// skinned slider scrolling through the day, an optional vertical slider for
// more rows than fit, and a cursor the user places by clicking or dragging.
// The wheel zooms, the zoom level's name shows for half a second. Subclasses
// draw their series through the virtual operations and keep their file time
// in a CurveFileTime. User-interface thread only.
#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>

#include "foundation/cx_img.h"
#include "platform/core/win_types.h"
#include "platform/gui/app_message.h"
#include "media_source/zidero.h"
#include "views/curves/time_scale.h"

class CWndPickerSlider;
class CWndSliderEx;
namespace gui {
class Dc;
}

// Where a telemetry window's series sit in the day: the opened file's start
// and its first timestamp.
struct CurveFileTime {
    SYSTEMTIME startTime{};
    int startSecond = 0;
    uint64_t firstTimestamp = 0;  // µs
    uint32_t lengthMs = 0;

    // Starts at the local time now, the rest zero until a file is set.
    CurveFileTime();
    void Set(const ZIDERO_FILE_INFO& info);
};

// The second of the day of a sample stamped `timestamp` (µs), toward zero.
int SampleSecond(const CurveFileTime& fileTime, uint64_t timestamp);
// "hh:mm:ss" of `second` seconds after the start date's midnight, counted
// on the calendar without a zone, so clock-change days read like any other.
QString TimeOfDayText(const CurveFileTime& fileTime, double second);

class CWndCurveBase : public QWidget, public MessageReceiver {
public:
    static constexpr int kHorzSliderId = 2012;
    static constexpr int kVertSliderId = 2013;
    static constexpr int kLevelLabelTimer = 1234;

    explicit CWndCurveBase(QWidget* parent = nullptr);
    ~CWndCurveBase() override;

    virtual void DrawCurves(gui::Dc& dc, const RECT& plot, double fromSecond, double toSecond);
    virtual void OnVisibleRangeChanged(double fromSecond, double toSecond);
    virtual QString FormatCursorText(double second, const POINT* point);
    virtual void DrawBackground(gui::Dc& dc, const RECT& client);
    virtual void OnPlotDoubleClick(double second, const POINT* point);
    virtual void OnVerticalScroll(int position);

    // No slot any more (an open that failed): the ruler, the cursor and its
    // label go back to how a new window shows them.
    void ClearFileRange();

    void RecalcLayout();
    void SetLeftMargin(int pixels);
    void SetShowVertSlider(bool show);
    void SetCursorTime(int second);
    // The play position: the cursor and its label move there, the window
    // scrolls to it when it lies outside; a drag of the cursor wins.
    void FollowPlayPosition(int second);
    void SyncCursor();
    void MoveCursor(int x);
    void ShowLevelLabel();
    void HideLevelLabel();
    void SyncSliderThumb();
    void SyncSliderPos();
    void NotifyVisibleRange();
    void RefreshCursorText();
    void InvalidatePlot();
    void InvalidateAll();
    void OnTimer(int id);

    CDrawTimeScale& TimeScale() { return timeScale_; }
    CWndSliderEx& HorzSlider() { return *horzSlider_; }
    CWndPickerSlider& VertSlider() { return *vertSlider_; }
    int CursorX() const { return cursorX_; }
    bool IsDragging() const { return dragging_; }
    bool IsLevelLabelShown() const { return levelLabelShown_; }
    bool IsVertSliderShown() const { return showVertSlider_; }
    const QString& CursorText() const { return cursorText_; }
    RECT ChartRect() const { return chartRect_; }
    RECT RulerRect() const { return rulerRect_; }
    RECT PlotRect() const { return plotRect_; }
    RECT ThumbRect() const { return thumbRect_; }
    RECT CursorTextRect() const { return cursorTextRect_; }
    RECT LevelLabelRect() const { return levelLabelRect_; }
    RECT SliderBandRect() const { return sliderBandRect_; }
    RECT FrameRect() const { return frameRect_; }
    RECT CornerRect() const { return cornerRect_; }

protected:
    // The file-time contract's common end: cursor at the file's start, the
    // level label shown, sliders and series synchronised, all repainted.
    void ShowFileRange(int startSecond);
    void Invalidate(const RECT& rect);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    LRESULT OnSliderMessage(AppMessage& message, bool drag);
    void PlaceCursorAt(POINT point);

    CDrawTimeScale timeScale_;
    CWndSliderEx* horzSlider_;
    CWndPickerSlider* vertSlider_;
    int cursorX_ = 0;
    bool dragging_ = false;
    RECT chartRect_{}, rulerRect_{}, thumbRect_{}, cursorTextRect_{}, plotRect_{}, levelLabelRect_{},
        sliderBandRect_{}, frameRect_{}, cornerRect_{};
    bool levelLabelShown_ = false;
    QTimer levelLabelTimer_;
    CCxImg thumbImage_;
    QString cursorText_;
    bool showVertSlider_ = false;
    int leftMargin_ = 70;
};
