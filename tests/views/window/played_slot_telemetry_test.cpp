// A demo slot played through the real main window with the real engine, the
// real map view and the curve panel: the curves take the slot's speed and
// sensor values at its seconds of the day, the map shows the vehicle at the
// last fix and its track, a seek clears the track and trims the curves, and
// the next slot brings the vehicle and its track back.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "app/setting.h"
#include "outside/marrowin/include/marrowin.h"
#include "tests/fixtures/demo_recordings/demo_recordings.h"
#include "tests/fixtures/demo_recordings/demo_track.h"
#include "tests/support/test_home.h"
#include "tests/workspace/workspace_test_support.h"
#include "texts/telemetry_texts.h"
#include "ui/skin/wnd_event.h"
#include "ui/skin/wnd_frame.h"
#include "views/curves/sensor_curve.h"
#include "views/curves/speed_curve.h"
#include "views/map_adapter.h"
#include "views/player_telemetry_views.h"
#include "workspace/window/dlg_panel_video.h"
#include "workspace/wall/dlg_ctrl_bar.h"
#include "workspace/wall/dlg_video.h"
#include "workspace/window/lumbra_dlg.h"

namespace {

using workspacetest::PumpUntil;

constexpr int kSlotSeconds = 10;
constexpr int kFirstSlotSecond = 10 * 3600;  // 10:00:00

// The folder of three ten-second slots, written once per process.
QString DemoFolder() {
    static const std::string folder = [] {
        const std::string root = testsupport::HomeRoot() + "/telemetry_demo";
        std::string error;
        demo::DemoOptions options;
        options.slotSeconds = kSlotSeconds;
        EXPECT_TRUE(demo::WriteDemoRecordings(root, options, error)) << error;
        return root + "/2016-03-05/";
    }();
    return QString::fromStdString(folder);
}

// The byte values one sensor axis of the demo takes over the first slot.
std::set<int> DemoSensorBytes(int axis) {
    std::set<int> bytes;
    for (int step = 0; step <= kSlotSeconds * 100; ++step) {
        const ZIDERO_SENSOR_INFO sensor = demo::DemoInfo(step / 100.0, false).sensor;
        const uint16_t values[3] = {sensor.sensorX, sensor.sensorY, sensor.sensorZ};
        bytes.insert(int(ScaleAccelToByte(int16_t(values[axis]), int16_t(sensor.sensorScale))));
    }
    return bytes;
}

// Metres from the demo loop's centre, along the ground.
double MetresFromLoopCentre(double longitude, double latitude) {
    constexpr double kMetresPerDegree = 111320.0;
    const double east =
        (longitude - demo::kLoopCentreLongitude) * kMetresPerDegree * std::cos(demo::kLoopCentreLatitude * M_PI / 180.0);
    const double north = (latitude - demo::kLoopCentreLatitude) * kMetresPerDegree;
    return std::hypot(east, north);
}

class PlayedSlotTelemetryTest : public workspacetest::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        MapInitialize();
        ASSERT_FALSE(DemoFolder().isEmpty());
        CSetting::GetInstance()->SetMapOptions(CSetting::GetInstance()->GetMapType(), 1, 0);
    }
    void TearDown() override {
        window_.reset();
        MapUnInitialize();
        PlayerTest::TearDown();
    }
    // Starts the main window on the demo folder, as the last folder, and
    // plays its first slot.
    CLumbraDlg& StartOnFirstSlot() {
        CSetting::GetInstance()->SetLastFolder(DemoFolder());
        window_ = std::make_unique<CLumbraDlg>(filePanel_, telemetry_);
        window_->resize(1200, 800);
        window_->show();
        window_->OnInitDialog();
        EXPECT_TRUE(PumpUntil([&] { return window_->AllFileEntries().size() == 3; }));
        window_->PlayFileByIndex(0);
        EXPECT_TRUE(PumpUntil([&] { return window_->Wall().IsOpen() && telemetry_.Map().MapHandle() != 0; }));
        return *window_;
    }
    CDlgCurve& Panel() { return *telemetry_.CurvePanel(); }
    std::vector<CurvePoint> SpeedPoints() { return Panel().Speed().Curve().Points(); }
    int LastSpeedSecond() {
        const std::vector<CurvePoint> points = SpeedPoints();
        return points.empty() ? -1 : points.back().second;
    }
    // Pixels of the track's colour in the map view's picture, centred on the
    // fix `seconds` into the demo at the largest zoom, where a few seconds of
    // driving reach past the selected vehicle's tip.
    int TrackPixels(int seconds = 0) {
        const ZIDERO_GPS_INFO first = demo::DemoInfo(seconds, false).gps;
        MAP_SetCenter(telemetry_.Map().MapHandle(), QString::number(first.longitude, 'f', 7).toStdWString().c_str(),
                      QString::number(first.latitude, 'f', 7).toStdWString().c_str(), 19, 0);
        QWidget* view = window_->VideoPage().MapFrame()->GetChildHwnd()->findChild<QWidget*>();
        const QImage image = view->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) count += QColor(image.pixel(x, y)) == QColor(0x1f, 0x5f, 0xd0);
        return count;
    }

    FilePanelViews filePanel_;
    PlayerTelemetryViews telemetry_;
    std::unique_ptr<CLumbraDlg> window_;
};

TEST_F(PlayedSlotTelemetryTest, PlayingTheFirstSlotFeedsTheCurvesAndPutsTheVehicleAndItsTrackOnTheMap) {
    CLumbraDlg& window = StartOnFirstSlot();
    // Fixes reach the map every two seconds: by the sixth second at least
    // two points make a track segment.
    ASSERT_TRUE(PumpUntil([&] { return LastSpeedSecond() >= kFirstSlotSecond + 6; }));
    window.Wall().PlayPause();

    // The speed curve: 30 km/h at the slot's seconds, from its first on.
    const std::vector<CurvePoint> points = SpeedPoints();
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(points.front().second, kFirstSlotSecond);
    for (const CurvePoint& point : points) {
        EXPECT_EQ(point.value, int(demo::kSpeedKmh));
        EXPECT_GE(point.second, kFirstSlotSecond);
        EXPECT_LT(point.second, kFirstSlotSecond + kSlotSeconds);
    }
    // The sensor curves: the demo's values as bytes, at the slot's seconds.
    const CWndSensor& sensor = Panel().Sensor();
    for (int axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE(axis);
        const std::set<int> expected = DemoSensorBytes(axis);
        ASSERT_GE(sensor.Series(axis).size(), 6u);
        for (const SensorSample& sample : sensor.Series(axis)) {
            EXPECT_EQ(expected.count(sample.value), 1u) << sample.value;
            const int second = SampleSecond(sensor.FileTime(), sample.timestamp);
            EXPECT_GE(second, kFirstSlotSecond);
            EXPECT_LT(second, kFirstSlotSecond + kSlotSeconds);
        }
    }

    // The map: the vehicle at the last fix, on the demo loop, and its track.
    EXPECT_EQ(telemetry_.Map().VehicleId(), 0);
    EXPECT_NE(telemetry_.Map().TrackId(), -1);
    const QString longitude = telemetry_.StatusPanel()->CellText(4);
    const QString latitude = telemetry_.StatusPanel()->CellText(5);
    EXPECT_NEAR(MetresFromLoopCentre(longitude.toDouble(), latitude.toDouble()), demo::kLoopRadiusMetres, 2.0);
    int type = 0;
    QString address, storedLongitude, storedLatitude;
    CSetting::GetInstance()->GetMapParams(type, address, storedLongitude, storedLatitude);
    EXPECT_EQ(storedLongitude, longitude);
    EXPECT_EQ(storedLatitude, latitude);
    EXPECT_GT(TrackPixels(), 0);
}

TEST_F(PlayedSlotTelemetryTest, ASeekClearsTheTrackAndTrimsTheCurvesAndTheNextSlotBringsTheVehicleBack) {
    CLumbraDlg& window = StartOnFirstSlot();
    ASSERT_TRUE(PumpUntil([&] { return LastSpeedSecond() >= kFirstSlotSecond + 5 && telemetry_.Map().TrackId() != -1; }));
    ASSERT_GT(TrackPixels(), 0);

    // A seek to second 2 while paused.
    window.Wall().PlayPause();
    window.Wall().OnSeekBar(true, 2000);
    EXPECT_EQ(telemetry_.Map().TrackId(), -1);
    EXPECT_EQ(TrackPixels(), 0);
    EXPECT_EQ(telemetry_.Map().VehicleId(), 0);
    for (const CurvePoint& point : SpeedPoints()) EXPECT_LE(point.second, kFirstSlotSecond + 2);
    for (int axis = 0; axis < 3; ++axis) EXPECT_TRUE(Panel().Sensor().Series(axis).empty());
    // The curves' cursor and its label stand at the new place.
    EXPECT_EQ(Panel().Speed().TimeScale().GetCurrent(), kFirstSlotSecond + 2);
    EXPECT_EQ(Panel().Speed().CursorText(), QStringLiteral("10:00:02"));
    EXPECT_EQ(Panel().Sensor().CursorText(), QStringLiteral("10:00:02"));

    // Playing on moves the vehicle, but the track waits for the next slot.
    window.Wall().PlayPause();
    ASSERT_TRUE(PumpUntil([&] { return LastSpeedSecond() >= kFirstSlotSecond + 6; }));
    EXPECT_EQ(telemetry_.Map().TrackId(), -1);
    EXPECT_EQ(telemetry_.Map().VehicleId(), 0);

    // The next slot takes the vehicle off, then its fixes put it back with
    // a new track, long enough by its eighth second to reach past the tip.
    window.Wall().PlayNext();
    ASSERT_EQ(window.Wall().GetCurrentIndex(), 1);
    ASSERT_TRUE(PumpUntil([&] {
        return LastSpeedSecond() >= kFirstSlotSecond + kSlotSeconds + 8 && telemetry_.Map().VehicleId() == 0 &&
               telemetry_.Map().TrackId() != -1;
    }));
    window.Wall().PlayPause();
    EXPECT_GT(TrackPixels(kSlotSeconds), 0);
    // The label shows the played time of this slot, as the bar does.
    EXPECT_EQ("2016-03-05 " + Panel().Speed().CursorText(), window.Wall().CtrlBar()->ClockText());
}

}  // namespace
