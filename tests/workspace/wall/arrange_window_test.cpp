// The cell layouts: the geometry of every mode without widgets, then sixteen
// real widgets laid out, enlarged alone and back.
#include <gtest/gtest.h>

#include <QEvent>
#include <QWidget>

#include <memory>
#include <vector>

#include "workspace/wall/arrange_layout.h"
#include "workspace/wall/arrange_window.h"

namespace {

bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

RECT GeometryOf(const QWidget& widget) {
    const QRect g = widget.geometry();
    return RECT{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
}

TEST(ArrangeLayout, HundredPixelsInModeThirty) {
    const std::vector<RECT> cells = arrange::PlaceCells(RECT{10, 20, 110, 120}, 30);
    ASSERT_EQ(cells.size(), 9u);
    EXPECT_TRUE((cells[0] == RECT{11, 21, 42, 52}));
    EXPECT_EQ(cells[1].left, 44);
    EXPECT_EQ(cells[2].left, 77);
    EXPECT_EQ(cells[2].right, 108);  // 2 pixels before the right edge
    EXPECT_EQ(cells[2].right - cells[2].left, 31);
    EXPECT_TRUE((cells[8] == RECT{77, 87, 108, 118}));
}

TEST(ArrangeLayout, WindowCountOfEveryMode) {
    const struct {
        int mode, columns, rows, windows;
        bool merged;
    } kCases[] = {{10, 1, 1, 1, false},  {20, 2, 2, 4, false},  {21, 2, 2, 8, false},  {30, 3, 3, 9, false},
                  {31, 3, 3, 6, true},   {40, 4, 4, 16, false}, {41, 4, 4, 8, true},   {42, 4, 4, 10, true},
                  {50, 5, 5, 25, false}, {51, 5, 5, 10, true},  {52, 5, 5, 17, true},  {53, 5, 5, 17, true},
                  {54, 5, 5, 13, true},  {55, 5, 5, 14, true},  {56, 5, 5, 19, true},  {57, 5, 5, 22, true},
                  {71, 7, 7, 32, true},  {80, 8, 8, 64, false}, {81, 8, 7, 2, true},   {0, 1, 1, 1, false},
                  {22, 1, 1, 1, false},  {-1, 1, 1, 1, false}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.mode);
        CArrangeWindow::Layout layout;
        EXPECT_EQ(CArrangeWindow::GetLayout(c.mode, &layout), c.windows);
        EXPECT_EQ(layout.columns, c.columns);
        EXPECT_EQ(layout.rows, c.rows);
        EXPECT_EQ(layout.merge != nullptr, c.merged);
        const size_t placed = c.merged ? c.windows : c.columns * c.rows;
        EXPECT_EQ(arrange::PlaceCells(RECT{0, 0, 800, 800}, c.mode).size(), placed);
    }
}

TEST(ArrangeLayout, SpanningWindowsAndFreeBands) {
    // 500 x 500: 100-pixel grid cells from (1, 1).
    const RECT rect{0, 0, 500, 500};
    EXPECT_TRUE((arrange::PlaceCells(rect, 53)[6] == RECT{101, 101, 399, 399}));  // 3 x 3
    EXPECT_TRUE((arrange::PlaceCells(rect, 53)[16] == RECT{401, 401, 499, 499}));
    // Mode 71 in 700 x 700: window 3 spans columns 2-4 and rows 2-4.
    EXPECT_TRUE((arrange::PlaceCells(RECT{0, 0, 700, 700}, 71)[3] == RECT{201, 201, 499, 499}));
    // Mode 81 in 800 x 700: two windows 4 x 5 cells, a free row above and below.
    const std::vector<RECT> two = arrange::PlaceCells(RECT{0, 0, 800, 700}, 81);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_TRUE((two[0] == RECT{1, 101, 399, 599}));
    EXPECT_TRUE((two[1] == RECT{401, 101, 799, 599}));
    // An unknown mode: one window over the whole rectangle.
    const std::vector<RECT> one = arrange::PlaceCells(rect, 99);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_TRUE((one[0] == RECT{1, 1, 499, 499}));
    EXPECT_TRUE(arrange::PlaceCells(RECT{0, 0, 0, 10}, 20).empty());
}

TEST(ArrangeLayout, ForcedCountsCappedAtEightWithoutMergeTable) {
    const std::vector<RECT> page = arrange::PlaceCells(RECT{0, 0, 400, 200}, 53, true, 2, 4);
    ASSERT_EQ(page.size(), 8u);
    EXPECT_TRUE((page[1] == RECT{201, 1, 399, 49}));
    EXPECT_TRUE((page[7] == RECT{201, 151, 399, 199}));
    const std::vector<RECT> capped = arrange::PlaceCells(RECT{0, 0, 800, 800}, 20, true, 9, 9);
    ASSERT_EQ(capped.size(), 64u);
    EXPECT_TRUE((capped[63] == RECT{701, 701, 799, 799}));
}

TEST(ArrangeLayout, ModeForChannelCount) {
    const struct {
        int channels, mode;
    } kCases[] = {{-1, 10}, {0, 10},  {1, 10},  {2, 20},  {4, 20},  {5, 30},  {9, 30},  {10, 40},
                  {16, 40}, {17, 50}, {25, 50}, {26, 71}, {32, 71}, {33, 80}, {64, 80}, {65, 10}};
    for (const auto& c : kCases) EXPECT_EQ(ModeForChannelCount(c.channels), c.mode) << c.channels;
}

// Counts the moves, resizes, shows and hides a widget goes through.
class ChangeCounter : public QObject {
public:
    int changes = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            ++changes;
            break;
        default:
            break;
        }
        return false;
    }
};

class ArrangeWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        parent_.resize(800, 800);
        parent_.show();
        for (int i = 0; i < 16; ++i) {
            cells_.push_back(std::make_unique<QWidget>(&parent_));
            cells_.back()->installEventFilter(&counter_);
        }
    }
    void AddAll(CArrangeWindow& arrange, int count = 16) {
        for (int i = 0; i < count; ++i) arrange.AddWindow(cells_[i].get(), true);
    }
    int VisibleCount() const {
        int n = 0;
        for (const auto& cell : cells_) n += cell->isVisible() ? 1 : 0;
        return n;
    }

    QWidget parent_;
    std::vector<std::unique_ptr<QWidget>> cells_;
    ChangeCounter counter_;
};

TEST_F(ArrangeWindowTest, RepeatedArrangeChangesNothingAndForceLaysOutAgain) {
    CArrangeWindow arrange;
    AddAll(arrange);
    arrange.AddWindow(cells_[0].get(), true);
    const RECT rect{0, 0, 400, 400};
    arrange.Arrange(rect, 40, CArrangeWindow::kShow, true, false, 0, 0);
    EXPECT_EQ(VisibleCount(), 16);
    EXPECT_TRUE((GeometryOf(*cells_[5]) == RECT{101, 101, 199, 199}));
    EXPECT_EQ(arrange.GetLayoutCount(), 16);
    EXPECT_TRUE((arrange.GetCellRect(15) == RECT{301, 301, 399, 399}));
    EXPECT_TRUE((arrange.GetCellRect(16) == RECT{}));
    EXPECT_TRUE((arrange.GetCellRect(-1) == RECT{}));
    const int before = counter_.changes;
    arrange.Arrange(rect, 40, CArrangeWindow::kShow, true, false, 0, 0);
    EXPECT_EQ(counter_.changes, before);
    arrange.Arrange(rect, 40, CArrangeWindow::kShow, true, true, 2, 2);
    EXPECT_GT(counter_.changes, before);
    EXPECT_EQ(VisibleCount(), 4);
    EXPECT_TRUE((GeometryOf(*cells_[3]) == RECT{201, 201, 399, 399}));
}

// A window not laid out yet: the mode asked for holds and is placed at the
// first real size, in the mode's own grid.
TEST_F(ArrangeWindowTest, AnEmptyRectangleKeepsTheModeForTheFirstRealSize) {
    for (const RECT empty : {RECT{0, 0, 0, 0}, RECT{2, 2, 98, -45}}) {
        CArrangeWindow arrange;
        AddAll(arrange);
        arrange.Arrange(empty, 40, CArrangeWindow::kShow, true, false, 0, 0);
        EXPECT_EQ(arrange.CurrentMode(), 40);
        arrange.Resize(RECT{0, 0, 400, 400}, CArrangeWindow::kShow);
        EXPECT_EQ(VisibleCount(), 16);
        EXPECT_TRUE((GeometryOf(*cells_[15]) == RECT{301, 301, 399, 399}));
        arrange.Arrange(empty, 10, CArrangeWindow::kShow, true, false, 0, 0);
        arrange.Resize(RECT{0, 0, 400, 400}, CArrangeWindow::kShow);
        EXPECT_EQ(VisibleCount(), 1);
        EXPECT_TRUE((GeometryOf(*cells_[0]) == RECT{1, 1, 399, 399}));
    }
}

TEST_F(ArrangeWindowTest, ModeTwentyOneWithFiveWidgetsPlacesOnlyTheFifth) {
    CArrangeWindow arrange;
    AddAll(arrange, 5);
    arrange.Arrange(RECT{0, 0, 400, 400}, 21, CArrangeWindow::kShow, true, false, 0, 0);
    EXPECT_EQ(VisibleCount(), 1);
    EXPECT_TRUE(cells_[4]->isVisible());
    EXPECT_TRUE((GeometryOf(*cells_[4]) == RECT{1, 1, 199, 199}));
}

TEST_F(ArrangeWindowTest, ToggleSingleAndBackRebuildsTheGrid) {
    CArrangeWindow arrange;
    AddAll(arrange);
    const RECT rect{0, 0, 800, 800};
    arrange.Arrange(rect, 80, CArrangeWindow::kShow, true, false, 0, 0);
    EXPECT_EQ(VisibleCount(), 16);
    arrange.ToggleSingle(7);
    EXPECT_FALSE(arrange.IsGridShown());
    EXPECT_EQ(VisibleCount(), 1);
    EXPECT_TRUE((GeometryOf(*cells_[7]) == RECT{1, 1, 799, 799}));
    arrange.ToggleSingle(7);
    EXPECT_TRUE(arrange.IsGridShown());
    EXPECT_EQ(VisibleCount(), 16);
    EXPECT_TRUE((GeometryOf(*cells_[7]) == RECT{701, 1, 799, 99}));
    EXPECT_TRUE((GeometryOf(*cells_[8]) == RECT{1, 101, 99, 199}));

    // Back to a merged layout: the merge table is kept.
    arrange.Arrange(RECT{0, 0, 500, 500}, 53, CArrangeWindow::kShow, true, false, 0, 0);
    arrange.ToggleSingle(2);
    arrange.ToggleSingle(2);
    EXPECT_TRUE((GeometryOf(*cells_[6]) == RECT{101, 101, 399, 399}));

    CArrangeWindow single;
    AddAll(single);
    single.Arrange(rect, 10, CArrangeWindow::kShow, true, false, 0, 0);
    single.ToggleSingle(3);
    EXPECT_TRUE(single.IsGridShown());
    EXPECT_TRUE(cells_[0]->isVisible());
    EXPECT_FALSE(cells_[3]->isVisible());
}

TEST_F(ArrangeWindowTest, ResizeInTheSingleStateKeepsTheWidgetEnlarged) {
    CArrangeWindow arrange;
    AddAll(arrange);
    arrange.Arrange(RECT{0, 0, 400, 400}, 40, CArrangeWindow::kShow, true, false, 0, 0);
    arrange.ToggleSingle(2);
    arrange.Resize(RECT{0, 0, 600, 300}, CArrangeWindow::kShow);
    EXPECT_EQ(VisibleCount(), 1);
    EXPECT_TRUE((GeometryOf(*cells_[2]) == RECT{1, 1, 599, 299}));
    EXPECT_TRUE((arrange.Rect() == RECT{0, 0, 600, 300}));
    arrange.ToggleSingle(2);
    EXPECT_EQ(VisibleCount(), 16);
    EXPECT_TRUE((GeometryOf(*cells_[1]) == RECT{151, 1, 299, 74}));
}

}  // namespace
