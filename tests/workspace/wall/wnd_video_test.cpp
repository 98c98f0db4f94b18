// The video cells offscreen: the surface fitted to the picture after the
// display-ratio setting, the frame and border, clicks and drags becoming the
// owner's requests, the drag rectangle drawn into pictures from another
// thread, and the context menu.
#include <gtest/gtest.h>

#include <QMenu>
#include <QPainter>
#include <QtTest/QTest>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/setting.h"
#include "platform/core/folders.h"
#include "tests/support/test_home.h"
#include "tests/workspace/workspace_test_support.h"
#include "workspace/wall/video_cell_owner.h"
#include "workspace/wall/wnd_video.h"

namespace {

using workspacetest::PixelAt;

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Left, top, right, bottom: the order in which the expected zoom entries spell a rectangle, as in
// "100,120,180,180".
std::string RectText(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Writes down every call, in order.
class RecordingCellOwner : public VideoCellOwner {
public:
    // Tests compare the whole list, so an extra or misplaced request fails them just as a wrong
    // one does. They clear it between steps.
    std::vector<std::string> calls;
    // These four are the answers to the Is... queries below, set by a test before it builds a
    // menu. The mirrored answer is the same whichever channel is asked about.
    bool open = false;
    bool mirrored = false;
    bool allMirrored = false;
    bool floating = false;

    void SelectCell(int index) override { calls.push_back("select " + std::to_string(index)); }
    void ToggleSingleCell(int index) override { calls.push_back("single " + std::to_string(index)); }
    // The rectangle arrives already scaled, so the entry holds picture coordinates and not view
    // coordinates.
    void ToggleZoom(int channel, const RECT& rect) override {
        calls.push_back("zoom " + std::to_string(channel) + " " + RectText(rect));
    }
    void RelayoutCells() override { calls.push_back("relayout"); }
    void ToggleMirror(int channel) override { calls.push_back("mirror " + std::to_string(channel)); }
    void ToggleMirrorAll() override { calls.push_back("mirror all"); }
    void SetSplit1() override { calls.push_back("split 1"); }
    void SetSplit2() override { calls.push_back("split 2"); }
    void SetSplit4() override { calls.push_back("split 4"); }
    void SetSplit9() override { calls.push_back("split 9"); }
    void ShowSettings() override { calls.push_back("settings"); }
    void ToggleFullScreen() override { calls.push_back("full screen"); }
    bool IsOpen() const override { return open; }
    bool IsMirrored(int) const override { return mirrored; }
    bool IsAllMirrored() const override { return allMirrored; }
    bool IsFloating() const override { return floating; }
};

// Cells keep pointers to owner_ and mainWindow_. Both are fixture members, so they outlive a cell
// that a test makes on its stack.
class WndVideoTest : public workspacetest::WorkspaceTest {
protected:
    // Player.ini gains these lines and is read again.
    void LoadCellSettings(const std::string& lines) {
        // The base set-up runs again on each call, even in the middle of a test or once per table
        // row, before the new lines are appended.
        WorkspaceTest::SetUp();
        // The stream is a temporary that closes at the end of this statement, so the lines are in
        // the file before Load reads it.
        std::ofstream(core::ConfigDir() + "Player.ini", std::ios::binary | std::ios::app) << lines;
        CSetting::Release();
        CSetting::GetInstance()->Load(
            QStringList{QString::fromStdString(core::ProgramFolder()) + "workspace_tests"});
    }
    void SetFilmMode(int mode) {
        LoadCellSettings("[VIDEO]\r\nFILMMODE=" + std::to_string(mode) + "\r\n");
    }

    RecordingCellOwner owner_;
    // Stays hidden; only its address matters, because zoom and mirror requests depend on a cell
    // having a main window.
    QWidget mainWindow_;
};

QRect ViewBox(CWndVideo& cell) { return cell.View()->geometry(); }

TEST_F(WndVideoTest, LayoutViewAfterTheDisplayRatio) {
    // A 404 x 202 cell: the box is (2, 2)-(402, 202), 400 x 200.
    const struct {
        // Height is the limit in each fitted row: 200 high gives 200 * 352 / 288 = 244 wide, 355
        // for 16:9 and 266 for 4:3, fractions dropped. The left offset is half of what remains of
        // 400: 156 / 2 = 78, 45 / 2 = 22, 134 / 2 = 67. With VERSION=3, mode 2 lands on the box of
        // mode 0.
        const char* ini;
        QRect view;
    } kCases[] = {
        {"[VIDEO]\r\nFILMMODE=0\r\n", QRect(2 + 78, 2, 244, 200)},
        {"[VIDEO]\r\nFILMMODE=1\r\n", QRect(2, 2, 400, 200)},
        {"[VIDEO]\r\nFILMMODE=2\r\n", QRect(2 + 22, 2, 355, 200)},
        {"[VIDEO]\r\nFILMMODE=3\r\n", QRect(2 + 67, 2, 266, 200)},
        {"[PRODUCT]\r\nVERSION=3\r\n[VIDEO]\r\nFILMMODE=2\r\n", QRect(2 + 78, 2, 244, 200)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.ini);
        LoadCellSettings(c.ini);
        // A new cell for each row, so no geometry carries over from the last one. It is given no
        // source size, and the 352 x 288 shape applies.
        CWndVideo cell(0, &owner_);
        cell.resize(404, 202);
        // Called directly, since Qt holds back the resize event of a widget that is not shown.
        cell.LayoutView();
        EXPECT_EQ(ViewBox(cell), c.view);
    }
}

TEST_F(WndVideoTest, SourceSizeRefitsAndAnEmptyBoxMovesNothing) {
    SetFilmMode(0);
    CWndVideo cell(0, &owner_);
    cell.resize(404, 202);
    // 800 x 200 is 4:1 against a 2:1 box: 400 wide, 400 * 200 / 800 = 100 high, with half of the
    // spare 100 above it.
    cell.SetSourceSize(800, 200);  // wider than the box: fitted to the width
    EXPECT_EQ(ViewBox(cell), QRect(2, 2 + 50, 400, 100));
    // Taking 4 from the width and 2 from the height leaves -1 x 0, so there is no box to fit a
    // picture into.
    cell.resize(3, 2);
    EXPECT_EQ(ViewBox(cell), QRect(2, 2 + 50, 400, 100));
    SetFilmMode(2);
    // An explicit layout in another mode meets the same empty box and must keep the old geometry
    // too.
    cell.LayoutView();
    EXPECT_EQ(ViewBox(cell), QRect(2, 2 + 50, 400, 100));
}

TEST_F(WndVideoTest, GrabsShowFrameBorderCornersAndTheViewsPicture) {
    SetFilmMode(1);
    CWndVideo cell(0, &owner_);
    cell.resize(200, 120);
    QImage background(16, 16, QImage::Format_RGB32);
    background.fill(QColor(0, 128, 0));
    cell.View()->setBackgroundPicture(background);

    // grab() renders the cell together with its child view, so the cell need not be on screen.
    QImage image = cell.grab().toImage();
    image.save(QString::fromStdString(testsupport::HomeRoot() + "/video_cell.png"));
    // The view starts at (2, 2), so a sample in row 1 or column 1 hits the border and not the
    // picture.
    EXPECT_EQ(PixelAt(image, 100, 1), CWndVideo::kBorder);
    EXPECT_EQ(PixelAt(image, 1, 60), CWndVideo::kBorder);
    EXPECT_EQ(PixelAt(image, 100, 60), RGB(0, 128, 0));  // the empty view's picture
    // The cell and the view each cut the top left pixel with a mask of their own.
    EXPECT_FALSE(cell.mask().contains(QPoint(0, 0)));
    EXPECT_FALSE(cell.View()->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(cell.mask().contains(QPoint(100, 60)));

    cell.SetSelected(true);
    image = cell.grab().toImage();
    image.save(QString::fromStdString(testsupport::HomeRoot() + "/video_cell_selected.png"));
    EXPECT_EQ(PixelAt(image, 100, 1), CWndVideo::kSelectedBorder);

    // Exactly the view's size in mode 1: 200 - 4 by 120 - 2.
    QImage picture(196, 118, QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 200));
    cell.View()->present(picture);
    image = cell.grab().toImage();
    EXPECT_EQ(PixelAt(image, 100, 60), RGB(0, 0, 200));

    // Black inside the frame where the view does not cover the cell.
    SetFilmMode(0);
    // Mode 0 fits 352 x 288 into 196 x 118: 118 * 352 / 288 = 144 wide, starting at 2 + 26 = 28.
    // The sample at x = 10 therefore falls in the left bar.
    cell.LayoutView();
    image = cell.grab().toImage();
    EXPECT_EQ(PixelAt(image, 10, 60), RGB(0, 0, 0));
}

// A shown cell with index 3, which is the number its requests carry. cell_ is a member of the
// derived class, so it is destroyed before the owner_ and mainWindow_ it points to.
class WndVideoMouseTest : public WndVideoTest {
protected:
    void SetUp() override {
        WndVideoTest::SetUp();
        // Mode 1 stretches the view over its whole box, which gives one plain factor per axis
        // between view and picture.
        SetFilmMode(1);
        cell_ = std::make_unique<CWndVideo>(3, &owner_);
        cell_->SetMainWindow(&mainWindow_);
        cell_->resize(356, 290);  // a 352 x 288 view
        cell_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(cell_.get()));
        // Drops anything that showing the cell asked for, so that tests count from their first
        // click.
        owner_.calls.clear();
    }
    // Presses at the first point, moves through the others and releases at the last, or at the
    // first when there are no others.
    void Drag(QPoint from, std::initializer_list<QPoint> through) {
        CWndView* view = cell_->View();
        QTest::mousePress(view, Qt::LeftButton, {}, from);
        for (const QPoint& at : through) {
            // Built by hand to say that no button changed while the left one is still held, as a
            // move within a drag does.
            QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(view, &move);
        }
        QTest::mouseRelease(view, Qt::LeftButton, {}, through.size() ? *(through.end() - 1) : from);
    }

    std::unique_ptr<CWndVideo> cell_;
};

TEST_F(WndVideoMouseTest, ClicksSelectAndToggleTheSingleView) {
    // (1, 1) lies on the border outside the view, so the cell itself takes this press. The release
    // adds no request.
    QTest::mousePress(cell_.get(), Qt::LeftButton, {}, QPoint(1, 1));
    QTest::mouseRelease(cell_.get(), Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(owner_.calls, (std::vector<std::string>{"select 3"}));
    QTest::mouseDClick(cell_->View(), Qt::LeftButton, {}, QPoint(50, 50));
    // The press returns with the menu still up, so the test can find it and must close it before
    // going on.
    QTest::mousePress(cell_->View(), Qt::RightButton, {}, QPoint(50, 50));
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    popup->close();
    // The right press selects before the menu opens.
    EXPECT_EQ(owner_.calls, (std::vector<std::string>{"select 3", "single 3", "select 3"}));
}

TEST_F(WndVideoMouseTest, DragsBecomeScaledZoomRequests) {
    // A side of only 4 pixels, first the width and then the height, is too small for a zoom; the
    // press still selects.
    Drag(QPoint(10, 10), {QPoint(14, 40)});
    Drag(QPoint(10, 10), {QPoint(40, 14)});
    EXPECT_EQ(owner_.calls, (std::vector<std::string>{"select 3", "select 3"}));
    owner_.calls.clear();

    cell_->SetSourceSize(704, 576);
    SetFilmMode(1);
    cell_->LayoutView();
    // 704 / 352 and 576 / 288 are both 2, so (50, 60)-(90, 90) becomes 100,120,180,180. The point
    // in between makes no request: a single zoom comes out of the whole drag.
    Drag(QPoint(50, 60), {QPoint(70, 70), QPoint(90, 90)});
    EXPECT_EQ(owner_.calls, (std::vector<std::string>{"select 3", "zoom 3 100,120,180,180"}));

    // Leaving the view keeps the last rectangle inside it.
    owner_.calls.clear();
    // A drag up and to the left still gives an ordered rectangle. The last move and the release
    // are both at (-20, 400), outside on both axes, yet the corner stays at (50, 60).
    Drag(QPoint(90, 90), {QPoint(50, 60), QPoint(-20, 400)});
    EXPECT_EQ(owner_.calls, (std::vector<std::string>{"select 3", "zoom 3 100,120,180,180"}));

    // Without the main window, no request.
    owner_.calls.clear();
    cell_->SetMainWindow(nullptr);
    Drag(QPoint(50, 60), {QPoint(90, 90)});
    EXPECT_EQ(owner_.calls, (std::vector<std::string>{"select 3"}));
}

TEST(ScaleRect, DoublePrecisionTruncatedOrUnchanged) {
    const struct {
        // In the third row 41 * 704 / 333 = 86.7 becomes 86, where rounding would give 87. A
        // source rectangle with zero width or negative height offers no usable factor, so the last
        // two rows get their selection back as it was.
        RECT from, selection;
        int width, height;
        RECT scaled;
    } kCases[] = {
        {{0, 0, 352, 288}, {40, 30, 80, 60}, 704, 576, {80, 60, 160, 120}},
        {{0, 0, 351, 287}, {40, 30, 80, 60}, 704, 576, {80, 60, 160, 120}},
        {{0, 0, 333, 277}, {41, 31, 83, 67}, 704, 576, {86, 64, 175, 139}},
        {{0, 0, 0, 288}, {40, 30, 80, 60}, 704, 576, {40, 30, 80, 60}},
        {{0, 0, 352, -1}, {40, 30, 80, 60}, 704, 576, {40, 30, 80, 60}},
    };
    for (const auto& c : kCases) {
        const RECT scaled = ScaleRect(c.from, c.selection, c.width, c.height);
        EXPECT_TRUE(SameRect(scaled, c.scaled)) << RectText(c.from) << " -> " << RectText(scaled);
    }
}

TEST_F(WndVideoMouseTest, ZoomRectangleDrawnOnTheScaledEdgesMirroredWhenAsked) {
    CWndView* view = cell_->View();
    // Each call paints on a fresh black picture of twice the view's size, so red pixels come from
    // that call alone.
    const auto draw = [&](bool mirrored) {
        QImage picture(704, 576, QImage::Format_RGB32);
        picture.fill(Qt::black);
        QPainter painter(&picture);
        view->DrawZoomRect(&painter, 704, 576, mirrored);
        painter.end();
        return picture;
    };
    // The total catches stray pixels that samples at single points would miss.
    const auto redCount = [](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += PixelAt(image, x, y) == RGB(255, 0, 0) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(redCount(draw(false)), 0);  // no selection
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(50, 60));
    QMouseEvent move(QEvent::MouseMove, QPoint(90, 90), view->mapToGlobal(QPoint(90, 90)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(view, &move);
    // Selection (50, 60)-(90, 90) on 352 x 288 → (100, 120)-(180, 180).
    QImage plain = draw(false);
    // Right and bottom are exclusive: the last pixel drawn is (179, 179) and column 180 stays
    // black.
    EXPECT_EQ(PixelAt(plain, 100, 120), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(plain, 179, 179), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(plain, 140, 150), RGB(0, 0, 0));
    EXPECT_EQ(PixelAt(plain, 180, 150), RGB(0, 0, 0));
    // A one-pixel outline of 80 x 60: two rows and two columns, less the four corners counted
    // twice, 276 in all.
    EXPECT_EQ(redCount(plain), 2 * 80 + 2 * 60 - 4);
    QImage mirrored = draw(true);
    // Mirroring sends column x to 703 - x, so columns 100 to 179 become 524 to 603 while the rows
    // stay.
    EXPECT_EQ(PixelAt(mirrored, 704 - 180, 120), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(mirrored, 704 - 101, 179), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(mirrored, 100, 120), RGB(0, 0, 0));
    // The drag is still in progress, so the outline is missing because of this switch alone.
    view->SetZoomDrawEnabled(false);
    EXPECT_EQ(redCount(draw(false)), 0);
    view->SetZoomDrawEnabled(true);
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(90, 90));
    EXPECT_EQ(redCount(draw(false)), 0);  // the drag ended
}

// DrawZoomRect has to take both corners of a selection as one unit while the GUI thread changes
// them. A start from one drag joined to the end of the other, say (10, 10)-(300, 250), would
// colour (10, 10) but not (49, 39).
TEST_F(WndVideoMouseTest, DrawingOnAnotherThreadSeesWholeSelectionsOnly) {
    CWndView* view = cell_->View();
    // The two drags: (10, 10)-(50, 40) and (100, 120)-(300, 250), same scale.
    std::atomic<bool> stop{false};
    std::atomic<int> mixed{0};
    std::thread painter([&] {
        // The same size as the view, so selection coordinates are pixel coordinates.
        QImage picture(352, 288, QImage::Format_RGB32);
        for (int i = 0; i < 20000; ++i) {
            picture.fill(Qt::black);
            QPainter p(&picture);
            view->DrawZoomRect(&p, 352, 288, false);
            p.end();
            // Two opposite corners of each outline are probed; the far one is a pixel short of the
            // drag's end, (49, 39) for (50, 40). None of the probes lies on the other rectangle's
            // outline.
            const bool first = PixelAt(picture, 10, 10) == RGB(255, 0, 0);
            const bool second = PixelAt(picture, 100, 120) == RGB(255, 0, 0);
            const bool firstCorner = PixelAt(picture, 49, 39) == RGB(255, 0, 0);
            const bool secondCorner = PixelAt(picture, 299, 249) == RGB(255, 0, 0);
            // No outline at all is a valid sight, for instance between a press and its move. Half
            // an outline, or both at once, is not.
            if (first != firstCorner || second != secondCorner || (first && second)) ++mixed;
        }
        // Ends the drag loop below, which has no limit of its own.
        stop = true;
    });
    // There is no release: the next press starts the following drag at once.
    const auto dragTo = [&](QPoint from, QPoint to) {
        QTest::mousePress(view, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, to, view->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(view, &move);
    };
    // Widget events must be sent from the GUI thread, so the drags stay here and only the drawing
    // runs elsewhere.
    while (!stop) {
        dragTo(QPoint(10, 10), QPoint(50, 40));
        dragTo(QPoint(100, 120), QPoint(300, 250));
    }
    // After the join the count is final and nothing uses the view any more.
    painter.join();
    EXPECT_EQ(mixed, 0);
}

// Hidden actions are listed too, with visible false, so a test can count the full menu as well as
// filter it.
struct MenuItem {
    int id;
    std::string text;
    bool visible;
    bool checked;
};

std::vector<MenuItem> ItemsOf(QMenu& menu) {
    std::vector<MenuItem> items;
    for (QAction* action : menu.actions()) {
        // A separator gets id 0, which is how the expected lists write it.
        items.push_back({action->isSeparator() ? 0 : action->data().toInt(), action->text().toStdString(),
                         action->isVisible(), action->isChecked()});
    }
    return items;
}

TEST_F(WndVideoTest, ContextMenuItemsAfterSettingsAndWallState) {
    const struct {
        // Entries stand in menu order without the hidden ones. The checked split item follows
        // WNDNUM and the checked ratio item FILMMODE. The mirror pair and a separator appear only
        // in the rows with an open wall. Under VERSION=3 a single ratio item remains, checked
        // although FILMMODE is 2, in line with the box that LayoutView gives for the same
        // settings.
        const char* ini;
        bool open, mirrored, allMirrored, floating;
        std::vector<std::pair<int, bool>> visibleAndChecked;  // command id, checked
    } kCases[] = {
        {"[VIDEO]\r\nWNDNUM=20\r\nFILMMODE=1\r\n", false, false, false, false,
         {{32771, false}, {32775, false}, {32772, true}, {32773, false}, {0, false}, {32778, true},
          {32779, false}, {32784, false}, {32785, false}, {0, false}, {32774, false}, {32783, false}}},
        {"[VIDEO]\r\nWNDNUM=81\r\nFILMMODE=3\r\n", true, true, false, true,
         {{32771, false}, {32775, true}, {32772, false}, {32773, false}, {0, false}, {32778, false},
          {32779, false}, {32784, false}, {32785, true}, {0, false}, {32780, true}, {32781, false},
          {0, false}, {32774, false}, {32783, false}}},
        {"[VIDEO]\r\nWNDNUM=10\r\nFILMMODE=2\r\n", true, false, true, false,
         {{32771, true}, {32775, false}, {32772, false}, {32773, false}, {0, false}, {32778, false},
          {32779, false}, {32784, true}, {32785, false}, {0, false}, {32780, false}, {32781, true},
          {0, false}, {32774, false}, {32783, false}}},
        {"[PRODUCT]\r\nVERSION=3\r\n[VIDEO]\r\nWNDNUM=30\r\nFILMMODE=2\r\n", false, false, false, false,
         {{32771, false}, {32775, false}, {32772, false}, {32773, true}, {0, false}, {32779, true},
          {0, false}, {32774, false}, {32783, false}}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.ini);
        LoadCellSettings(c.ini);
        owner_.open = c.open;
        owner_.mirrored = c.mirrored;
        owner_.allMirrored = c.allMirrored;
        owner_.floating = c.floating;
        CWndVideo cell(2, &owner_);
        auto menu = cell.BuildContextMenu();
        std::vector<std::pair<int, bool>> shown;
        for (const MenuItem& item : ItemsOf(*menu)) {
            if (item.visible) shown.emplace_back(item.id, item.checked);
        }
        EXPECT_EQ(shown, c.visibleAndChecked);
        const std::vector<MenuItem> items = ItemsOf(*menu);
        // Twelve commands and three separators in each case: items that do not apply are hidden,
        // not left out.
        EXPECT_EQ(items.size(), 15u);
        EXPECT_EQ(items.back().text, c.floating ? "Exit full screen" : "Full screen");
    }
}

TEST_F(WndVideoTest, ContextMenuTextsAndActions) {
    LoadCellSettings("[VIDEO]\r\nFILMMODE=0\r\n");
    // The mirror items are shown only for an open wall, and this test goes through the whole set.
    owner_.open = true;
    CWndVideo cell(5, &owner_);
    cell.SetMainWindow(&mainWindow_);
    auto menu = cell.BuildContextMenu();
    std::vector<std::string> texts;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) texts.push_back(action->text().toStdString());
        // Separators are triggered as well and request nothing.
        action->trigger();
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"One view", "Two views", "Four views", "Nine views", "Fill the cell",
                                               "Original aspect ratio", "16:9", "4:3", "Mirror this channel",
                                               "Mirror all channels", "Settings", "Full screen"}));
    // The four ratio items all reach the owner as "relayout"; which ratio was picked shows only in
    // the stored setting.
    EXPECT_EQ(owner_.calls,
              (std::vector<std::string>{"split 1", "split 2", "split 4", "split 9", "relayout", "relayout",
                                        "relayout", "relayout", "mirror 5", "mirror all", "settings",
                                        "full screen"}));
    EXPECT_EQ(CSetting::GetInstance()->GetFilmMode(), 3);  // the last ratio item chosen

    // Without the main window the mirror items do nothing.
    owner_.calls.clear();
    cell.SetMainWindow(nullptr);
    auto gated = cell.BuildContextMenu();
    // The wall still counts as open, so the missing main window is what holds the requests back.
    for (QAction* action : gated->actions()) {
        if (action->data().toInt() == CWndVideo::kMirror || action->data().toInt() == CWndVideo::kMirrorAll)
            action->trigger();
    }
    EXPECT_TRUE(owner_.calls.empty());
}

}  // namespace
