// The skip worker keeps time only: steps counted from 1 with its generation,
// none for a step of 0, none after a stop or once the wall is gone; and the
// GUI thread's arithmetic of where each step lands and when the slot changes.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>

#include <memory>
#include <utility>
#include <vector>

#include "tests/workspace/workspace_test_support.h"
#include "workspace/wall/skip_worker.h"

namespace {

// Records the steps that reach it, as the wall receives them.
class StepLog : public QObject, public MessageReceiver {
public:
    StepLog() : MessageReceiver(this) {
        OnMessage(WM_PLAYER_SKIP_STEP, [this](AppMessage& message) {
            steps.emplace_back(message.WParam(), message.LParam());
            return LRESULT{0};
        });
    }
    std::vector<std::pair<WPARAM, LPARAM>> steps;
};

void DeliverPosted() { QCoreApplication::sendPostedEvents(); }

TEST(SkipWorker, AStepOfZeroOrLessEndsAtOnceAndPostsNothing) {
    StepLog wall;
    wall::CSkipWorker worker(wall.Target());
    for (const int step : {0, -5}) {
        ASSERT_EQ(worker.StartSkipping(step, 1), 1) << step;  // an ended worker is joined, never refused
        ASSERT_TRUE(workspacetest::PumpUntil([&] { return !worker.IsRunning(); }));
    }
    DeliverPosted();
    EXPECT_TRUE(wall.steps.empty());
    EXPECT_EQ(worker.Stop(wall::kSkipStopWaitMs), 1);  // the ended thread was still held
    EXPECT_EQ(worker.Stop(wall::kSkipStopWaitMs), 0);
}

TEST(SkipWorker, StepsCountFromOneWithTheirGenerationUntilStopped) {
    StepLog wall;
    wall::CSkipWorker worker(wall.Target());
    ASSERT_EQ(worker.StartSkipping(2, 7), 1);
    EXPECT_EQ(worker.StartSkipping(2, 8), 0);  // one at a time
    ASSERT_TRUE(workspacetest::PumpUntil([&] { return wall.steps.size() >= 3; }));
    EXPECT_EQ(worker.Stop(wall::kSkipStopWaitMs), 1);
    EXPECT_FALSE(worker.IsRunning());
    DeliverPosted();
    const size_t stopped = wall.steps.size();
    for (size_t i = 0; i < stopped; ++i) {
        EXPECT_EQ(wall.steps[i], std::make_pair(WPARAM{i + 1}, LPARAM{7}));
    }
    DeliverPosted();
    EXPECT_EQ(wall.steps.size(), stopped);

    // A new run counts from 1 again, under its own generation.
    wall.steps.clear();
    ASSERT_EQ(worker.StartSkipping(1, 9), 1);
    ASSERT_TRUE(workspacetest::PumpUntil([&] { return !wall.steps.empty(); }));
    EXPECT_EQ(wall.steps.front(), std::make_pair(WPARAM{1}, LPARAM{9}));
}

TEST(SkipWorker, EndsByItselfOnceTheWallIsGone) {
    auto wall = std::make_unique<StepLog>();
    wall::CSkipWorker worker(wall->Target());
    ASSERT_EQ(worker.StartSkipping(1, 1), 1);
    ASSERT_TRUE(workspacetest::PumpUntil([&] { return !wall->steps.empty(); }));
    wall.reset();
    EXPECT_TRUE(workspacetest::PumpUntil([&] { return !worker.IsRunning(); }));
}

TEST(SkipWorker, ADestroyedWorkerStopsFirst) {
    StepLog wall;
    {
        wall::CSkipWorker worker(wall.Target());
        ASSERT_EQ(worker.StartSkipping(1, 1), 1);
    }
    DeliverPosted();  // whatever was posted arrives whole; nothing runs on
    const size_t steps = wall.steps.size();
    DeliverPosted();
    EXPECT_EQ(wall.steps.size(), steps);
}

TEST(SkipSteps, TargetsCountOnFromTheFirstStart) {
    const wall::SkipRun forward{wall::SkipDirection::Forward, 1, 8'500, 3};
    const wall::SkipRun backward{wall::SkipDirection::Backward, 5, 60'000, 4};
    const struct {
        wall::SkipRun run;
        WPARAM k;
        int64_t target;
    } kCases[] = {
        {forward, 1, 9'500}, {forward, 2, 10'500}, {forward, 40, 48'500},
        {backward, 1, 55'000}, {backward, 12, 0}, {backward, 13, -5'000},  // the player clamps
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(wall::SkipTargetMs(c.run, c.k), c.target) << c.k;
    }
}

TEST(SkipSteps, TheEndsOfTheRangeMoveToTheNeighbouringSlotOrEnd) {
    using wall::SkipMove;
    const struct {
        int64_t position;
        int current, count;
        SkipMove move;
    } kCases[] = {
        {5'000, 1, 3, SkipMove::Continue},
        {10'000, 0, 3, SkipMove::OpenNext},   {10'000, 1, 3, SkipMove::OpenNext},
        {10'000, 2, 3, SkipMove::End},        // the last slot
        {0, 1, 3, SkipMove::OpenPrevious},    {0, 2, 3, SkipMove::OpenPrevious},
        {0, 0, 3, SkipMove::End},             // 0 of slot 0
        {0, 0, 1, SkipMove::End},             {10'000, 0, 1, SkipMove::End},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(wall::SkipMoveAfter(c.position, 0, 10'000, c.current, c.count), c.move)
            << c.position << " in slot " << c.current << " of " << c.count;
    }
    // An empty range is its low end.
    EXPECT_EQ(wall::SkipMoveAfter(0, 0, 0, 1, 3), SkipMove::OpenPrevious);
}

}  // namespace
