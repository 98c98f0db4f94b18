// The curve window base: layout, sliders, wheel zoom and level label, the
// cursor under the mouse and what each move repaints.
#include <gtest/gtest.h>

#include "tests/views/curve_window_test.h"

#include <QApplication>
#include <QPaintEvent>
#include <QTest>

#include <vector>

#include "ui/layout/toolkit_messages.h"
#include "ui/pickers/wnd_slider_ex.h"
#include "views/curves/curve_window_base.h"

namespace {

// Tests the curve window base through a small subclass that records the calls it receives and the
// regions it paints. Input enters as slider messages, wheel and mouse events or direct calls; the
// checks then compare the time scale, the sliders, the cursor and the records. Tests that depend
// on the cursor's x or on repainted regions first flush pending paints, since seconds map to x
// only once the ruler is drawn.
class CurveWindowBaseTest : public CurveWindowTest {};

// Records the calls the base makes to its subclass and the regions it paints.
class RecordingCurve : public CWndCurveBase {
public:
    void OnVisibleRangeChanged(double from, double to) override { ranges.push_back({from, to}); }
    void OnPlotDoubleClick(double second, const POINT*) override { doubleClicks.push_back(second); }
    void OnVerticalScroll(int position) override { scrolls.push_back(position); }
    // Notes whether a mouse point came with the request, then lets the base build the text so that
    // the label stays as it would be.
    QString FormatCursorText(double second, const POINT* point) override {
        cursorTexts.push_back(point != nullptr);
        return CWndCurveBase::FormatCursorText(second, point);
    }

    std::vector<std::pair<double, double>> ranges;
    std::vector<double> doubleClicks;
    std::vector<int> scrolls;
    std::vector<bool> cursorTexts;
    // Grows with each paint event until a test resets it.
    QRegion painted;

protected:
    void paintEvent(QPaintEvent* event) override {
        painted += event->region();
        CWndCurveBase::paintEvent(event);
    }
};

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// RECT's right and bottom are exclusive, so their differences are the size: {70, 4, 590, 178}
// becomes 520 by 174.
QRect ToQt(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

void Flush(QWidget& window) {
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
    window.repaint(QRect());  // nothing: only pending updates paint
    // Qt posts the painting asked for by update() as an UpdateRequest; delivering it here makes
    // the paint happen before the caller's next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

TEST_F(CurveWindowBaseTest, LayoutOfTheSixHundredByTwoHundredExample) {
    RecordingCurve window;
    window.resize(600, 200);
    window.show();
    EXPECT_TRUE(SameRect(window.ChartRect(), RECT{70, 4, 590, 178}));
    EXPECT_TRUE(SameRect(window.RulerRect(), RECT{70, 6, 590, 26}));
    EXPECT_TRUE(SameRect(window.PlotRect(), RECT{70, 30, 590, 178}));
    EXPECT_TRUE(SameRect(window.SliderBandRect(), RECT{0, 188, 600, 200}));
    // With inclusive corners this is 598 by 10 pixels, one pixel in from each side of the window.
    EXPECT_EQ(window.HorzSlider().geometry(), QRect(QPoint(1, 188), QPoint(598, 197)));
    EXPECT_TRUE(SameRect(window.FrameRect(), RECT{0, 0, 590, 188}));
    EXPECT_TRUE(SameRect(window.CornerRect(), RECT{590, 0, 600, 26}));
    // Centred on the plot: its middle, (330, 104), is also that of 70 to 590 and 30 to 178.
    EXPECT_TRUE(SameRect(window.LevelLabelRect(), RECT{300, 40, 360, 168}));
    // The cursor label: in the band between the chart and the slider.
    const RECT label = window.CursorTextRect();
    EXPECT_EQ(label.top, 178);
    EXPECT_EQ(label.bottom, 188);
    EXPECT_EQ(label.right - label.left, 80);

    window.SetShowVertSlider(true);
    // The vertical slider takes 12 pixels from the chart: a gap of 4 and its own width of 8. It
    // starts at y 26, where the ruler ends.
    EXPECT_TRUE(SameRect(window.ChartRect(), RECT{70, 4, 578, 178}));
    EXPECT_EQ(window.VertSlider().geometry(), QRect(582, 26, 8, 152));
}

TEST_F(CurveWindowBaseTest, HorizontalSliderEndsTheWindowAndSnapsToTheDayEnd) {
    RecordingCurve window;
    window.resize(600, 200);
    window.show();
    // A window of the whole day can't end anywhere but at the day's end, so it is made shorter
    // first.
    for (int i = 0; i < 7; ++i) window.TimeScale().ZoomIn();
    struct Case {
        int position;
        double end;
    };
    // 85536 is 86400 less 864, a hundredth of the day. From there on the window snaps to the day's
    // end, while one second less is taken as it is.
    for (const Case& c : {Case{85536, 86400}, Case{85535, 85535}, Case{40000, 40000}}) {
        window.ranges.clear();
        SendAppMessage(window, WM_PICKER_SLIDER_SET, CWndCurveBase::kHorzSliderId, c.position);
        EXPECT_EQ(window.TimeScale().GetEnd(), c.end) << c.position;
        // One slider message must lead to exactly one range call, hence the clearing before each
        // case.
        ASSERT_EQ(window.ranges.size(), 1u);
        EXPECT_EQ(window.ranges[0].second, c.end);
    }
    SendAppMessage(window, WM_PICKER_SLIDER_DRAG, CWndCurveBase::kHorzSliderId, 20000);
    EXPECT_EQ(window.TimeScale().GetEnd(), 20000);
    // The vertical slider's position goes to the subclass as it came.
    SendAppMessage(window, WM_PICKER_SLIDER_SET, CWndCurveBase::kVertSliderId, 85600);
    SendAppMessage(window, WM_PICKER_SLIDER_DRAG, CWndCurveBase::kVertSliderId, 3);
    // 85600 lies in the snapping zone of the other slider but arrives unchanged, and the drag to 3
    // isn't passed on.
    EXPECT_EQ(window.scrolls, std::vector<int>{85600});
}

TEST_F(CurveWindowBaseTest, WheelZoomsAndShowsTheLevelUntilTheTimer) {
    RecordingCurve window;
    window.resize(600, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWheelEvent up(QPointF(300, 100), QPointF(300, 100), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(&window, &up);
    EXPECT_EQ(window.TimeScale().GetLevelLabel(), QStringLiteral("12H"));
    EXPECT_TRUE(window.IsLevelLabelShown());
    EXPECT_EQ(window.ranges.size(), 1u);
    // 12 of 24 hours fill half the track, and the position 43200 is the second at which the window
    // ends.
    EXPECT_EQ(window.HorzSlider().GetThumbRatio(), 0.5);
    EXPECT_EQ(window.HorzSlider().GetPos(), 43200);
    // Called directly, so the test needn't wait for the real timer.
    window.OnTimer(CWndCurveBase::kLevelLabelTimer);
    EXPECT_FALSE(window.IsLevelLabelShown());

    QWheelEvent down(QPointF(300, 100), QPointF(300, 100), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    window.SetShowVertSlider(true);
    window.VertSlider().setFocus();
    // While the vertical slider has the focus, the wheel doesn't zoom: level and range count stay
    // as they were. The same event zooms out once the window has the focus.
    QApplication::sendEvent(&window, &down);
    EXPECT_EQ(window.TimeScale().GetLevelLabel(), QStringLiteral("12H"));
    EXPECT_EQ(window.ranges.size(), 1u);
    window.setFocus();
    QApplication::sendEvent(&window, &down);
    EXPECT_EQ(window.TimeScale().GetLevelLabel(), QStringLiteral("24H"));
}

TEST_F(CurveWindowBaseTest, MouseMovesTheCursorOnlyInsideTheChart) {
    RecordingCurve window;
    window.resize(600, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    Flush(window);  // the ruler is drawn: seconds map to x
    window.SetCursorTime(43200);
    const int cursor = window.CursorX();
    EXPECT_EQ(cursor, 329);

    // In the margin: the current second follows x, the cursor stays.
    QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, QPoint(20, 100));
    EXPECT_EQ(window.CursorX(), cursor);
    // x 20 lies left of the chart's edge at 70, so its second is negative.
    EXPECT_LT(window.TimeScale().GetCurrent(), 0);
    EXPECT_EQ(window.cursorTexts, std::vector<bool>{true});
    // A drag into the chart moves both.
    QTest::mouseMove(&window, QPoint(200, 100));
    EXPECT_EQ(window.CursorX(), 200);
    // The current second is whole, so the fraction of the mapped second is dropped.
    EXPECT_EQ(window.TimeScale().GetCurrent(), int(window.TimeScale().XToSecond(200)));
    QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
    EXPECT_FALSE(window.IsDragging());
    // With the drag over, this move must leave the cursor at 200.
    QTest::mouseMove(&window, QPoint(400, 100));
    EXPECT_EQ(window.CursorX(), 200);

    // y 10 is inside the chart rectangle but above the plot, which starts at 30; only a double
    // click in the plot is reported.
    QTest::mouseDClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(300, 10));  // on the ruler
    EXPECT_TRUE(window.doubleClicks.empty());
    QTest::mouseDClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(300, 100));
    EXPECT_EQ(window.doubleClicks.size(), 1u);
}

TEST_F(CurveWindowBaseTest, CursorMoveRepaintsOnlyTheThumbAndTextBoxes) {
    RecordingCurve window;
    window.resize(600, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.MoveCursor(100);
    Flush(window);
    // Both boxes follow the cursor, so the old ones must be read before it moves.
    const RECT oldThumb = window.ThumbRect();
    const RECT oldText = window.CursorTextRect();
    window.painted = QRegion();
    window.MoveCursor(400);
    Flush(window);
    QRegion expected;
    for (const RECT& r : {oldThumb, oldText, window.ThumbRect(), window.CursorTextRect()}) expected += ToQt(r);
    EXPECT_FALSE(window.painted.isEmpty());
    // Asks only that nothing outside the four boxes was painted, not that all of them were; the
    // check above rules out an empty repaint.
    EXPECT_TRUE((window.painted - expected).isEmpty());
    // This point lies between the old x 100 and the new x 400 and would be hit if the whole
    // stretch were repainted.
    EXPECT_FALSE(window.painted.contains(QPoint(250, 60)));
}

}  // namespace
