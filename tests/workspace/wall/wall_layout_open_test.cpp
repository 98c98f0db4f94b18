// The wall's layout on opens through the main window, whichever comes first:
// the open or the wall's first layout pass. Each round starts a fresh main
// window on a slot from its command line, in turn opened before the window
// is first shown and laid out and after, and then alternates with a slot of
// the other channel count; every open must show one cell with a picture per
// channel and hide the rest. Runs
// offscreen with the other workspace tests and again under Xvfb on the real
// X platform (label xvfb).
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QSet>

#include <memory>
#include <string>

#include "tests/fixtures/demo_recordings/demo_recordings.h"
#include "tests/support/test_home.h"
#include "tests/workspace/workspace_test_support.h"
#include "workspace/wall/arrange_window.h"
#include "workspace/wall/dlg_video.h"
#include "workspace/window/lumbra_dlg.h"
#include "workspace/wall/wnd_video.h"
#include "workspace/wall/wnd_view.h"
#include "workspace/base/workspace_views.h"

namespace {

using workspacetest::PumpUntil;

constexpr int kRounds = 10;  // two opens of the sixteen channels each

// The first channel of a one-slot day of `channels` channels written under
// its own folder of the test home, once per process.
QString SlotOf(int channels) {
    const std::string root = testsupport::HomeRoot() + "/wall_layout_" + std::to_string(channels);
    const std::string name = channels > 9 ? "H20160305-100000P1N0110.264" : "H20160305-100000P1N110.264";
    static QSet<int> written;
    if (!written.contains(channels)) {
        demo::DemoOptions options;
        options.channels = channels;
        options.slotCount = 1;
        options.slotSeconds = 4;
        options.alarmSlot = -1;
        std::string error;
        EXPECT_TRUE(demo::WriteDemoRecordings(root, options, error)) << error;
        written.insert(channels);
    }
    return QString::fromStdString(root + "/2016-03-05/" + name);
}

// A picture, not the flat background: the demo pictures carry text.
bool ShowsPicture(CWndVideo& cell) {
    const QImage image = cell.View()->grab().toImage();
    if (image.width() < 8 || image.height() < 8) return false;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            if (image.pixel(x, y) != first) return true;
    return false;
}

// Cells 0 .. channels-1 shown side by side in the grid of that count, each
// with a picture; the others hidden.
bool WallShows(CDlgVideo& wall, int channels) {
    if (!wall.IsOpen()) return false;
    QSet<QPair<int, int>> corners;
    for (int i = 0; i < 16; ++i) {
        CWndVideo& cell = *wall.GetCell(i);
        if (cell.isVisible() != (i < channels)) return false;
        if (i >= channels) continue;
        if (cell.width() <= 0 || cell.height() <= 0 || !ShowsPicture(cell)) return false;
        corners.insert({cell.x(), cell.y()});
    }
    return corners.size() == channels;
}

class WallLayoutOpenTest : public workspacetest::PlayerTest {
protected:
    // A fresh main window that opens `path` from its command line, as the
    // program starts it (the start steps, then the window shown); with
    // `openFirst` the open completes before the window is first shown.
    CLumbraDlg& StartOn(const QString& path, bool openFirst) {
        window_ = std::make_unique<CLumbraDlg>(filePanel_, telemetry_);
        window_->SetStartPaths(path, {});
        window_->OnInitDialog();
        if (openFirst) {
            EXPECT_TRUE(PumpUntil([&] { return window_->Wall().IsOpen(); }));
        }
        window_->show();
        return *window_;
    }
    void TearDown() override {
        window_.reset();
        PlayerTest::TearDown();
    }

    FilePanelViews filePanel_;
    TelemetryViews telemetry_;
    std::unique_ptr<CLumbraDlg> window_;
};

TEST_F(WallLayoutOpenTest, SixteenChannelsShowInSixteenCellsOnEveryOpenAlternatingWithFour) {
    const QString sixteen = SlotOf(16);
    const QString four = SlotOf(4);
    int sixteenOpens = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        CLumbraDlg& window = StartOn(sixteen, round % 2 == 0);
        ASSERT_TRUE(PumpUntil([&] { return WallShows(window.Wall(), 16); }));
        ++sixteenOpens;
        window.OpenByFileName(four);
        ASSERT_TRUE(PumpUntil([&] { return WallShows(window.Wall(), 4); }));
        window.OpenByFileName(sixteen);
        ASSERT_TRUE(PumpUntil([&] { return WallShows(window.Wall(), 16); }));
        ++sixteenOpens;
        // The stored layout is the one shown.
        EXPECT_EQ(CSetting::GetInstance()->GetWndNum(), 40);
    }
    EXPECT_EQ(sixteenOpens, 2 * kRounds);
}

// A one-channel slot from the command line fills the wall with its one cell.
TEST_F(WallLayoutOpenTest, AOneChannelSlotFromTheCommandLineShowsInOneCell) {
    CLumbraDlg& window = StartOn(SlotOf(1), true);
    ASSERT_TRUE(PumpUntil([&] { return WallShows(window.Wall(), 1); }));
    const QRect cell = window.Wall().GetCell(0)->geometry();
    const RECT wall = window.Wall().GetVideoRect();
    EXPECT_GT(cell.width(), (wall.right - wall.left) * 9 / 10);
    EXPECT_GT(cell.height(), (wall.bottom - wall.top) * 9 / 10);
}

}  // namespace
