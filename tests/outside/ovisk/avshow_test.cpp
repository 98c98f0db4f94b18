/*
 * Checks the life of draw handles: a handle is positive, works until it is closed, and its number
 * is not given out again. Calls answer 0 for success and 1 for failure, which lets the thread test
 * simply add results up. The handles belong to the library as a whole, so each test begins with
 * AVSHOW_Initialize and ends its use with AVSHOW_UnInitialize.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "outside/ovisk/include/avshow.h"

namespace {

int OpenDraw() {
    int handle = 0;
    EXPECT_EQ(AVSHOW_DWOpenDraw(&handle), 0);
    EXPECT_GT(handle, 0);
    return handle;
}

TEST(AvshowTest, DrawHandleRoundTrip) {
    ASSERT_EQ(AVSHOW_Initialize(), 0);
    const int first = OpenDraw();
    const int second = OpenDraw();
    EXPECT_NE(first, second);

    EXPECT_EQ(AVSHOW_DWInitDraw(first, 40, 30), 0);
    EXPECT_EQ(AVSHOW_DWCloseDraw(first), 0);
    // A closed handle is unknown from then on, and never handed out again.
    EXPECT_EQ(AVSHOW_DWInitDraw(first, 40, 30), 1);
    EXPECT_EQ(AVSHOW_DWCloseDraw(first), 1);
    const int third = OpenDraw();
    EXPECT_NE(third, first);

    EXPECT_EQ(AVSHOW_DWInitDraw(second, 40, 30), 0);
    EXPECT_EQ(AVSHOW_UnInitialize(), 0);
    // The second and third handles were never closed; shutting the library down has ended them.
    EXPECT_EQ(AVSHOW_DWInitDraw(second, 40, 30), 1);
    EXPECT_EQ(AVSHOW_DWCloseDraw(third), 1);
}

TEST(AvshowTest, UnknownHandlesAndBadArgumentsFail) {
    ASSERT_EQ(AVSHOW_Initialize(), 0);
    EXPECT_EQ(AVSHOW_DWOpenDraw(nullptr), 1);
    for (const int handle : {0, -1, 1 << 30}) {
        SCOPED_TRACE(handle);
        EXPECT_EQ(AVSHOW_DWInitDraw(handle, 40, 30), 1);
        EXPECT_EQ(AVSHOW_DWCloseDraw(handle), 1);
    }
    EXPECT_EQ(AVSHOW_UnInitialize(), 0);
}

TEST(AvshowTest, HandlesFromManyThreadsAreDistinct) {
    ASSERT_EQ(AVSHOW_Initialize(), 0);
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    std::vector<std::vector<int>> handles(kThreads);
    // Each thread writes only to its own element of vectors sized beforehand, so no lock is
    // needed, and the main thread checks them after the joins.
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                int handle = 0;
                failures[t] += AVSHOW_DWOpenDraw(&handle);
                failures[t] += AVSHOW_DWInitDraw(handle, 40, 30);
                failures[t] += AVSHOW_DWCloseDraw(handle);
                handles[t].push_back(handle);
            }
        });
    }
    for (auto& thread : threads) thread.join();

    std::set<int> distinct;
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(failures[t], 0);
        distinct.insert(handles[t].begin(), handles[t].end());
    }
    // A set drops duplicates, so one number given out twice would leave fewer than 4 * 200 = 800.
    EXPECT_EQ(distinct.size(), size_t(kThreads * kRounds));
    EXPECT_EQ(AVSHOW_UnInitialize(), 0);
}

}  // namespace
