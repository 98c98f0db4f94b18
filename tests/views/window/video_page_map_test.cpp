// The video page's map in the real main window: the real map view fills the
// map frame, timer 1 stops after one tick with the toolbar only for a
// language other than English, the type button restarts on a new type, and
// the view's words follow the language the program gives it.
#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QTimer>
#include <QToolTip>
#include <QtTest/QTest>

#include <fstream>
#include <memory>

#include "app/language.h"
#include "app/setting.h"
#include "platform/core/folders.h"
#include "tests/support/scoped_message_box_answers.h"
#include "tests/workspace/workspace_test_support.h"
#include "ui/popups/message_box.h"
#include "ui/skin/wnd_frame.h"
#include "views/map_adapter.h"
#include "views/player_telemetry_views.h"
#include "workspace/window/dlg_panel_video.h"
#include "workspace/window/lumbra_dlg.h"

namespace {

using workspacetest::PumpUntil;

class VideoPageMapTest : public workspacetest::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        MapInitialize();
    }
    void TearDown() override {
        window_.reset();
        MapUnInitialize();
        PlayerTest::TearDown();
    }
    // Reloads the settings with `ini` added to the user's Player.ini.
    void AddSettings(const std::string& ini) {
        std::ofstream(core::ConfigDir() + "Player.ini", std::ios::binary | std::ios::app) << ini;
        CSetting::Release();
        CSetting::GetInstance()->Load(QStringList{QString::fromStdString(core::ProgramFolder()) + "views_window_tests"});
    }
    CLumbraDlg& Start() {
        window_ = std::make_unique<CLumbraDlg>(filePanel_, telemetry_);
        window_->resize(1200, 800);
        window_->show();
        window_->OnInitDialog();
        return *window_;
    }
    QWidget* Host() const { return window_->VideoPage().MapFrame()->GetChildHwnd(); }
    QWidget* MapView() const { return Host()->findChild<QWidget*>(); }
    // Pixels of the toolbar's buttons in the view's top right corner.
    int ToolbarPixels() const {
        const QImage image = MapView()->grab().toImage();
        int count = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = image.width() - 200; x < image.width(); ++x)
                count += image.valid(x, y) && QColor(image.pixel(x, y)) == QColor(0xfa, 0xfa, 0xfa);
        return count;
    }
    // The centre of the toolbar's button `index` (0 zooms in; 3.. the types).
    QPoint Button(int index, int buttons) const {
        return {MapView()->width() - 6 - (buttons - index) * 26 + 12, 18};
    }

    FilePanelViews filePanel_;
    PlayerTelemetryViews telemetry_;
    std::unique_ptr<CLumbraDlg> window_;
};

TEST_F(VideoPageMapTest, TimerOneStopsAfterOneTickAndShowsNoToolbarInEnglish) {
    CLumbraDlg& window = Start();
    ASSERT_TRUE(window.IsMapTimerRunning());
    ASSERT_NE(MapView(), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !window.IsMapTimerRunning(); }));
    EXPECT_EQ(MapView()->size(), Host()->size());
    EXPECT_GT(Host()->width(), 100);
    EXPECT_EQ(ToolbarPixels(), 0);
}

TEST_F(VideoPageMapTest, AnotherLanguageShowsTheToolbarAndItsTypeButtonRestarts) {
    AddSettings("[LANGUAGE]\r\nLANG=4\r\nFILE4=turkey\r\n[MAP]\r\nTYPE=0\r\n");
    ASSERT_FALSE(CSetting::GetInstance()->IsEnglish());
    MapInitLanguage(MapLanguageName(4));
    CLumbraDlg& window = Start();
    ASSERT_TRUE(PumpUntil([&] { return !window.IsMapTimerRunning(); }));
    EXPECT_GT(ToolbarPixels(), 100);

    // The words are the view's own Turkish ones.
    const QPoint zoomIn = Button(0, 6);
    QHelpEvent help(QEvent::ToolTip, zoomIn, MapView()->mapToGlobal(zoomIn));
    QCoreApplication::sendEvent(MapView(), &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Yak\u0131nla\u015f"));

    // The button of the type in use changes nothing; type 1 restarts.
    QTest::mouseClick(MapView(), Qt::LeftButton, {}, Button(3, 6));
    QCoreApplication::processEvents();
    EXPECT_FALSE(CSetting::GetInstance()->IsRestartPending());
    testsupport::ScopedMessageBoxAnswers answers({IDOK});
    QTimer::singleShot(0, &window, [&] { QTest::mouseClick(MapView(), Qt::LeftButton, {}, Button(4, 6)); });
    window.RunModal();
    ASSERT_EQ(answers.Questions().size(), 1u);
    EXPECT_EQ(answers.Questions()[0].text, CLanguage::GetString(10606));
    EXPECT_EQ(CSetting::GetInstance()->GetMapType(), 1);
    EXPECT_TRUE(CSetting::GetInstance()->IsRestartPending());
}

}  // namespace

