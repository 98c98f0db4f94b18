// The main window's, the video page's and the top bar's placements, and the
// maximise/restore switch, as tables of window sizes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "workspace/window/main_window_layout.h"
#include "workspace/window/top_bar_layout.h"
#include "workspace/window/video_page_layout.h"

namespace {

::testing::AssertionResult RectIs(const RECT& actual, const RECT& expected) {
    // Compares the four edges and returns a result instead of a bool, so a failing EXPECT_TRUE
    // prints both rectangles.
    if (actual.left == expected.left && actual.top == expected.top && actual.right == expected.right &&
        actual.bottom == expected.bottom)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.left << "," << actual.top << "," << actual.right << ","
                                         << actual.bottom << ") instead of (" << expected.left << ","
                                         << expected.top << "," << expected.right << "," << expected.bottom << ")";
}

TEST(MainWindowLayoutTest, TheBarTakesFiftyPixelsInsideAOnePixelInsetAndFullScreenGivesTheVideoPageAll) {
    const MainWindowPlacement normal = MainWindowLayout(RECT{0, 0, 1024, 700}, false);
    ASSERT_TRUE(normal.valid);
    EXPECT_TRUE(normal.topBarShown);
    // The bar runs from 1 to 51, fifty pixels high, and the right edge is 1024 - 1 = 1023. The
    // pages start at 50, so they share one row with the bar.
    EXPECT_TRUE(RectIs(normal.topBar, RECT{1, 1, 1023, 51}));
    EXPECT_TRUE(RectIs(normal.pages, RECT{1, 50, 1023, 699}));

    const MainWindowPlacement full = MainWindowLayout(RECT{0, 0, 1024, 700}, true);
    ASSERT_TRUE(full.valid);
    EXPECT_FALSE(full.topBarShown);
    // Without the bar the pages move up to the inset at 1; the other three edges stay where they
    // were.
    EXPECT_TRUE(RectIs(full.pages, RECT{1, 1, 1023, 699}));

    // A side of 2 is used up by the one-pixel inset at both ends, which leaves nothing to place,
    // with or without full screen.
    for (const RECT& tiny : {RECT{0, 0, 2, 600}, RECT{0, 0, 800, 2}, RECT{0, 0, 0, 0}}) {
        EXPECT_FALSE(MainWindowLayout(tiny, false).valid);
        EXPECT_FALSE(MainWindowLayout(tiny, true).valid);
    }
}

TEST(VideoPageLayoutTest, TheCurvePanelIsThreeTenthsLessSixtyNineAndNeverNegative) {
    struct Case {
        int height;
        bool variant3;
        bool showCurve;
        int expected;
    };
    // At height 400 the panel is 120 - 69 = 51 high, and at 230 it is exactly 69 - 69 = 0. Height
    // 229 would give 68 - 69 = -1 and is held at 0. The variant 3 rows fit two tenths instead of
    // three: 80 - 69 = 11 and 160 - 69 = 91.
    const Case cases[] = {
        {400, false, true, 51}, {300, false, true, 21}, {230, false, true, 0}, {229, false, true, 0},
        {200, false, true, 0},  {0, false, true, 0},    {400, true, true, 11}, {800, true, true, 91},
        {400, false, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CurvePanelHeight(c.height, c.variant3, c.showCurve), c.expected)
            << c.height << (c.variant3 ? " variant 3" : "");
    }
    VideoPageOptions options;
    const VideoPagePlacement page = VideoPageLayout(RECT{0, 0, 1000, 200}, options);
    ASSERT_TRUE(page.valid);
    // A panel of height 0 still gets a rectangle, flat along the bottom edge, and the wall then
    // takes the full height.
    EXPECT_TRUE(RectIs(page.curvePanel, RECT{0, 200, 1000, 200}));
    EXPECT_TRUE(RectIs(page.wall, RECT{0, 0, 700, 200}));
}

TEST(VideoPageLayoutTest, EveryChildFollowsTheSettings) {
    struct Case {
        const char* name;
        VideoPageOptions options;
        // The expected rectangles, in the order in which the rows below list them.
        RECT wall, curve, pickerRect, picker, map, toggle;
    };
    const RECT client{0, 0, 1000, 400};  // curve panel 51 high
    VideoPageOptions noMap;
    noMap.showMap = false;
    VideoPageOptions noMapNoPicker = noMap;
    noMapNoPicker.showPicker = false;
    // showPicker off and hidePicker on are different settings: the first keeps the 120-pixel
    // column in pickerRect and lets the map cover it, the second shrinks the column to width 0.
    VideoPageOptions pickerHidden;
    pickerHidden.showPicker = false;
    VideoPageOptions noCurve;
    noCurve.showCurve = false;
    VideoPageOptions variant3;
    variant3.variant3 = true;
    VideoPageOptions neverPicker;
    neverPicker.hidePicker = true;
    // Much follows from the wall's right edge, 700 by default. The picker column starts there and
    // is 120 wide, and the picker itself sits 6 further right. The map starts 11 past the column,
    // 700 + 120 + 11 = 831, or 3 past the wall, 703, when the picker is off. The toggle spans 698
    // to 707, and its top is half the wall's height less 3: 349 / 2 - 3 = 171. With the map off
    // its frame is still computed, so its left edge can lie beyond 1000.
    const Case cases[] = {
        {"defaults", {}, {0, 0, 700, 349}, {0, 349, 1000, 400}, {700, 2, 820, 349}, {706, 2, 826, 349},
         {831, 0, 1000, 349}, {698, 171, 707, 179}},
        {"no map, picker shown: W - 120", noMap, {0, 0, 880, 349}, {0, 349, 1000, 400}, {880, 2, 1000, 349},
         {886, 2, 1006, 349}, {1011, 0, 1000, 349}, {878, 171, 887, 179}},
        {"no map, picker off: W", noMapNoPicker, {0, 0, 1000, 349}, {0, 349, 1000, 400}, {1000, 2, 1120, 349},
         {1006, 2, 1126, 349}, {1003, 0, 1000, 349}, {998, 171, 1007, 179}},
        {"picker off, map on", pickerHidden, {0, 0, 700, 349}, {0, 349, 1000, 400}, {700, 2, 820, 349},
         {706, 2, 826, 349}, {703, 0, 1000, 349}, {698, 171, 707, 179}},
        {"no curves", noCurve, {0, 0, 700, 400}, {0, 400, 1000, 400}, {700, 2, 820, 400}, {706, 2, 826, 400},
         {831, 0, 1000, 400}, {698, 197, 707, 205}},
        {"variant 3", variant3, {0, 0, 700, 389}, {0, 389, 1000, 400}, {700, 2, 820, 389}, {706, 2, 826, 389},
         {831, 0, 1000, 389}, {698, 191, 707, 199}},
        {"picker never shown", neverPicker, {0, 0, 700, 349}, {0, 349, 1000, 400}, {700, 2, 700, 349},
         {706, 2, 706, 349}, {711, 0, 1000, 349}, {698, 171, 707, 179}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VideoPagePlacement page = VideoPageLayout(client, c.options);
        ASSERT_TRUE(page.valid);
        // sidesPlaced says that the rectangles beside the wall were filled in; they mean something
        // only when it is set.
        ASSERT_TRUE(page.sidesPlaced);
        EXPECT_TRUE(RectIs(page.wall, c.wall));
        EXPECT_TRUE(RectIs(page.curvePanel, c.curve));
        EXPECT_TRUE(RectIs(page.pickerRect, c.pickerRect));
        EXPECT_TRUE(RectIs(page.picker, c.picker));
        EXPECT_TRUE(RectIs(page.mapFrame, c.map));
        EXPECT_TRUE(RectIs(page.toggleButton, c.toggle));
    }
}

TEST(VideoPageLayoutTest, FullScreenPlacesOnlyTheWallAndAnEmptyPageNothing) {
    VideoPageOptions options;
    options.fullScreen = true;
    // The client area starts at 5,6 and not at the origin, which shows that the wall keeps the
    // client's own coordinates.
    const VideoPagePlacement full = VideoPageLayout(RECT{5, 6, 805, 606}, options);
    ASSERT_TRUE(full.valid);
    EXPECT_FALSE(full.sidesPlaced);
    EXPECT_TRUE(RectIs(full.wall, RECT{5, 6, 805, 606}));
    // One side of zero is enough to make the placement invalid, whatever the other side is.
    EXPECT_FALSE(VideoPageLayout(RECT{0, 0, 0, 400}, {}).valid);
    EXPECT_FALSE(VideoPageLayout(RECT{0, 0, 800, 0}, {}).valid);
}

TEST(VideoPageLayoutTest, TheToggleMovesTheMapsLeftEdgeBesideOrOverThePickerColumn) {
    const RECT pickerRect{700, 2, 820, 349};
    // With the picker shown the map starts 5 past the column's right edge, 820 + 5; hidden, 12
    // past its left edge, 700 + 12. VideoPageLayout uses other offsets for the same column, 831
    // and 703, so the two sets of numbers must not be mixed up.
    EXPECT_EQ(MapLeftAfterPickerToggle(pickerRect, true), 825);
    EXPECT_EQ(MapLeftAfterPickerToggle(pickerRect, false), 712);
}

TEST(TopBarLayoutTest, RightButtonsKeepTheirDistanceAndPageButtonsStayCentred) {
    constexpr int kWidth = 110;
    // The odd width 1279 is there for the rounding in the centring.
    for (const int barWidth : {800, 1279, 1920}) {
        SCOPED_TRACE(barWidth);
        const RECT client{0, 0, barWidth, 50};
        const TopBarPlacement bar = TopBarLayout(client, kWidth);
        // The four small buttons are 14 pixels square and 16 apart, counted from the right edge,
        // so each left edge is 16 less than the one before: 18, 34, 50, 66.
        EXPECT_TRUE(RectIs(bar.close, RECT{barWidth - 18, 5, barWidth - 4, 19}));
        EXPECT_TRUE(RectIs(bar.maxRestore, RECT{barWidth - 34, 5, barWidth - 20, 19}));
        EXPECT_TRUE(RectIs(bar.minimise, RECT{barWidth - 50, 5, barWidth - 36, 19}));
        EXPECT_TRUE(RectIs(bar.about, RECT{barWidth - 66, 5, barWidth - 52, 19}));
        // Four buttons have three gaps between them. The gap comes from the layout's own constant,
        // so changing it does not break this test.
        const int rowWidth = 4 * kWidth + 3 * kPageButtonGap;
        const int left = bar.pageButtons[0].x;
        const int right = bar.pageButtons[3].x + kWidth;
        EXPECT_EQ(right - left, rowWidth);
        // Centred to the pixel: the margins differ by the odd pixel at most.
        EXPECT_LE(std::abs((barWidth - right) - left), 1);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(bar.pageButtons[i].y, 2);
            EXPECT_EQ(bar.pageButtons[i].x, left + int(i) * (kWidth + kPageButtonGap));
        }
        // The separator is 3 pixels wide and stands 2 to the right of the third button. It ends at
        // 51, one row below the 50-pixel bar.
        EXPECT_TRUE(RectIs(bar.separator, RECT{bar.pageButtons[2].x + kWidth + 2, 0,
                                               bar.pageButtons[2].x + kWidth + 5, 51}));
    }
}

TEST(TopBarLayoutTest, MaxRestoreMaximisesANarrowerWindowAndCentresThreeQuartersOtherwise) {
    const QRect available(0, 24, 1280, 776);
    // The choice rests on the window's width alone: 1000 is less than the 1280 available, so the
    // window takes the whole area, including its top offset of 24.
    const MaxRestoreResult narrow = MaxRestoreGeometry(1000, available);
    EXPECT_TRUE(narrow.maximise);
    EXPECT_EQ(narrow.geometry, available);
    for (const int width : {1280, 1300}) {
        const MaxRestoreResult wide = MaxRestoreGeometry(width, available);
        EXPECT_FALSE(wide.maximise);
        // Three quarters of 1280 by 776 is 960 by 582. The left edge is (1280 - 960) / 2 = 160,
        // and the top is (776 - 582) / 2 = 97 added to the area's own top, 24. A window exactly as
        // wide as the area already counts as maximised.
        EXPECT_EQ(wide.geometry, QRect(160, 24 + 97, 960, 582));
    }
    const MaxRestoreResult odd = MaxRestoreGeometry(1366, QRect(0, 0, 1366, 767));
    // The division comes before the multiplication: 1366 / 4 = 341 and 341 * 3 = 1023, where
    // multiplying first would give 1024. In the same way 767 gives 191 * 3 = 573. The left edge
    // 171 is 343 / 2 rounded down.
    EXPECT_EQ(odd.geometry, QRect(171, 97, 1023, 573));
}

}  // namespace
