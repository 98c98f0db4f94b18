// The main window's telemetry hub: the engine data callback's records, the
// GPS pace under the test clock, the status and GPS handlers' calls into the
// wall, the status panel and recording views, and a demo slot played end to
// end with the real engine; then the calendar's and the log page's requests.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/language.h"
#include "app/setting.h"
#include "platform/core/clock.h"
#include "media_source/ext_info.h"
#include "tests/fixtures/demo_recordings/demo_track.h"
#include "tests/support/scoped_message_box_answers.h"
#include "tests/support/test_home.h"
#include "tests/workspace/workspace_test_support.h"
#include "ui/skin/static_progress.h"
#include "ui/skin/wnd_event.h"
#include "ui/skin/wnd_static_io.h"
#include "workspace/wall/dlg_ctrl_bar.h"
#include "workspace/window/dlg_panel_video.h"
#include "workspace/wall/dlg_video.h"
#include "workspace/window/engine_data.h"
#include "workspace/window/lumbra_dlg.h"
#include "workspace/base/player_messages.h"
#include "workspace/base/workspace_views.h"

namespace {

using testsupport::ScopedMessageBoxAnswers;
using workspacetest::PumpUntil;

// Takes the engine data records as the main window would.
class RecordCollector : public QObject, public MessageReceiver {
public:
    // Each handler copies the record out of the message's payload, so a test can compare it after
    // delivery, and adds one letter to `order`. The three vectors alone could not show how records
    // of different kinds were interleaved.
    RecordCollector() : MessageReceiver(this) {
        OnMessage(WM_PLAYER_GPS, [this](AppMessage& m) {
            gps.push_back(*m.Payload<GpsRecord>());
            order.push_back('G');
            return LRESULT(0);
        });
        OnMessage(WM_PLAYER_SENSOR, [this](AppMessage& m) {
            sensors.push_back(*m.Payload<SensorRecord>());
            order.push_back('S');
            return LRESULT(0);
        });
        OnMessage(WM_PLAYER_STATUS, [this](AppMessage& m) {
            statuses.push_back(*m.Payload<StatusRecord>());
            order.push_back('X');
            return LRESULT(0);
        });
    }
    std::vector<GpsRecord> gps;
    std::vector<SensorRecord> sensors;
    std::vector<StatusRecord> statuses;
    std::string order;
};

// Builds a fix with `valid` set, since the window ignores an invalid one. The heading is passed as
// a raw integer: the tests use 27000 and expect sector 6 for it. The fixed `auxValue` of 9 turns
// up again as the number in the panel's cell 7.
ZIDERO_GPS_INFO TestFix(double longitude, double latitude, uint16_t heading) {
    ZIDERO_GPS_INFO gps{};
    gps.valid = 1;
    gps.longitude = longitude;
    gps.latitude = latitude;
    gps.heading = heading;
    gps.auxValue = 9;
    return gps;
}

// Builds a real extension block for several flag combinations, posts it and compares what arrives.
// The return value of `PostEngineData` is the number of records posted, so the length of the
// expected letter string serves as the expected count.
TEST(EngineDataTest, EachFlaggedBlockBecomesOneRecordWithTheFramesTimes) {
    ZIDERO_GPS_INFO gps = TestFix(113.5, 22.25, 9000);
    ZIDERO_SENSOR_INFO sensor{};
    sensor.sensorX = 0x1234;
    sensor.sensorScale = 1000;
    ZIDERO_EXTRA_INFO extra{};
    extra.statusBytes[0] = 7;
    extra.speed = -25;
    struct Case {
        bool withGps, withSensor, withExtra;
        const char* order;
    };
    // The letters come in the fixed order G, S, X whatever combination is flagged. {true, true,
    // true} therefore has to give "GSX" and a count of 3, while {false, true, true} gives "SX" and
    // 2.
    const Case cases[] = {{true, false, false, "G"},  {false, true, false, "S"}, {false, false, true, "X"},
                          {false, true, true, "SX"},  {true, false, true, "GX"}, {true, true, true, "GSX"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        ZIDERO_EXT_INFO info{};
        // A null pointer leaves that block out, and the returned size covers just the blocks
        // written. The size checks further down depend on this exact value.
        const uint32_t size = WriteExtInfo(info, c.withGps ? &gps : nullptr, c.withSensor ? &sensor : nullptr,
                                           c.withExtra ? &extra : nullptr);
        RecordCollector collector;
        const auto* bytes = reinterpret_cast<const uint8_t*>(&info);
        EXPECT_EQ(PostEngineData(collector.Target(), bytes, size, EngineTimePair{11, 22}, 777),
                  int(strlen(c.order)));
        // Posting only queues the records. The collector is empty until its posted events are
        // sent, so the comparisons below must come after this call.
        QCoreApplication::sendPostedEvents(&collector);
        EXPECT_EQ(collector.order, c.order);
        for (const GpsRecord& r : collector.gps) {
            // A byte comparison also covers the fields the test left at zero, so a block read from
            // a wrong offset would show up here.
            EXPECT_EQ(std::memcmp(&r.gps, &gps, sizeof gps), 0);
            EXPECT_EQ(r.tick, 777u);
        }
        for (const SensorRecord& r : collector.sensors) {
            EXPECT_EQ(std::memcmp(&r.sensor, &sensor, sizeof sensor), 0);
            EXPECT_EQ(r.pair.time1, 11);
            EXPECT_EQ(r.pair.time2, 22);
        }
        for (const StatusRecord& r : collector.statuses) {
            EXPECT_EQ(std::memcmp(&r.extra, &extra, sizeof extra), 0);
            EXPECT_EQ(r.pair.time1, 11);
            EXPECT_EQ(r.pair.time2, 22);
        }
        // One byte short of what the flags announce, or nothing at all: no record.
        RecordCollector shortCollector;
        // The size check is all or nothing: with "GSX" and one byte missing from the end, the two
        // earlier blocks still fit, yet the expected count is 0 and not 2.
        EXPECT_EQ(PostEngineData(shortCollector.Target(), bytes, size - 1, EngineTimePair{}, 0), 0);
        EXPECT_EQ(PostEngineData(shortCollector.Target(), bytes, 0, EngineTimePair{}, 0), 0);
        // Unknown flag bits change nothing.
        info.flags |= 0xFFF8;
        // OR-ing in 0xFFF8 leaves the three lowest bits as they were, so the same blocks at the
        // same size must still be accepted. These records are counted but never delivered; the
        // collector goes away with them still queued.
        EXPECT_EQ(PostEngineData(shortCollector.Target(), bytes, size, EngineTimePair{}, 0), int(strlen(c.order)));
        // A receiver that is gone takes nothing; the records are freed.
        EXPECT_EQ(PostEngineData(MessageTarget{}, bytes, size, EngineTimePair{}, 0), 0);
    }
    // The stated size of 100 must not lead to a read when the data pointer is null.
    EXPECT_EQ(PostEngineData(MessageTarget{}, nullptr, 100, EngineTimePair{}, 0), 0);
}

// Views that record what the main window hands them, with a status panel.
class RecordingTelemetry : public TelemetryViews {
public:
    struct Vehicle {
        QString name, longitude, latitude, speedText, secondName;
        int sector = 0;
        SYSTEMTIME time{};
        // Read from the clock when the window makes the call, not taken from the fix. The pacing
        // test measures the gaps between updates with it.
        DWORD tick = 0;
    };
    // A sample with its frame's time stamp in the halves the engine passed.
    struct Sample {
        int time1, time2, value;
    };

    MapSeam& Map() override { return map_; }
    SpeedCurveSeam& SpeedCurve() override { return speed_; }
    InputCurveSeam& InputCurve() override { return inputs_; }
    SensorCurveSeam& SensorCurve() override { return sensor_; }
    TemplateCurveSeam& TemplateCurve() override { return template_; }
    CalendarSeam& Calendar() override { return calendar_; }
    CWndEvent* StatusPanel() override { return &panel; }

    // Compares whole strings. Only the map recorder writes to `calls`; the curves keep their
    // samples and cursors in their own containers, so a count here is a count of map calls.
    int Count(const std::string& call) const { return int(std::count(calls.begin(), calls.end(), call)); }

    // A real panel, not a recorder: the window writes into it as usual and the tests read the
    // result back through its cells and lamps.
    CWndEvent panel;
    std::vector<int> speedUnits;
    std::vector<Sample> speedSamples, ioSamples, templateSamples, sensorSamples;
    std::vector<std::pair<int, int>> sensorRanges;
    std::vector<QString> centres;
    std::vector<Vehicle> vehicles;
    // The last play position each curve was shown, by curve.
    std::map<std::string, int> cursors;
    std::vector<std::string> calls;
    // SYSTEMTIME puts the day of the week between month and day, so {2016, 3, 0, 5, ...} is 5
    // March 2016 with the weekday left at 0. The calendar tests change this field between
    // requests.
    SYSTEMTIME selectedDate{2016, 3, 0, 5, 0, 0, 0, 0};

private:
    // Splits a 64-bit stamp back into the engine's two halves, low half first. A stamp of (6 <<
    // 32) | 5 gives time1 = 5 and time2 = 6, which is what the status test expects for
    // EngineTimePair{5, 6}.
    static Sample At(uint64_t stamp, int value) { return {int(uint32_t(stamp)), int(uint32_t(stamp >> 32)), value}; }

    // Like the other recorders below, it holds a reference to its owner and writes into the
    // owner's public containers. The owner therefore has to stay in place: recorders in a copy
    // would still write into the original.
    struct MapRecorder : MapSeam {
        explicit MapRecorder(RecordingTelemetry& views) : views(views) {}
        void SetCenter(const QString& longitude, const QString& latitude) override {
            views.centres.push_back(longitude + ',' + latitude);
            views.calls.push_back("SetCenter");
        }
        bool EnsureTrack() override {
            views.calls.push_back("EnsureTrack");
            return true;
        }
        void UpdateVehicle(int, const QString& name, const QString& longitude, const QString& latitude,
                           const QString& speedText, int sector, const ZIDERO_GPS_INFO&, const ZIDERO_EXTRA_INFO&,
                           const SYSTEMTIME& time, const QString& secondName) override {
            // `GetTickCount()` has to be called here, at the moment of the update; read later by
            // the test it would give one and the same tick for all entries.
            views.vehicles.push_back({name, longitude, latitude, speedText, secondName, sector, time, GetTickCount()});
            views.calls.push_back("UpdateVehicle");
        }
        void DeleteVehicle(int) override { views.calls.push_back("DeleteVehicle"); }
        void DeleteTrack() override { views.calls.push_back("DeleteTrack"); }
        RecordingTelemetry& views;
    } map_{*this};
    struct SpeedRecorder : SpeedCurveSeam {
        explicit SpeedRecorder(RecordingTelemetry& views) : views(views) {}
        void SetSpeedUnit(int unit) override { views.speedUnits.push_back(unit); }
        void AddSample(uint64_t stamp, int speed) override { views.speedSamples.push_back(At(stamp, speed)); }
        // Overwrites the curve's entry, so the map keeps just the latest position. A key that is
        // absent after a clear means the curve was not told since.
        void ShowPlayPosition(int second) override { views.cursors["speed"] = second; }
        RecordingTelemetry& views;
    } speed_{*this};
    struct InputRecorder : InputCurveSeam {
        explicit InputRecorder(RecordingTelemetry& views) : views(views) {}
        // The bit mask is kept as a plain number so that it fits the common `Sample`; the last
        // argument is dropped.
        void AddSample(uint64_t stamp, unsigned bits, int) override { views.ioSamples.push_back(At(stamp, int(bits))); }
        void ShowPlayPosition(int second) override { views.cursors["inputs"] = second; }
        RecordingTelemetry& views;
    } inputs_{*this};
    struct SensorRecorder : SensorCurveSeam {
        explicit SensorRecorder(RecordingTelemetry& views) : views(views) {}
        void AddSample(uint64_t stamp, const ZIDERO_SENSOR_INFO& sensor) override {
            // One axis is enough here, because the tests use these samples for their time stamps
            // and their count.
            views.sensorSamples.push_back(At(stamp, sensor.sensorX));
        }
        void SetTimeRange(int from, int to) override { views.sensorRanges.push_back({from, to}); }
        void ShowPlayPosition(int second) override { views.cursors["sensor"] = second; }
        RecordingTelemetry& views;
    } sensor_{*this};
    struct TemplateRecorder : TemplateCurveSeam {
        explicit TemplateRecorder(RecordingTelemetry& views) : views(views) {}
        void AddSample(uint64_t stamp, unsigned value) override {
            views.templateSamples.push_back(At(stamp, int(value)));
        }
        void ShowPlayPosition(int second) override { views.cursors["template"] = second; }
        RecordingTelemetry& views;
    } template_{*this};
    struct CalendarRecorder : CalendarSeam {
        explicit CalendarRecorder(RecordingTelemetry& views) : views(views) {}
        SYSTEMTIME GetSelectedDate() override { return views.selectedDate; }
        RecordingTelemetry& views;
    } calendar_{*this};
};

// Records the file list's marks and the open requests' search switches.
class MarkingFilePanel : public FilePanelViews, public FilePageSeam, public CriteriaSeam, public FileListSeam {
public:
    // One object plays the panel and all three of its seams, so every call ends up in the same set
    // of fields.
    FilePageSeam& FilePage() override { return *this; }
    CriteriaSeam& Criteria() override { return *this; }
    FileListSeam& FileList() override { return *this; }
    void OnFileOpened(int index) override { opened.push_back(index); }
    // Stands in for the dialog and returns at once. The checks are kept as the bare pointer, not
    // copied, so that a test can see whether the window handed over its own array. At least one
    // name must be passed, as the first is read without looking at `count`.
    void RunFindFileDialog(const SYSTEMTIME& start, const SYSTEMTIME& end, const QString* ioNames, int* ioChecks,
                           int count) override {
        findStart = start;
        findEnd = end;
        findFirstName = ioNames[0];
        findChecks = ioChecks;
        findCount = count;
    }
    SYSTEMTIME findStart{}, findEnd{};
    QString findFirstName;
    int* findChecks = nullptr;
    int findCount = 0;
    // The conditional picks the counter to raise. Opening a folder switches the search off, so
    // `disabled` tells the calendar test how many opens were started.
    void EnableSearch(bool on) override { ++(on ? enabled : disabled); }
    std::vector<int> opened;
    int enabled = 0;
    int disabled = 0;
};

class MainWindowTelemetryTest : public workspacetest::PlayerTest {
protected:
    // The window goes first, while the views it refers to still exist and before the clock it
    // reads is put back. The base class clears up last.
    void TearDown() override {
        window_.reset();
        core::TestClock::Reset();
        PlayerTest::TearDown();
    }
    // The new window is constructed before the assignment destroys an old one, so two would exist
    // for a moment. Tests that make a window in a loop reset `window_` at the end of each pass to
    // avoid that. The size is set while the window is hidden, so Qt delivers the resize event when
    // it is shown.
    CLumbraDlg& Make() {
        window_ = std::make_unique<CLumbraDlg>(filePanel_, telemetry_);
        window_->resize(1200, 800);
        return *window_;
    }
    // Sends the fix along the route the engine's records take and delivers it before returning.
    // The record's own tick is always 0 here, so any pacing seen in a test comes from the test
    // clock.
    void PostGps(const ZIDERO_GPS_INFO& gps) {
        PostAppMessage(window_->Target(), WM_PLAYER_GPS, 0, 0, MakePayload<GpsRecord>(GpsRecord{gps, 0}));
        QCoreApplication::sendPostedEvents(window_.get());
    }
    void PostStatus(const ZIDERO_EXTRA_INFO& extra, EngineTimePair pair) {
        PostAppMessage(window_->Target(), WM_PLAYER_STATUS, 0, 0, MakePayload<StatusRecord>(StatusRecord{extra, pair}));
        QCoreApplication::sendPostedEvents(window_.get());
    }

    MarkingFilePanel filePanel_;
    RecordingTelemetry telemetry_;
    // Declared after the two view objects because it holds references to them: members are
    // destroyed in reverse order, so the window goes before its views.
    std::unique_ptr<CLumbraDlg> window_;
};

// Posts 21 fixes at 0, 500, ... 10000 ms. Updates every 2000 ms would make six of them (0, 2000,
// ... 10000), every 2500 ms five (0, 2500, ... 10000), hence the bounds of 5 and 6.
TEST_F(MainWindowTelemetryTest, FixesArrivingEveryHalfSecondReachTheViewsEveryTwoSeconds) {
    // The gaps expected below rest on this default, so the test stops here if the setting differs.
    ASSERT_EQ(CSetting::GetInstance()->GetCarTimeout(), 2000);
    // The second start makes the 32-bit tick counter wrap during the run. It reaches its maximum
    // 4100 ms after the start, so the fix at 4500 ms has tick 399; a pace that compared ticks
    // directly would stall or rush there.
    for (DWORD start : {DWORD(100000), DWORD(0xFFFFFFFFu - 4100)}) {
        SCOPED_TRACE(start);
        Make();
        telemetry_.vehicles.clear();
        core::TestClock::SetTick(start);
        for (int i = 0; i <= 20; ++i) {
            PostGps(TestFix(10, 20, 0));
            core::TestClock::AdvanceTick(500);
        }
        ASSERT_GE(telemetry_.vehicles.size(), 5u);
        EXPECT_LE(telemetry_.vehicles.size(), 6u);
        for (size_t i = 1; i < telemetry_.vehicles.size(); ++i) {
            // Unsigned subtraction gives the true gap across the wrap as well, as long as the
            // difference is taken first and then compared.
            const DWORD gap = telemetry_.vehicles[i].tick - telemetry_.vehicles[i - 1].tick;
            EXPECT_GE(gap, 2000u);
            EXPECT_LE(gap, 2500u);
        }
        window_.reset();
    }
}

// Follows one status record into the window's last speed, the panel, the lamps and three curves.
// The cases vary speed and unit alone; the inputs and status bytes are the same each time.
TEST_F(MainWindowTelemetryTest, AStatusRecordSetsSpeedLampsAndTheCurvesSamples) {
    CLumbraDlg& window = Make();
    struct Case {
        int16_t speed;
        uint8_t unit;
        int lastSpeed, sample;
        const char* panelText;
    };
    // The last speed drops one decimal digit of the raw value and the sample drops two: 12345
    // gives 1234 and 123, and the panel shows 123.4. Division truncates toward zero, so -25 gives
    // a sample of 0. Unit 1 changes the label and not the number: 800 reads 8.0 mp/h.
    const Case cases[] = {{-25, 0, -2, 0, "0.-2 km/h"}, {12345, 0, 1234, 123, "123.4 km/h"}, {800, 1, 80, 8, "8.0 mp/h"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        ZIDERO_EXTRA_INFO extra{};
        extra.speed = c.speed;
        extra.speedUnit = c.unit;
        extra.inputBits = 0x25;
        extra.valueA = 4321;
        extra.statusBytes[0] = 1;
        extra.statusBytes[2] = 0x04;
        // Emptied for each case so that a size of exactly 1 below proves one sample per curve and
        // record.
        telemetry_.speedSamples.clear();
        telemetry_.ioSamples.clear();
        telemetry_.templateSamples.clear();
        PostStatus(extra, EngineTimePair{5, 6});
        EXPECT_EQ(window.LastSpeed(), c.lastSpeed);
        EXPECT_EQ(window.LastSpeedUnit(), c.unit);
        EXPECT_EQ(telemetry_.panel.CellText(6), QString::fromUtf8(c.panelText));
        ASSERT_EQ(telemetry_.speedSamples.size(), 1u);
        EXPECT_EQ(telemetry_.speedSamples[0].value, c.sample);
        EXPECT_EQ(telemetry_.speedSamples[0].time1, 5);
        EXPECT_EQ(telemetry_.speedSamples[0].time2, 6);
        ASSERT_EQ(telemetry_.ioSamples.size(), 1u);
        EXPECT_EQ(telemetry_.ioSamples[0].value, 0x25);
        ASSERT_EQ(telemetry_.templateSamples.size(), 1u);
        EXPECT_EQ(telemetry_.templateSamples[0].value, 4321);
    }
    // Checked once after the loop, since every case sent the same inputs and status bytes. Each
    // group has a lit and an unlit lamp, so lighting all of them or none would fail.
    CDlgCtrlBar& bar = *window.Wall().CtrlBar();
    EXPECT_TRUE(bar.Lamp(CDlgCtrlBar::kLampAlarm1)->GetState());
    EXPECT_FALSE(bar.Lamp(CDlgCtrlBar::kLampAlarm2)->GetState());
    EXPECT_TRUE(bar.Lamp(CDlgCtrlBar::kLampRight)->GetState());
    EXPECT_FALSE(bar.Lamp(CDlgCtrlBar::kLampBrake)->GetState());
    EXPECT_TRUE(telemetry_.panel.IsLampLit(8));
    EXPECT_FALSE(telemetry_.panel.IsLampLit(9));
}

// Sends three valid fixes with the track option on, then off. With it on, the first fix makes the
// track and the second reuses it; the vehicle is then cleared, so the third makes it again, which
// gives 2. With it off, no track is asked for.
TEST_F(MainWindowTelemetryTest, AFixUpdatesTheVehicleMakesTheTrackOnceAndCentresOnceAfterAResize) {
    struct Case {
        int track;
        int tracksMade;
    };
    for (const Case c : {Case{1, 2}, Case{0, 0}}) {
        SCOPED_TRACE(c.track);
        // Set before the window is made, so the option already holds whenever the window comes to
        // read it.
        CSetting::GetInstance()->SetMapOptions(0, c.track, 0);
        telemetry_.calls.clear();
        telemetry_.vehicles.clear();
        telemetry_.centres.clear();
        CLumbraDlg& window = Make();
        window.show();  // the resize sets the centring flag
        core::TestClock::SetTick(100000);
        // An invalid fix shows nothing.
        ZIDERO_GPS_INFO invalid = TestFix(1, 2, 0);
        invalid.valid = 0;
        PostGps(invalid);
        EXPECT_TRUE(telemetry_.calls.empty());
        for (int i = 0; i < 3; ++i) {
            // A full car timeout passes before each fix, so the pacing holds none back and all
            // three must reach the map.
            core::TestClock::AdvanceTick(2000);
            PostGps(TestFix(113.25 + i, 22.5, 27000));
            if (i == 1) window.ClearMapVehicle();
        }
        EXPECT_EQ(telemetry_.Count("EnsureTrack"), c.tracksMade);
        EXPECT_EQ(telemetry_.Count("UpdateVehicle"), 3);
        // Only the first fix, at 113.25, may centre the map. Centring on every fix would add
        // entries for 114.25 and 115.25.
        EXPECT_EQ(telemetry_.centres, std::vector<QString>{"113.2500000,22.5000000"});
        ASSERT_FALSE(telemetry_.vehicles.empty());
        const RecordingTelemetry::Vehicle& last = telemetry_.vehicles.back();
        EXPECT_EQ(last.longitude, QStringLiteral("115.2500000"));
        EXPECT_EQ(last.sector, 6);
        EXPECT_EQ(telemetry_.panel.CellText(4), QStringLiteral("115.2500000"));
        EXPECT_EQ(telemetry_.panel.CellText(7), QStringLiteral("9") + CLanguage::GetString(10662));
        int type = 0;
        QString address, longitude, latitude;
        // The last position shown is also stored in the settings, as text with the same seven
        // decimals. Type and address are fetched only because the call returns them together.
        CSetting::GetInstance()->GetMapParams(type, address, longitude, latitude);
        EXPECT_EQ(longitude, QStringLiteral("115.2500000"));
        EXPECT_EQ(latitude, QStringLiteral("22.5000000"));
        // Ends this window before the next pass builds its own.
        window_.reset();
    }
}

// Runs the real engine on a recorded slot, so nothing here is posted by the test itself. The start
// path has to be set before `OnInitDialog`, which opens it.
TEST_F(MainWindowTelemetryTest, APlayedDemoSlotFeedsTheViewsAndMarksItsEntry) {
    CLumbraDlg& window = Make();
    window.show();
    const QString first = QString::fromStdString(workspacetest::DefaultDemoDay()) + "H20160305-100000P1N110.264";
    window.SetStartPaths(first, {});
    window.OnInitDialog();
    // The engine's records reach the window through the event loop, so the test has to pump it.
    // Three sensor samples give at least two neighbouring pairs for the time checks below.
    ASSERT_TRUE(PumpUntil([&] {
        return window.Wall().IsOpen() && !telemetry_.vehicles.empty() && telemetry_.sensorSamples.size() >= 3;
    }));
    // The first position centred the map before any fix was handled.
    ASSERT_FALSE(telemetry_.calls.empty());
    EXPECT_EQ(telemetry_.calls.front(), "SetCenter");
    // The entry was marked and the file list told.
    EXPECT_EQ(filePanel_.opened, std::vector<int>{0});
    ASSERT_EQ(window.AllFileEntries().size(), 1u);
    EXPECT_EQ(window.AllFileEntries()[0].state, 1);
    ZIDERO_FILE_INFO info{};
    window.Wall().GetFileInfo(&info);
    // The range is in seconds of the day: the slot's name says 10:00:00, which is 10 * 3600 =
    // 36000. The end adds the duration in whole seconds. The exact vector also proves that the
    // range was set once.
    EXPECT_EQ(telemetry_.sensorRanges, (std::vector<std::pair<int, int>>{{36000, 36000 + int(info.durationMs / 1000)}}));
    // Sensor and status blocks of one frame carry the same time; time runs on.
    ASSERT_GE(telemetry_.speedSamples.size(), telemetry_.sensorSamples.size() - 1);
    // Leaves out the last sample. It has no successor to compare with, and its status record may
    // not have arrived yet, because a frame's sensor record is posted before its status record.
    for (size_t i = 0; i + 1 < telemetry_.sensorSamples.size(); ++i) {
        EXPECT_EQ(telemetry_.sensorSamples[i].time1, telemetry_.speedSamples[i].time1);
        // Joins the halves again, the reverse of `At`. The low half goes through `uint32_t` first,
        // since a negative int would otherwise fill the high half with ones.
        const int64_t at = int64_t(uint32_t(telemetry_.sensorSamples[i].time1)) |
                           int64_t(telemetry_.sensorSamples[i].time2) << 32;
        const int64_t next = int64_t(uint32_t(telemetry_.sensorSamples[i + 1].time1)) |
                             int64_t(telemetry_.sensorSamples[i + 1].time2) << 32;
        EXPECT_GT(next, at);
    }
    const RecordingTelemetry::Vehicle& fix = telemetry_.vehicles.back();
    EXPECT_EQ(fix.time.wYear, 2016);
    EXPECT_EQ(fix.time.wHour, 10);
    EXPECT_EQ(fix.time.wMinute, 0);
    EXPECT_FALSE(fix.longitude.isEmpty());
    EXPECT_EQ(telemetry_.panel.CellText(4), fix.longitude);
    EXPECT_TRUE(fix.speedText.endsWith(" km/h"));
    // Stopping clears the vehicle and the track.
    telemetry_.calls.clear();
    // The calls were cleared just before, so the counts belong to the stop alone. No events are
    // pumped in between: the map has to be cleared by the time `StopPlay` returns.
    window.Wall().StopPlay();
    EXPECT_EQ(telemetry_.Count("DeleteVehicle"), 1);
    EXPECT_EQ(telemetry_.Count("DeleteTrack"), 1);
}

// Metres between a shown position and the demo vehicle `seconds` into the
// first slot.
double MetresFromDemoFix(const QString& longitude, const QString& latitude, double seconds) {
    // Length of one degree of latitude. A degree of longitude is shorter by the cosine of the
    // latitude, so the eastward part is scaled by it; the loop centre's latitude serves for the
    // whole loop.
    constexpr double kMetresPerDegree = 111320.0;
    const ZIDERO_GPS_INFO demoFix = demo::DemoInfo(seconds, false).gps;
    const double east = (longitude.toDouble() - demoFix.longitude) * kMetresPerDegree *
                        std::cos(demo::kLoopCentreLatitude * M_PI / 180.0);
    const double north = (latitude.toDouble() - demoFix.latitude) * kMetresPerDegree;
    return std::hypot(east, north);
}

// Each mode starts where the one before left the player, so their order matters: the step needs
// the pause made by the seek, and the doubled speed needs the forward play before it.
TEST_F(MainWindowTelemetryTest, TheMapItsTipThePositionTextsAndTheCurveCursorsFollowThePositionInEveryMode) {
    CLumbraDlg& window = Make();
    window.show();
    window.SetStartPaths(QString::fromStdString(workspacetest::DefaultDemoDay()) + "H20160305-100000P1N110.264", {});
    window.OnInitDialog();
    ASSERT_TRUE(PumpUntil([&] { return window.Wall().IsOpen() && !telemetry_.vehicles.empty(); }));
    CDlgVideo& wall = window.Wall();
    CStaticProgress* bar = wall.CtrlBar()->SeekBar();
    // Turns km/h into metres per second, so that a tolerance in seconds can be written as a
    // distance.
    const double metresPerSecond = demo::kSpeedKmh / 3.6;

    struct Mode {
        // Not just a label for the trace: names that begin with "paused" also get the check at the
        // end that the player is still paused.
        const char* name;
        std::function<void()> act;
        // The position the mode has to reach, from where it began (ms).
        std::function<bool(int from)> reached;
        // Playing forward at this speed factor, the fixes come from the
        // frames, at most one each two seconds, and the bar moves once a
        // second; 0: the fix at the position is shown at once.
        int pacedFactor;
    };
    const Mode modes[] = {
        {"play", [] {}, [&](int from) { return bar->GetPos() >= from + 1000; }, 1},
        {"paused seek",
         [&] {
             // The slot is playing at this point, so this call pauses it, and the seek and the
             // step that follow run on a paused player.
             wall.PlayPause();
             // The slots start a minute apart, so two thirds along the bar is near 40 s. The check
             // for more than 30 s leaves room for rounding to pixels and frames.
             const QPoint twoThirds(bar->width() * 2 / 3, bar->height() / 2);
             // Press, move by one pixel and release make a short drag, so the bar's handling of
             // all three mouse events is exercised.
             QTest::mousePress(bar, Qt::LeftButton, {}, twoThirds);
             QTest::mouseMove(bar, twoThirds + QPoint(1, 0));
             QTest::mouseRelease(bar, Qt::LeftButton, {}, twoThirds + QPoint(1, 0));
         },
         [&](int) { return wall.GetPlayTime() > 30000; }, 0},
        {"paused step", [&] { wall.StepForward(); }, [&](int from) { return bar->GetPos() == from + 1000; }, 0},
        {"reverse play", [&] { wall.PlayBackward(); }, [&](int from) { return bar->GetPos() <= from - 1000; }, 0},
        {"play after reverse", [&] { wall.PlayPause(); }, [&](int from) { return bar->GetPos() >= from + 1000; }, 1},
        {"twice as fast", [&] { wall.OnCtrlBarCommand(CDlgCtrlBar::kFast); },
         [&](int from) { return bar->GetPos() >= from + 2000; }, 2},
    };
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.name);
        // Has to be read before `act`, because the relative targets, such as one second further or
        // one second back, are measured from here.
        const int from = bar->GetPos();
        // With the old entries gone, the wait below needs a fix shown in this mode, and the cursor
        // check needs every curve to be told again.
        telemetry_.vehicles.clear();
        telemetry_.cursors.clear();
        mode.act();
        ASSERT_TRUE(PumpUntil([&] { return mode.reached(from) && !telemetry_.vehicles.empty(); }));
        // Read once, right after the wait. No events are pumped from here on, so all the
        // comparisons below refer to the same moment.
        const int positionMs = bar->GetPos();
        const int second = positionMs / 1000;
        // Pads to two digits, so second 7 becomes "10:00:07". The minute is fixed, so every mode
        // has to end within the slot's first minute.
        const QString clock = QStringLiteral("10:00:%1").arg(second, 2, 10, QChar('0'));
        EXPECT_EQ(wall.CtrlBar()->ClockText(), "2016-03-05 " + clock);
        // Every curve's cursor stands at the position.
        EXPECT_EQ(telemetry_.cursors, (std::map<std::string, int>{{"inputs", 36000 + second},
                                                                 {"sensor", 36000 + second},
                                                                 {"speed", 36000 + second},
                                                                 {"template", 36000 + second}}));
        // The map's vehicle and its tip, the status panel and the cells show
        // one fix: the first recorded from the position on (the demo records
        // one each whole second), or a paced one near it.
        const RecordingTelemetry::Vehicle& tip = telemetry_.vehicles.back();
        // Seconds since the slot's start: a tip at 10:00:41 gives 36041 - 36000 = 41, directly
        // comparable with the bar's second.
        const int tipSecond = tip.time.wHour * 3600 + tip.time.wMinute * 60 + tip.time.wSecond - 36000;
        const QString tipClock = QString::asprintf("%02d:%02d:%02d", tip.time.wHour, tip.time.wMinute, tip.time.wSecond);
        if (mode.pacedFactor != 0) {
            // A fix handled after the last tick is up to a tick ahead of the bar.
            EXPECT_LE(tipSecond, second + mode.pacedFactor);
            // A paced fix can be two real seconds old, which is twice as much footage at double
            // speed; the third second is slack. At factor 2 and second 44, tips from 38 to 46 are
            // accepted.
            EXPECT_GE(tipSecond, second - 3 * mode.pacedFactor);
            // The same tolerance as a distance, with one second more for the part of a second the
            // bar's position holds: 4 s of travel at normal speed and 7 s at double speed.
            EXPECT_LT(MetresFromDemoFix(tip.longitude, tip.latitude, positionMs / 1000.0),
                      (3 * mode.pacedFactor + 1) * metresPerSecond);
            // Both the bar's tick and a handled fix can have written this cell last, so either
            // time is accepted.
            const QString panelTime = telemetry_.panel.CellText(1);
            EXPECT_TRUE(panelTime == clock || panelTime == tipClock) << panelTime.toStdString();
        } else {
            EXPECT_EQ(tipSecond, second);
            // The time shown is the position's own second, but the coordinates are those of the
            // next whole second. At 40250 ms the tip reads second 40 while the place is the one at
            // 41 s. Half a metre covers the rounding of the texts.
            EXPECT_LT(MetresFromDemoFix(tip.longitude, tip.latitude, std::ceil(positionMs / 1000.0)), 0.5);
            EXPECT_EQ(telemetry_.panel.CellText(1), clock);
        }
        EXPECT_EQ(telemetry_.panel.CellText(4), tip.longitude);
        EXPECT_EQ(telemetry_.panel.CellText(5), tip.latitude);
        EXPECT_EQ(wall.LongitudeText(), tip.longitude);
        EXPECT_EQ(wall.LatitudeText(), tip.latitude);
        // Showing the place plays nothing.
        if (QString::fromLatin1(mode.name).startsWith("paused")) EXPECT_TRUE(wall.Player().IsPaused());
    }
}

// Opens the root folder once, then uses the count of disabled searches to tell which calendar
// requests start another open, and finally jumps to a moment given by the log page.
TEST_F(MainWindowTelemetryTest, TheCalendarOpensAKnownDayAndTheLogPagePlaysItsMoment) {
    CLumbraDlg& window = Make();
    window.show();
    // Cuts the day folder and its slash off the path, leaving the root that holds the days.
    const QString root = QString::fromStdString(workspacetest::DefaultDemoDay()).chopped(int(strlen("2016-03-05/")));
    window.StartOpenFolder(root, 1);
    ASSERT_TRUE(PumpUntil([&] { return window.ShownFiles().size() == 3 && !window.IsLoadingVisible(); }));
    // The first open has already raised this counter, so later requests are measured against its
    // value here and not against zero.
    const int opens = filePanel_.disabled;

    // An unknown day does nothing; the known one opens again, keeping its days.
    telemetry_.selectedDate = SYSTEMTIME{2016, 3, 0, 6, 0, 0, 0, 0};
    // Sent, not posted, so the handler has finished when the counter is checked on the next line.
    SendAppMessage(window, WM_PLAYER_CALENDAR, kCalendarDay, 0);
    EXPECT_EQ(filePanel_.disabled, opens);
    telemetry_.selectedDate = SYSTEMTIME{2016, 3, 0, 5, 0, 0, 0, 0};
    // Now the day is known but the request code is a different one, so again no open may start.
    // Only the right code together with a known day counts.
    SendAppMessage(window, WM_PLAYER_CALENDAR, kCalendarDay + 1, 0);
    EXPECT_EQ(filePanel_.disabled, opens);
    SendAppMessage(window, WM_PLAYER_CALENDAR, kCalendarDay, 0);
    EXPECT_EQ(filePanel_.disabled, opens + 1);
    ASSERT_TRUE(PumpUntil([&] { return window.ShownFiles().size() == 3 && !window.IsLoadingVisible(); }));
    EXPECT_EQ(window.CurrentLists().days.size(), 1u);

    // The log page's moment plays from its slot; sent from a worker, nothing runs.
    const SYSTEMTIME moment{2016, 3, 0, 5, 10, 1, 30, 0};
    // Starts at -1, so that the 0 checked below must have come from the call itself.
    LRESULT fromWorker = -1;
    // The message carries just the address of `moment`, which outlives the thread because of the
    // join. Joining also makes it certain that the result has been written before it is read.
    std::thread([&] { fromWorker = SendAppMessage(window, WM_PLAYER_LOG_PLAY, WPARAM(&moment), 0); }).join();
    EXPECT_EQ(fromWorker, 0);
    EXPECT_FALSE(window.Wall().IsOpen());
    EXPECT_EQ(SendAppMessage(window, WM_PLAYER_LOG_PLAY, WPARAM(&moment), 0), 1);
    ASSERT_TRUE(PumpUntil([&] { return window.CurrentPage() == 1; }));
    EXPECT_TRUE(window.Wall().IsOpen());
    // The moment 10:01:30 lies in the slot that starts at 10:01:00, which is index 1, and 30 s
    // into it. The play time check allows the seek to land up to a second early.
    EXPECT_EQ(window.Wall().GetCurrentIndex(), 1);
    EXPECT_GE(window.Wall().GetPlayTime(), 29000);
}

TEST_F(MainWindowTelemetryTest, FindFileOffersTodayAndTheInputFilters) {
    CLumbraDlg& window = Make();
    SYSTEMTIME now{};
    GetLocalTime(&now);
    SendAppMessage(window, WM_COMMAND, kFindFileCommand, 0);
    EXPECT_EQ(filePanel_.findCount, CLumbraDlg::kIoSignalCount);
    // Compares addresses: the dialog is given the window's own array, so what is ticked there
    // changes the window's filters without being copied back.
    EXPECT_EQ(filePanel_.findChecks, window.IoChecks().data());
    EXPECT_EQ(filePanel_.findFirstName, window.IoNames()[0]);
    const SYSTEMTIME& start = filePanel_.findStart;
    const SYSTEMTIME& end = filePanel_.findEnd;
    EXPECT_EQ(start.wDay, now.wDay);
    EXPECT_EQ(end.wDay, now.wDay);
    // The offered range runs from one second past midnight to the last second of the same day.
    EXPECT_EQ(std::vector<int>({start.wHour, start.wMinute, start.wSecond}), std::vector<int>({0, 0, 1}));
    EXPECT_EQ(std::vector<int>({end.wHour, end.wMinute, end.wSecond}), std::vector<int>({23, 59, 59}));
}

TEST_F(MainWindowTelemetryTest, ADriveOpenHandsItsSlotsToTheWallAndThePicker) {
    CLumbraDlg& window = Make();
    window.show();
    const QString drive = QString::fromStdString(workspacetest::DefaultDemoDay()).chopped(int(strlen("2016-03-05/")));
    // The path travels as the address of a QString, which has to stay alive until the call
    // returns.
    EXPECT_EQ(SendAppMessage(window, WM_PLAYER_USB_OPEN, WPARAM(&drive), 0), 1);
    ASSERT_TRUE(PumpUntil([&] { return window.ShownFiles().size() == 3 && !window.IsLoadingVisible(); }));
    EXPECT_EQ(window.Wall().GetFileList()->size(), 3u);
    // Index 2 is the third slot, the one named 100200. The wall is checked straight after this
    // without pumping, so the open has to be complete when the message returns.
    SendAppMessage(window, WM_PLAYER_FILELIST, kFileListPlay, 2);
    ASSERT_TRUE(window.Wall().IsOpen());
    EXPECT_EQ(QString::fromStdWString(window.Wall().GetCurrentFileName()),
              QString::fromStdString(workspacetest::DefaultDemoDay()) + "H20160305-100200P1N110.264");
    // A request without a path is answered with 1 as well, so the null address must not be read as
    // a string.
    EXPECT_EQ(SendAppMessage(window, WM_PLAYER_USB_OPEN, 0, 0), 1);
}

// Starts playing entry 1 first, because reading the names opens recordings of its own and must not
// disturb the wall meanwhile.
TEST_F(MainWindowTelemetryTest, InputNamesComeFromTheFirstRecordingThatOpens) {
    // The open parameters are the last open's; the wall plays meanwhile.
    CLumbraDlg& window = Make();
    window.show();
    window.StartOpenFolder(QString::fromStdString(workspacetest::DefaultDemoDay()), 1);
    ASSERT_TRUE(PumpUntil([&] { return window.ShownFiles().size() == 3 && !window.IsLoadingVisible(); }));
    SendAppMessage(window, WM_PLAYER_FILELIST, kFileListPlay, 1);
    ASSERT_TRUE(window.Wall().IsOpen());
    {
        ScopedMessageBoxAnswers noBoxes;
        ZIDERO_IO_NAME names{};
        // Returns 1 when the names were read and 0 when no recording could be opened.
        EXPECT_EQ(window.ReadIONamesFromFolder(QString::fromStdString(workspacetest::DefaultDemoDay()), names), 1);
        EXPECT_STREQ(names.names[0], "DOOR");
        EXPECT_STREQ(names.names[7], "IN8");
        EXPECT_TRUE(noBoxes.Questions().empty());
    }
    // If the read had stopped or switched the wall, the play time would not gain another second on
    // the same index. This is why the wait comes before the index check.
    const int playedBefore = window.Wall().GetPlayTime();
    ASSERT_TRUE(PumpUntil([&] { return window.Wall().GetPlayTime() >= playedBefore + 1000; }));
    EXPECT_EQ(window.Wall().GetCurrentIndex(), 1);
    // Six unreadable recordings: five tried, five boxes.
    const std::string broken = testsupport::HomeRoot() + "/broken_drive/";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(broken)));
    // The names run from H20160305-100000 to H20160305-100005, so all six files look like
    // recordings and only opening them shows that they are not.
    for (int i = 0; i < 6; ++i) {
        QFile file(QString::fromStdString(broken) + QStringLiteral("H20160305-10000%1P1N110.264").arg(i));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a recording at all");
    }
    {
        // One answer is queued for each box expected. The count below then shows that the search
        // gives up after five files and leaves the sixth alone.
        ScopedMessageBoxAnswers answers(std::vector<int>(5, IDOK));
        ZIDERO_IO_NAME names{};
        // The trailing slash is cut off here while the other calls keep it, so the folder is
        // accepted in both forms.
        EXPECT_EQ(window.ReadIONamesFromFolder(QString::fromStdString(broken).chopped(1), names), 0);
        ASSERT_EQ(answers.Questions().size(), 5u);
        EXPECT_EQ(answers.Questions()[0].text, CLanguage::GetString(11081));
    }
    // Nothing named like a recording: no box.
    const std::string empty = testsupport::HomeRoot() + "/no_records/";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(empty)));
    ScopedMessageBoxAnswers noBoxes;
    ZIDERO_IO_NAME names{};
    // An empty folder gives the same 0 as the unreadable files do, and just the missing boxes tell
    // the two cases apart.
    EXPECT_EQ(window.ReadIONamesFromFolder(QString::fromStdString(empty), names), 0);
    EXPECT_TRUE(noBoxes.Questions().empty());
}

}  // namespace
