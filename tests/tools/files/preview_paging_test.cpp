// The thumbnail page's arithmetic: paging commands at the ends and without a
// list, the bottom strip's places, a cell's picture and caption, and the
// order in which a walk visits the slots when the page on show changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "tools/files/preview_paging.h"

namespace {

enum class PagingCommand { Previous, Next, First, Last, Go };

PreviewPaging::Move RunPagingCommand(PreviewPaging& paging, PagingCommand command, int typed) {
    switch (command) {
    case PagingCommand::Previous: return paging.Previous();
    case PagingCommand::Next: return paging.Next();
    case PagingCommand::First: return paging.First();
    case PagingCommand::Last: return paging.Last();
    case PagingCommand::Go: return paging.Go(typed);
    }
    return {};
}

bool PagingSameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

TEST(PreviewPagingTest, CommandsStopAtTheEndsAndGoCapsTheTypedPage) {
    struct Case {
        int entries;  // -1: no list
        int startPage;
        PagingCommand command;
        int typed;
        PreviewPaging::Move move;
        int pageCount;
    };
    using C = PagingCommand;
    const Case cases[] = {
        // 8 entries: one page, nothing moves.
        {8, 1, C::Next, 0, {1, false}, 1},
        {8, 1, C::Last, 0, {1, false}, 1},
        {8, 1, C::Previous, 0, {1, false}, 1},
        {8, 1, C::First, 0, {1, false}, 1},
        // 9 entries: two pages.
        {9, 1, C::Next, 0, {2, true}, 2},
        {9, 2, C::Next, 0, {2, false}, 2},
        {9, 2, C::Previous, 0, {1, true}, 2},
        {9, 1, C::Last, 0, {2, true}, 2},
        {9, 2, C::First, 0, {1, true}, 2},
        // 0 entries: a list of no page.
        {0, 1, C::Next, 0, {0, true}, 0},
        // Go: below 1 shows page 1, above the count the last page.
        {40, 3, C::Go, 0, {1, true}, 5},
        {40, 3, C::Go, -5, {1, true}, 5},
        {40, 3, C::Go, 99, {5, true}, 5},
        {40, 3, C::Go, 3, {3, false}, 5},
        {40, 3, C::Go, 4, {4, true}, 5},
        // No list: previous, first and go land on 1; next and last do nothing.
        {-1, 0, C::Previous, 0, {1, true}, 0},
        {-1, 0, C::First, 0, {1, true}, 0},
        {-1, 0, C::Go, 7, {1, true}, 0},
        {-1, 0, C::Next, 0, {0, false}, 0},
        {-1, 0, C::Last, 0, {0, false}, 0},
    };
    for (const Case& c : cases) {
        PreviewPaging paging;
        if (c.entries < 0) {
            paging.ClearList();
        } else {
            paging.SetList(c.entries);
            EXPECT_EQ(paging.Page(), 1);
            paging.ShowPage(c.startPage);
        }
        const std::string where = "entries " + std::to_string(c.entries) + ", page " + std::to_string(c.startPage) +
                                  ", command " + std::to_string(int(c.command)) + ", typed " + std::to_string(c.typed);
        EXPECT_EQ(paging.PageCount(), c.pageCount) << where;
        EXPECT_EQ(RunPagingCommand(paging, c.command, c.typed), c.move) << where;
        EXPECT_EQ(paging.Page(), c.move.page) << where;
    }
}

TEST(PreviewPagingTest, ShowPageRefusesPagesOutsideTheListAndPagesHoldEightEntries) {
    PreviewPaging paging;
    paging.SetList(9);
    EXPECT_FALSE(paging.ShowPage(0));
    EXPECT_FALSE(paging.ShowPage(3));
    EXPECT_EQ(paging.Page(), 1);
    EXPECT_TRUE(paging.ShowPage(2));
    EXPECT_EQ(PreviewPaging::FirstEntry(2), 8);
    EXPECT_EQ(PreviewPaging::EndEntry(2, 9), 9);
    EXPECT_EQ(PreviewPaging::EndEntry(1, 9), 8);
    paging.ClearList();
    EXPECT_FALSE(paging.ShowPage(1));
    EXPECT_EQ(paging.Page(), 0);
}

TEST(PreviewPagingTest, TheStripReadsLabelsCountsButtonsBoxAndGoFromTheRight) {
    const PreviewStripLayout strip = LayoutPreviewStrip({0, 0, 800, 300});
    EXPECT_TRUE(PagingSameRect(strip.cells, {10, 0, 790, 278}));
    EXPECT_TRUE(PagingSameRect(strip.go, {744, 278, 770, 300}));
    EXPECT_TRUE(PagingSameRect(strip.pageBox, {716, 278, 742, 300}));
    EXPECT_TRUE(PagingSameRect(strip.last, {688, 278, 714, 300}));
    EXPECT_TRUE(PagingSameRect(strip.next, {660, 278, 686, 300}));
    EXPECT_TRUE(PagingSameRect(strip.previous, {632, 278, 658, 300}));
    EXPECT_TRUE(PagingSameRect(strip.first, {604, 278, 630, 300}));
    EXPECT_TRUE(PagingSameRect(strip.pageCountValue, {552, 282, 602, 300}));
    EXPECT_TRUE(PagingSameRect(strip.pageCountLabel, {500, 282, 550, 300}));
    EXPECT_TRUE(PagingSameRect(strip.groupCountValue, {448, 282, 498, 300}));
    EXPECT_TRUE(PagingSameRect(strip.groupCountLabel, {396, 282, 446, 300}));
}

TEST(PreviewPagingTest, ACellTwoHundredPixelsWideHasAFourToThreePictureAboveItsCaption) {
    const PreviewCellLayout cell = LayoutPreviewCell({0, 0, 200, 220});
    EXPECT_TRUE(PagingSameRect(cell.frame, {0, 0, 200, 220}));
    EXPECT_TRUE(PagingSameRect(cell.picture, {2, 2, 198, 147}));  // at (2, 2), 196 x 145
    EXPECT_TRUE(PagingSameRect(cell.caption, {0, 147, 200, 220}));
    // (w - 4) x 3 / 4 rounds to the nearest pixel: 201 - 4 = 197 gives 147.75.
    EXPECT_EQ(LayoutPreviewCell({0, 0, 201, 220}).caption.top, 148);
}

TEST(PreviewPagingTest, TheWalkTakesThePageOnShowFirstAndEveryEntryOnce) {
    struct Case {
        int entries;
        // The page on show from the k-th pick on (k = index in this list).
        std::vector<int> pages;
        std::vector<int> order;
    };
    std::vector<int> all20(20);
    std::iota(all20.begin(), all20.end(), 0);
    const Case cases[] = {
        // Page 1 throughout: list order.
        {20, std::vector<int>(20, 1), all20},
        // Page 3 from the second pick: 16..19 next, then page 1 goes on.
        {20, {1, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3},
         {0, 16, 17, 18, 19, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        // Page 2 at the fourth pick, back to 1 after two: the old page's rest waits.
        {20, {1, 1, 1, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
         {0, 1, 2, 8, 9, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
        // A page beyond the list, or none: list order.
        {10, std::vector<int>(10, 7), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {3, {0, 0, 0}, {0, 1, 2}},
        // The shown page already done: the lowest untried entry of the list.
        {12, {2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2}, {8, 9, 10, 11, 0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        PreviewWalkOrder order(c.entries);
        std::vector<int> visited;
        for (int page : c.pages) visited.push_back(order.Next(page));
        EXPECT_EQ(visited, c.order) << c.entries << " entries";
        EXPECT_EQ(order.Next(1), -1);
        std::sort(visited.begin(), visited.end());
        EXPECT_TRUE(std::adjacent_find(visited.begin(), visited.end()) == visited.end()) << "an entry came twice";
    }
    EXPECT_EQ(PreviewWalkOrder(0).Next(1), -1);
}
