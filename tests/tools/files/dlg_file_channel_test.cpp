// The channel page: its lane window 401 over the page but for the bottom
// band, the lanes repainted when they are reported built, and a double
// click on them asking the wall to play that time.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPaintEvent>
#include <QTest>

#include "foundation/time_format.h"
#include "tests/tools/tools_test_support.h"
#include "tests/ui/recording_receiver.h"
#include "tools/files/dlg_file_channel.h"
#include "ui/layout/dlg_ctrl_id.h"
#include "views/wnd_channel_record.h"
#include "workspace/base/player_messages.h"

namespace {

class FileChannelPageTest : public toolstest::ToolsTest {};

// Counts the paint events of one widget.
class LanePaints : public QObject {
public:
    explicit LanePaints(QWidget& widget) { widget.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count;
        return false;
    }
    int count = 0;
};

// Delivers the posted messages and the paints they asked for.
void FlushPaints() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

TEST_F(FileChannelPageTest, TheLanesFillThePageRepaintWhenBuiltAndPlayOnTheWall) {
    uitest::RecordingReceiver wall{WM_PLAYER_CHANNELRECORD};
    CDlgFileChannel page(wall.Target());
    page.resize(800, 260);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    CWndChannelRecord& lanes = page.Lanes();
    EXPECT_EQ(GetDlgCtrlID(&lanes), CDlgFileChannel::kLaneWindowId);
    EXPECT_EQ(lanes.geometry(), QRect(0, 0, 800, 250));
    EXPECT_EQ(CWndChannelRecord::GetInstance(), &lanes);

    RecordFileEntry entry{};
    entry.group.start = SYSTEMTIME{2024, 5, 3, 1, 10, 0, 0, 0};
    entry.group.durationMs = 3600'000;
    entry.group.count = 1;
    const std::vector<RecordFileEntry> list{entry};
    lanes.SetFileList(PublishFoundSlots(list));
    lanes.BuildSpans();

    LanePaints paints(lanes);
    FlushPaints();
    paints.count = 0;
    ASSERT_TRUE(PostAppMessage(page.ChannelsTarget(), WM_PLAYER_CHANNELS_READY, 0, 0));
    FlushPaints();
    EXPECT_EQ(paints.count, 1);

    // A double click at 10:30 on the 24-hour plot: the first click places
    // the cursor, the second plays its second.
    const RECT plot = lanes.PlotRect();
    const QPoint at(plot.left + (plot.right - plot.left) * 37800 / 86400, (plot.top + plot.bottom) / 2);
    QTest::mouseClick(&lanes, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(&lanes, Qt::LeftButton, Qt::NoModifier, at);
    const int second = lanes.TimeScale().GetCurrent();
    EXPECT_NEAR(second, 37800, 200);
    const int64_t midnight = MakeLocalDayTime(2024, 5, 1);
    lanes.OnPlotDoubleClick(36090, nullptr);
    EXPECT_EQ(wall.Delivered(), (std::vector<uitest::RecordingReceiver::Seen>{
                                    {WM_PLAYER_CHANNELRECORD, CDlgFileChannel::kPlayAtTime, midnight + second},
                                    {WM_PLAYER_CHANNELRECORD, CDlgFileChannel::kPlayAtTime, midnight + 36090}}));
}

}  // namespace
