// The report end to end: a real wall with the engine on a manual clock plays
// a four-channel slot, the report command pauses it and, through the
// program's wiring, opens the report page with the paused pictures.
#include <QTimer>
#include <QtTest/QTest>

#include "tests/fixtures/playback_group/frame_number_reader.h"
#include "tests/workspace/wall_fixture.h"
#include "tools/report/dlg_get_picture.h"
#include "tools/report/run_report_page.h"
#include "ui/skin/wnd_img.h"
#include "views/map_adapter.h"
#include "workspace/wall/dlg_ctrl_bar.h"

namespace {

class ReportWallTest : public walltest::WallTest {
protected:
    void SetUp() override {
        WallTest::SetUp();
        MapInitialize();
        ListSlots({&walltest::Group(4, 100)});
        ASSERT_EQ(Wall().PlayFileByIndex(0, true), 1);
        Advance(3000);
    }
};

TEST_F(ReportWallTest, TheReportCommandShowsThePausedPicturesAndEscLeavesTheWallPaused) {
    ConnectReportPage(Wall().Tools(), &Wall());
    Wall().Player().SetPlayTime(1500);
    Settle();
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* page = dynamic_cast<CDlgGetPicture*>(QApplication::activeModalWidget());
        ASSERT_NE(page, nullptr);
        seen = true;
        ASSERT_EQ(page->m_pictures.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            const int stored = playbacktest::ReadFrameNumber(QImage(page->m_pictures[size_t(i)]));
            EXPECT_EQ(playbacktest::ReadFrameNumber(page->PictureWindow(i)->grab().toImage()), stored) << i;
            if (i == 0) EXPECT_GE(stored, 0);
        }
        // The slot's start plus the second played.
        EXPECT_EQ(page->m_frameTime.wSecond, 1);
        QTest::keyClick(page, Qt::Key_Escape);
    });
    Wall().OnCtrlBarCommand(CDlgCtrlBar::kReport);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(Wall().Player().IsPaused());
}

}  // namespace
