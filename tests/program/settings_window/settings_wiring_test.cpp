// The settings window and the colour dialog as the program connects them to
// the real main window, offscreen with the real engine: the top bar's button
// and the wall's cell menu open the window, a saved map-type change closes
// the main window without its question, and the colour dialog's changes
// reach the wall with the dialog's values.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSlider>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>

#include "dialogs/config_dlg.h"
#include "dialogs/dlg_settings.h"
#include "dialogs/dlg_video_param.h"
#include "program/settings_window_wiring.h"
#include "app/language.h"
#include "app/setting.h"
#include "app/oplog/sqlite_db.h"
#include "tests/fixtures/demo_recordings/demo_recordings.h"
#include "tests/support/scoped_message_box_answers.h"
#include "tests/support/test_home.h"
#include "tests/workspace/workspace_test_support.h"
#include "ui/skin/cx_button.h"
#include "workspace/window/dlg_top.h"
#include "workspace/wall/dlg_video.h"
#include "workspace/wall/wnd_video.h"
#include "workspace/window/lumbra_dlg.h"
#include "workspace/base/player_messages.h"
#include "workspace/base/workspace_views.h"

namespace {

// Channel 1 of the first demo slot, written once per process.
QString WiringDemoFile() {
    // The static's initializer runs on the first call alone, so later tests in the process reuse
    // the folder, and a failed write is reported in the test that called first.
    static const std::string folder = [] {
        const std::string root = testsupport::HomeRoot() + "/wiring_demo";
        std::string error;
        demo::DemoOptions options;
        options.slotSeconds = 10;
        EXPECT_TRUE(demo::WriteDemoRecordings(root, options, error)) << error;
        return root + "/2016-03-05/";
    }();
    return QString::fromStdString(folder) + "H20160305-100000P1N110.264";
}

// The cell's picture once it stays the same for a while (paused playback).
QImage SteadyCellPicture(CDlgVideo& wall, int cell) {
    // Two grabs at least 150 ms apart must be equal for the picture to count as steady. After 100
    // rounds without such a pair, about 15 seconds, the result is a null image, which the caller
    // has to check.
    QImage last;
    for (int round = 0; round < 100; ++round) {
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < 150) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QImage now = wall.GetCell(cell)->View()->grab().toImage();
        if (!last.isNull() && now == last) return now;
        last = std::move(now);
    }
    return {};
}

// Keeps the colour records that reach the wall.
class ColourRecordsSeen : public QObject {
public:
    // The filter sees each event before the wall does. Qt drops it when this object is destroyed,
    // so it may go before the wall.
    explicit ColourRecordsSeen(QObject* wall) { wall->installEventFilter(this); }
    std::vector<VideoParamRecord> records;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == AppMessage::EventType()) {
            auto* message = static_cast<AppMessage*>(event);
            // The record is copied because the payload belongs to the message, which is gone once
            // it has been delivered.
            if (message->Message() == WM_PLAYER_APPLY_VIDEOPARAM)
                if (const VideoParamRecord* record = message->Payload<VideoParamRecord>()) records.push_back(*record);
        }
        // False lets the event go on to the wall, so watching does not change what the wall does.
        return false;
    }
};

class SettingsWiringTest : public workspacetest::PlayerTest {
protected:
    void TearDown() override {
        // The window goes first, while the database and what the base class set up still exist.
        window_.reset();
        CSqliteDB::Release();
        PlayerTest::TearDown();
    }
    CLumbraDlg& Make() {
        window_ = std::make_unique<CLumbraDlg>(filePanel_, telemetry_);
        window_->resize(1200, 800);
        // The wiring is what these tests are about: the tests open the dialogs through the
        // window's own button and menu calls, never by building one themselves.
        ConnectSettingsWindow(*window_);
        window_->show();
        return *window_;
    }
    // Runs `act` on the modal window of type T once it shows; false when
    // none showed.
    template <typename T>
    static bool WhenShown(const std::function<void(T&)>& act, const std::function<void()>& open) {
        bool shown = false;
        // open() blocks in the dialog's own event loop, so the timer has to be set before it and
        // fires inside that loop. act must close the dialog, or open() does not return. A modal
        // window of another type leaves shown false.
        QTimer::singleShot(0, [&] {
            if (auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget())) {
                shown = true;
                act(*dialog);
            }
        });
        open();
        return shown;
    }

    // Both view objects are handed to the window by reference, so they are declared before it and
    // destroyed after it.
    FilePanelViews filePanel_;
    TelemetryViews telemetry_;
    std::unique_ptr<CLumbraDlg> window_;
};

TEST_F(SettingsWiringTest, TheTopBarAndTheCellMenuOpenTheSettingsWindow) {
    CLumbraDlg& window = Make();
    const auto cancel = [](CDlgSettings& settings) { settings.OnCancel(); };
    EXPECT_TRUE(WhenShown<CDlgSettings>(cancel, [&] { window.TopBar().Button(CDlgTop::kSettings)->click(); }));
    EXPECT_TRUE(WhenShown<CDlgSettings>(cancel, [&] { window.Wall().ShowSettings(); }));
    // The cells box lays out the wall at once.
    EXPECT_TRUE(WhenShown<CDlgSettings>(
        [](CDlgSettings& settings) {
            auto* cells = settings.SystemPage()->Ctrl<QComboBox>(1104);
            // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so the
            // signal is emitted by hand with the same index.
            cells->setCurrentIndex(2);
            emit cells->activated(2);
            settings.OnCancel();
        },
        [&] { window.TopBar().Button(CDlgTop::kSettings)->click(); }));
    // The dialog was cancelled, yet the third entry's 30 cells stay: this box takes effect when
    // chosen, not on OK.
    EXPECT_EQ(CSetting::GetInstance()->GetWndNum(), 30);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(SettingsWiringTest, ASavedMapTypeChangeClosesTheMainWindowWithoutAQuestion) {
    CLumbraDlg& window = Make();
    // One answer for one expected box. The count below would show a second question, such as the
    // main window asking whether to close.
    testsupport::ScopedMessageBoxAnswers answers({IDOK});  // 10606 alone
    EXPECT_TRUE(WhenShown<CDlgSettings>(
        [](CDlgSettings& settings) {
            auto* mapType = settings.SystemPage()->Ctrl<QComboBox>(1114);
            mapType->setCurrentIndex(1);
            settings.OnOK();
        },
        [&] { window.TopBar().Button(CDlgTop::kSettings)->click(); }));
    // The window may close only after the dialog's call has returned, so events are pumped until
    // it is hidden.
    EXPECT_TRUE(workspacetest::PumpUntil([&] { return !window.isVisible(); }));
    ASSERT_EQ(answers.Questions().size(), 1u);
    EXPECT_EQ(answers.Questions()[0].text, CLanguage::GetString(10606));
    EXPECT_TRUE(CSetting::GetInstance()->IsRestartPending());
}

TEST_F(SettingsWiringTest, ColourChangesReachTheWallWithTheDialogsValues) {
    CLumbraDlg& window = Make();
    ColourRecordsSeen seen(&window.Wall());
    EXPECT_TRUE(WhenShown<CDlgVideoParam>(
        [](CDlgVideoParam& colour) {
            // Channels 0 and 2 are ticked before the slider moves, so both records must carry
            // them.
            colour.ChannelBox(0)->setChecked(true);
            colour.ChannelBox(2)->setChecked(true);
            // Each key press moves the slider one step and sends a record of its own, so two
            // presses give two records.
            QTest::keyClick(colour.Slider(1), Qt::Key_Right);
            QTest::keyClick(colour.Slider(1), Qt::Key_Right);
            colour.OnOK();
        },
        [&] { window.Wall().ShowVideoParam(); }));
    // The records travel as posted events, so they are delivered here before they are counted.
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(seen.records.size(), 2u);
    for (int step = 0; step < 2; ++step) {
        EXPECT_EQ(seen.records[step].colour.hue, 0);
        // The slider starts at 0: the first record holds saturation 1, the second 2, while the hue
        // stays 0.
        EXPECT_EQ(seen.records[step].colour.saturation, step + 1);
        EXPECT_EQ(seen.records[step].channels[0], 1);
        EXPECT_EQ(seen.records[step].channels[2], 1);
    }

    // Cancel sends nothing more.
    EXPECT_TRUE(WhenShown<CDlgVideoParam>([](CDlgVideoParam& colour) { colour.OnCancel(); },
                                          [&] { window.Wall().ShowVideoParam(); }));
    QCoreApplication::sendPostedEvents();
    // Still the two records from before: neither opening the dialog again nor cancelling it posts
    // one.
    EXPECT_EQ(seen.records.size(), 2u);
}

TEST_F(SettingsWiringTest, ALiveColourChangeReachesThePlayingPicture) {
    CLumbraDlg& window = Make();
    window.SetStartPaths(WiringDemoFile(), {});
    window.OnInitDialog();
    ASSERT_TRUE(workspacetest::PumpUntil([&] { return window.Wall().IsOpen() && window.CurrentPage() == 1; }));
    CDlgVideo& wall = window.Wall();
    // Playback is paused at a fixed position, so that the later picture shows the same frame and a
    // difference can come only from the colours.
    wall.Player().Pause(1);
    wall.Player().SetPlayTime(2000);
    const QImage plain = SteadyCellPicture(wall, 0);
    ASSERT_FALSE(plain.isNull());

    EXPECT_TRUE(WhenShown<CDlgVideoParam>(
        [](CDlgVideoParam& colour) {
            // Channel 0 alone is ticked, the one whose cell is compared; the other boxes are
            // cleared whatever state they opened in.
            for (int i = 0; i < 8; ++i) colour.ChannelBox(i)->setChecked(i == 0);
            colour.Edit(2)->setText("200");  // brightness, applied live
            // Cancel comes after the edit has been applied, and the picture is still expected to
            // differ: leaving this way does not undo a live change.
            colour.OnCancel();
        },
        [&] { wall.ShowVideoParam(); }));
    // Seeking to the same position again has the paused frame drawn anew, now with the changed
    // brightness.
    wall.Player().SetPlayTime(2000);
    EXPECT_TRUE(workspacetest::PumpUntil([&] { return wall.GetCell(0)->View()->grab().toImage() != plain; }));
}

}  // namespace
