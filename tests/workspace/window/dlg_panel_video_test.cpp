// The video page offscreen: its placeholders, the picker filled from the
// thumbnail worker's notice on the GUI thread, the picker toggle with its
// setting and images, and full screen hiding and restoring the side windows.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <cmath>
#include <thread>

#include "app/setting.h"
#include "tests/ui/toolkit_test_support.h"
#include "tests/workspace/wall_fixture.h"
#include "tests/workspace/workspace_test_support.h"
#include "ui/skin/cx_button.h"
#include "ui/skin/wnd_frame.h"
#include "ui/pickers/wnd_picker_manager.h"
#include "workspace/wall/dlg_capture.h"
#include "workspace/window/dlg_panel_video.h"
#include "workspace/wall/dlg_video.h"
#include "workspace/base/player_messages.h"
#include "workspace/base/workspace_views.h"

namespace {

// Counts the map view's moves.
class MapMoveCounter : public TelemetryViews, public MapSeam {
public:
    // One object serves as both the views and their map, so a move the page asks of Map() ends up
    // in the counter here.
    MapSeam& Map() override { return *this; }
    void MoveWnd() override { ++moves; }
    int moves = 0;
};

// Mean absolute difference per colour channel: 0 for equal pictures, 255 at most. One pixel off by
// 30 in red alone, in a grab of 2 by 1, gives 30 / (3 * 2 * 1) = 5.
double PageImageDistance(const QImage& grab, const QString& file) {
    // The theme file is stretched to the grab's size so that one pair of coordinates addresses
    // both pictures.
    const QImage picture = QImage(file).scaled(grab.size()).convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < grab.height(); ++y)
        for (int x = 0; x < grab.width(); ++x) {
            const QRgb a = grab.pixel(x, y), b = picture.pixel(x, y);
            sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        }
    return sum / (3.0 * grab.width() * grab.height());
}

// The page is built on three recorders, for the host, the play requests and the map, and the tests
// read from those what the page asked of its surroundings.
class DlgPanelVideoTest : public workspacetest::WorkspaceTest {
protected:
    void SetUp() override {
        WorkspaceTest::SetUp();
        page_ = std::make_unique<CDlgPanelVideo>(nullptr, &host_, playRequests_.Target(), telemetry_);
        page_->resize(1000, 600);
        page_->show();
        // The tests check isVisible(), which is true for a child widget only while its ancestors
        // are shown too. A failure here keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page_.get()));
    }
    void TearDown() override {
        // The page goes before the base takes down the surroundings it was built in.
        page_.reset();
        WorkspaceTest::TearDown();
    }

    CWndPicker& Strip() { return page_->Picker()->Picker(); }

    // The grab is compared with both images and the nearer one wins, so rounding from the scaling
    // does not matter as it would with an exact match. A tie counts as the right image.
    bool ToggleShowsLeftImages() {
        const QString folder = CSetting::GetInstance()->GetThemeFolder() + "picker/";
        const QImage grab = page_->ToggleButton()->grab().toImage();
        return PageImageDistance(grab, folder + "btn_show_picker_left.jpg") <
               PageImageDistance(grab, folder + "btn_show_picker_right.jpg");
    }

    walltest::RecordingHost host_;
    uitest::MessageLog playRequests_{WM_PLAYER_PLAY_INDEX};
    MapMoveCounter telemetry_;
    // Declared last and so destroyed first, which keeps the recorders above alive for as long as
    // the page exists.
    std::unique_ptr<CDlgPanelVideo> page_;
};

TEST_F(DlgPanelVideoTest, ThePickerStartsWithThirtyPlaceholders) {
    // Fatal on a mismatch, because the loop reads items 0 to 29.
    ASSERT_EQ(Strip().GetCount(), 30);
    for (int i = 0; i < 30; ++i) {
        const PickerItem item = Strip().GetItem(i);
        // Captions count from one: item 0 reads "1" and item 29 reads "30".
        EXPECT_EQ(item.caption, QString::number(i + 1));
        EXPECT_TRUE(item.imagePath.endsWith("Theme/video_bk_small_ex.jpg")) << item.imagePath.toStdString();
        // Each placeholder carries index 0, not its position; the items a worker delivers carry
        // their own.
        EXPECT_EQ(item.index, 0);
        EXPECT_EQ(item.flags, 0);
    }
    if (qEnvironmentVariableIsSet("UI_GRAB_DIR"))
        page_->grab().save(qEnvironmentVariable("UI_GRAB_DIR") + "/video_page.png");
}

TEST_F(DlgPanelVideoTest, ItemsPostedByAWorkerAreAddedOnTheGuiThreadAndABareNoticeKeepsThem) {
    // Three items captioned "10:00:00", "10:01:00" and "10:02:00" with the indexes 0 to 2, so that
    // captions and indexes can both be traced through the message.
    PickerItems fill;
    for (int i = 0; i < 3; ++i)
        fill.push_back(PickerItem{"thumb" + QString::number(i) + ".jpg", QString("10:0%1:00").arg(i), i, 0});
    std::thread worker([&] {
        PostAppMessage(page_->Target(), WM_PLAYER_PICKER_READY, 0, 0, MakePayload<PickerItems>(fill));
    });
    // After the join the notice is certainly posted, so the unchanged count below means that it is
    // waiting in the queue, not that the worker has yet to run.
    worker.join();
    // Nothing changes until the GUI thread takes the notice.
    EXPECT_EQ(Strip().GetCount(), 30);
    QCoreApplication::processEvents();
    // The delivered items replace the placeholders; appending them would give 33.
    ASSERT_EQ(Strip().GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Strip().GetItem(i).caption, fill[size_t(i)].caption);
        EXPECT_EQ(Strip().GetItem(i).index, i);
    }
    // Without a payload the notice must not be taken for an empty list, which would bring the
    // count down to 0.
    PostAppMessage(page_->Target(), WM_PLAYER_PICKER_READY, 0, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(Strip().GetCount(), 3);
    page_->ClearPicker();
    EXPECT_EQ(Strip().GetCount(), 0);
    page_->FillPlaceholders();
    EXPECT_EQ(Strip().GetCount(), 30);
}

TEST_F(DlgPanelVideoTest, TheToggleWritesTheSettingSwapsItsImagesAndMovesOnlyTheMapsLeftEdge) {
    ASSERT_TRUE(page_->IsPickerShown());
    EXPECT_TRUE(ToggleShowsLeftImages());
    // Both rectangles are taken while the picker is shown; the positions expected after each click
    // are computed from them.
    const QRect mapBefore = page_->MapFrame()->geometry();
    const RECT pickerRect = page_->PickerRect();

    page_->ToggleButton()->click();
    EXPECT_FALSE(page_->IsPickerShown());
    EXPECT_EQ(CSetting::GetInstance()->GetShowPicker(), 0);
    EXPECT_FALSE(page_->Picker()->isVisible());
    EXPECT_FALSE(ToggleShowsLeftImages());
    const QRect mapAfter = page_->MapFrame()->geometry();
    // With the picker hidden the map widens into its place, up to 12 pixels from where the picker
    // began, while the other three edges stay.
    EXPECT_EQ(mapAfter.left(), pickerRect.left + 12);
    EXPECT_EQ(mapAfter.right(), mapBefore.right());
    EXPECT_EQ(mapAfter.top(), mapBefore.top());
    EXPECT_EQ(mapAfter.bottom(), mapBefore.bottom());
    EXPECT_EQ(telemetry_.moves, 1);

    page_->ToggleButton()->click();
    EXPECT_TRUE(page_->IsPickerShown());
    EXPECT_EQ(CSetting::GetInstance()->GetShowPicker(), 1);
    EXPECT_TRUE(page_->Picker()->isVisible());
    EXPECT_TRUE(ToggleShowsLeftImages());
    EXPECT_EQ(page_->MapFrame()->geometry().left(), pickerRect.right + 5);
    // Asking for the state already shown changes nothing.
    page_->TogglePicker(true);
    // One move for each of the two clicks and none for the repeated request.
    EXPECT_EQ(telemetry_.moves, 2);
}

TEST_F(DlgPanelVideoTest, FullScreenHidesTheSideWindowsAndRestoresThem) {
    // Taken with the picker shown, so it can be compared again only after the picker is brought
    // back near the end.
    const QRect wallBefore = page_->Wall().geometry();
    page_->TogglePicker(false);
    page_->SetFullScreen(true);
    EXPECT_TRUE(page_->IsFullScreen());
    EXPECT_TRUE(page_->Wall().IsFloating());
    EXPECT_EQ(page_->Wall().geometry(), page_->rect());
    // The casts give the braced list a single element type, without which the loop would not
    // compile.
    for (QWidget* side : {static_cast<QWidget*>(page_->MapFrame()), page_->CurvePanel(),
                          static_cast<QWidget*>(page_->ToggleButton()),
                          static_cast<QWidget*>(page_->Picker())})
        EXPECT_FALSE(side->isVisible());

    int escapes = 0;
    page_->SetEscapeHandler([&] { ++escapes; });
    // The handler above just counts, so the page itself leaves full screen here besides calling
    // it.
    page_->OnEscape();
    EXPECT_EQ(escapes, 1);
    EXPECT_FALSE(page_->IsFullScreen());
    EXPECT_FALSE(page_->Wall().IsFloating());
    EXPECT_TRUE(page_->MapFrame()->isVisible());
    EXPECT_TRUE(page_->CurvePanel()->isVisible());
    EXPECT_TRUE(page_->ToggleButton()->isVisible());
    // A picker the user hid stays hidden.
    EXPECT_FALSE(page_->Picker()->isVisible());
    page_->TogglePicker(true);
    EXPECT_EQ(page_->Wall().geometry(), wallBefore);
    // Outside full screen Escape leaves everything as it is.
    page_->OnEscape();
    EXPECT_EQ(escapes, 1);
    EXPECT_TRUE(page_->MapFrame()->isVisible());
}

TEST_F(DlgPanelVideoTest, ThePicturePopupStaysHiddenWithThePageAndItsKeysNeverCloseIt) {
    CDlgCapture* capture = page_->Capture();
    ASSERT_NE(capture, nullptr);
    EXPECT_FALSE(capture->isVisible());
    // Without a parent the popup is a window of its own, which Qt does not hide along with the
    // page; the page has to do that, both when it hides and when it shows.
    EXPECT_EQ(capture->parentWidget(), nullptr);
    EXPECT_EQ(capture->geometry(), QRect(0, 0, 80, 60));
    // The mask keeps the centre and drops the four corner pixels. In a popup of 80 by 60 the last
    // column is 79 and the last row 59.
    const QRegion mask = capture->mask();
    EXPECT_TRUE(mask.contains(QPoint(40, 30)));
    for (const QPoint corner : {QPoint(0, 0), QPoint(79, 0), QPoint(0, 59), QPoint(79, 59)})
        EXPECT_FALSE(mask.contains(corner)) << corner.x() << "," << corner.y();

    capture->show();
    page_->hide();
    EXPECT_FALSE(capture->isVisible());
    capture->show();
    page_->show();
    EXPECT_FALSE(capture->isVisible());

    capture->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(capture));
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_F1}) {
        // Checked after each key, so that a failure names the key that closed the popup.
        QTest::keyClick(capture, key);
        EXPECT_TRUE(capture->isVisible()) << key;
    }
    capture->hide();
}

}  // namespace
