// Input lamps, the sensor status panel and the tick strip: the blink rule
// under the test clock, what the panels draw and where.
#include <gtest/gtest.h>

#include <QFontMetrics>

#include "foundation/drawing_helpers.h"
#include "platform/core/clock.h"
#include "media_source/zidero.h"
#include "tests/ui/toolkit_test_support.h"
#include "tests/ui/ui_test_support.h"
#include "ui/skin/lamp_blink.h"
#include "ui/skin/wnd_static_io.h"
#include "ui/skin/wnd_status.h"
#include "ui/skin/wnd_tick_text.h"

namespace {

using uitest::PixelAt;

// Puts the clock back when the scope ends, also when a failed ASSERT leaves the test early. It is
// declared before the widgets so that it is destroyed after them.
struct ClockReset {
    ~ClockReset() { core::TestClock::Reset(); }
};

// Exactly 2000 ms after turning on the lamp still blinks; at 2001 ms it stops and shows the real
// state. A turn-off before that limit is held back, while one after it (2500 ms) ends the blinking
// at once, without waiting for a tick. In the wrapping case the counter passes zero: 0x7FF -
// 0xFFFFFF00 is 0x8FF in 32 bits, or 2303 ms, so elapsed time has to be taken by unsigned
// subtraction and not by comparing the tick values.
TEST(LampBlinkTest, BlinksWhileOnAndAtLeastTwoSecondsFromTurningOn) {
    // Each step: at `t` ms, set the state (0/1) or tick (-1); then what the
    // lamp shows and whether its timer runs.
    struct Step {
        DWORD t;
        int action;
        bool showsOn, blinking;
    };
    struct Case {
        const char* what;
        bool enabled;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"short press blinks on to two seconds",
         true,
         {{0, 1, true, true},
          {300, 0, true, true},
          {500, -1, false, true},
          {1000, -1, true, true},
          {2000, -1, false, true},
          {2001, -1, false, false}}},
        {"long press stops on the turn-off",
         true,
         {{0, 1, true, true}, {500, -1, false, true}, {2500, 0, false, false}}},
        {"disabled follows the state",
         false,
         {{0, 1, true, false}, {300, 0, false, false}, {400, 1, true, false}}},
        {"wrapping tick counter",
         true,
         {{0xFFFFFF00u, 1, true, true}, {0xFFFFFF10u, 0, true, true}, {0x000007FFu, -1, false, false}}},
    };
    for (const Case& c : cases) {
        LampBlink lamp;
        lamp.SetBlinkEnabled(c.enabled);
        for (const Step& s : c.steps) {
            if (s.action < 0)
                lamp.Tick(s.t);
            else
                EXPECT_TRUE(lamp.SetState(s.action == 1, s.t)) << c.what << " at " << s.t;
            // Both answers are checked after every step, because they can differ: at 500 ms the
            // lamp shows off while its blinking goes on.
            EXPECT_EQ(lamp.ShowsOn(), s.showsOn) << c.what << " at " << s.t;
            EXPECT_EQ(lamp.Blinking(), s.blinking) << c.what << " at " << s.t;
        }
    }
    LampBlink same;
    EXPECT_TRUE(same.SetState(true, 0));
    // SetState returns whether the state changed, so repeating it gives false even at a later
    // time.
    EXPECT_FALSE(same.SetState(true, 10));
}

class LampTest : public uitest::UiTest {};

TEST_F(LampTest, TheWindowRunsItsTimerAndPaintsOncePerChange) {
    ClockReset reset;
    core::TestClock::SetTick(1000);
    CWndStaticIO lamp;
    lamp.resize(20, 20);
    lamp.SetImages(uitest::WriteSolidPicture("off.png", {8, 8}, QColor(0, 0, 0)),
                   uitest::WriteSolidPicture("on.png", {8, 8}, QColor(255, 0, 0)));
    lamp.show();
    uitest::PaintSpy spy(lamp);
    // Discards the paints caused by showing the window, so that the counts below belong to the
    // state changes.
    spy.Take();

    // Disabled: no timer, the picture follows the state; the same state
    // twice paints once.
    lamp.SetState(true);
    EXPECT_EQ(spy.Take().size(), 1u);
    lamp.SetState(true);
    EXPECT_TRUE(spy.Take().empty());
    EXPECT_FALSE(lamp.IsTimerRunning());
    EXPECT_EQ(PixelAt(uitest::Grab(lamp), 10, 10), RGB(255, 0, 0));
    lamp.SetState(false);
    EXPECT_EQ(PixelAt(uitest::Grab(lamp), 10, 10), RGB(0, 0, 0));

    // Enabled: the blink timer runs from the turn-on to the first tick past
    // two seconds.
    lamp.SetBlinkEnabled(true);
    // The turn-on happens at tick 1000. The steps that follow put the turn-off at 1200, two timer
    // calls at 1500 and the last one at 3100, which is 2100 ms after the turn-on.
    lamp.SetState(true);
    EXPECT_TRUE(lamp.IsTimerRunning());
    core::TestClock::AdvanceTick(200);
    lamp.SetState(false);
    EXPECT_TRUE(lamp.IsTimerRunning());
    core::TestClock::AdvanceTick(300);
    // The handler is called directly, so the blinking depends on the test clock and not on real
    // waiting.
    lamp.OnTimer(CWndStaticIO::kBlinkTimerId);
    EXPECT_EQ(PixelAt(uitest::Grab(lamp), 10, 10), RGB(0, 0, 0));
    // The clock has not moved since the previous call, yet the picture flips back: the phase
    // toggles with each tick and is not worked out from the time.
    lamp.OnTimer(CWndStaticIO::kBlinkTimerId);
    EXPECT_EQ(PixelAt(uitest::Grab(lamp), 10, 10), RGB(255, 0, 0));
    core::TestClock::AdvanceTick(1600);
    lamp.OnTimer(CWndStaticIO::kBlinkTimerId);
    EXPECT_FALSE(lamp.IsTimerRunning());
    EXPECT_EQ(PixelAt(uitest::Grab(lamp), 10, 10), RGB(0, 0, 0));
}

// Joins the run texts in drawing order, so that one comparison covers the wording, the order and
// the number of runs.
QString RunTexts(const StatusLayout& layout) {
    QStringList texts;
    for (const StatusRun& run : layout.runs) texts << run.text;
    return texts.join('|');
}

TEST(StatusRunsTest, TextsAndPlaces) {
    StatusValues values;
    // A width of 40 is used up by the margins in the step formula, (width - 40) / 6, and gives no
    // runs; one pixel more gives all eight.
    EXPECT_TRUE(StatusRuns({0, 0, 40, 20}, values).runs.empty());
    EXPECT_EQ(StatusRuns({0, 0, 41, 20}, values).runs.size(), 8u);

    EXPECT_EQ(RunTexts(StatusRuns({0, 0, 640, 20}, values)), "X: |Y: |Z: |0.0|km/h|0.0|mp/h|0");
    values.valuesShown = true;
    // The axis bytes 0 to 255 are spread over -5000 to 5000: 128 * 10000 / 255 - 5000 is 19.6 and
    // is shown as 19.
    values.x = 255;
    values.y = 0;
    values.z = 128;
    // Speed is held in tenths, so 123 reads 12.3.
    values.speed = 123;
    values.count = 0;
    const StatusLayout layout = StatusRuns({0, 0, 640, 20}, values);
    EXPECT_EQ(RunTexts(layout), "X:  5000|Y:  -5000|Z:  19|12.3|km/h|0.0|mp/h|0");
    // step = (640 - 40) / 6 = 100
    const std::vector<int> xs = {20, 120, 220, 380, 400, 480, 500, 620};
    // True marks a run whose right edge lies at x. The numbers end at 380, 480 and 620 and so grow
    // to the left, while the units start 20 pixels after their numbers.
    const std::vector<bool> ends = {false, false, false, true, false, true, false, true};
    for (size_t i = 0; i < xs.size(); ++i) {
        EXPECT_EQ(layout.runs[i].x, xs[i]) << i;
        EXPECT_EQ(layout.runs[i].endsAtX, ends[i]) << i;
    }
    EXPECT_EQ(layout.runs[1].colour, RGB(235, 26, 32));
    EXPECT_EQ(layout.runs[4].colour, RGB(233, 27, 37));
    EXPECT_EQ(layout.icon.left, 560);
    // The flag moves the same number to the other unit and leaves 0.0 behind; nothing is
    // converted.
    values.miles = true;
    EXPECT_EQ(RunTexts(StatusRuns({0, 0, 640, 20}, values)), "X:  5000|Y:  -5000|Z:  19|0.0|km/h|12.3|mp/h|0");
}

class StatusPanelTest : public uitest::UiTest {};

TEST_F(StatusPanelTest, SensorBlockSetsTheAxesAndANarrowPanelShowsOnlyItsGround) {
    CWndStatus status;
    ZIDERO_SENSOR_INFO sensor{};
    sensor.sensorX = 1;
    // The field is unsigned, so -5 is stored as 65531 and has to be read back as signed. The axis
    // value falls as the reading rises: -5 gives 254, 1 gives 101 and 10 gives 0.
    sensor.sensorY = uint16_t(-5);
    sensor.sensorZ = 10;
    sensor.sensorScale = 1;
    status.SetSensor(sensor);
    EXPECT_EQ(status.Values().x, 101);
    EXPECT_EQ(status.Values().y, 254);
    EXPECT_EQ(status.Values().z, 0);
    status.SetSpeed(55, 1);
    status.Clear();
    EXPECT_EQ(status.Values().x, 0);
    EXPECT_EQ(status.Values().speed, 0);
    // Clear resets the values but keeps the unit chosen by the second argument of SetSpeed.
    EXPECT_TRUE(status.Values().miles);

    status.resize(40, 20);
    const QImage narrow = uitest::Grab(status);
    // ASSERT ends the test at the first wrong pixel instead of reporting up to 800 of them.
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 20; ++y) ASSERT_EQ(PixelAt(narrow, x, y), RGB(17, 17, 17)) << x << ',' << y;
    // A wide one draws its white speed text somewhere in the speed column.
    status.resize(640, 20);
    status.SetSpeed(123, 0);
    const QImage wide = uitest::Grab(status);
    bool white = false;
    // The speed number ends at x = 380 and its unit starts at 400, so the search covers the number
    // and stops short of the unit.
    for (int x = 330; x < 400 && !white; ++x)
        for (int y = 0; y < 20; ++y) white = white || PixelAt(wide, x, y) == RGB(255, 255, 255);
    EXPECT_TRUE(white);
}

TEST(TickTextTest, LabelsCentredOnEvenTicks) {
    // The span between the margins is divided evenly: (480 - 40 - 40) / 8 = 50, and 8 steps have 9
    // centres.
    EXPECT_EQ(TickCentres(480, 40, 40, 8), (std::vector<int>{40, 90, 140, 190, 240, 290, 340, 390, 440}));
    // Each centre is computed from the start and then cut to a whole pixel: 94 / 3 is 31.33, which
    // gives 34, 65 and 97. Adding a rounded step of 31 would drift and end at 96.
    EXPECT_EQ(TickCentres(100, 3, 3, 3), (std::vector<int>{3, 34, 65, 97}));
    // Margins that take the whole width leave no span, and the result is empty.
    EXPECT_TRUE(TickCentres(80, 40, 40, 8).empty());

    CWndTickText ticks;
    EXPECT_FALSE(ticks.SetTickCount(0));
    EXPECT_FALSE(ticks.SetTickCount(16));
    EXPECT_TRUE(ticks.SetTickCount(15));
    EXPECT_EQ(ticks.GetTickCount(), 15);
    QStringList many;
    for (int i = 0; i < 20; ++i) many << QString::number(i);
    ticks.SetLabels(many);
    // A count of 15 has 16 labels, 0 to 15. Indexes outside that range give an empty text, even
    // though 20 labels were handed in.
    EXPECT_EQ(ticks.GetLabel(15), "15");
    EXPECT_EQ(ticks.GetLabel(16), "");
    EXPECT_EQ(ticks.GetLabel(-1), "");
}

TEST_F(LampTest, TickLabelsAreDrawnCentredOnTheirTicks) {
    CWndTickText ticks;
    ticks.resize(480, 14);
    ticks.SetTickCount(8);
    // Eight steps need nine labels. A vertical bar is narrow, so its ink shows closely where the
    // label is centred.
    ticks.SetLabels({"|", "|", "|", "|", "|", "|", "|", "|", "|"});
    const QImage picture = uitest::Grab(ticks);
    // Every column with grey ink lies within a few pixels of a tick.
    int inked = 0;
    for (int x = 0; x < 480; ++x) {
        bool ink = false;
        for (int y = 0; y < 14; ++y) ink = ink || PixelAt(picture, x, y) != RGB(44, 44, 44);
        if (!ink) continue;
        ++inked;
        // Gives the signed distance to the nearest tick at 40, 90, 140 and so on: for x = 92, 77 %
        // 50 - 25 = 2, and for x = 38, 23 - 25 = -2. Left of x = 15 the remainder is negative and
        // the distance comes out large, as it should so far from the first tick.
        EXPECT_LE(std::abs((x - 40 + 25) % 50 - 25), 3) << x;
    }
    // Keeps an empty picture from passing, since the loop above checks nothing when no column has
    // ink.
    EXPECT_GE(inked, 9);
}

}  // namespace
