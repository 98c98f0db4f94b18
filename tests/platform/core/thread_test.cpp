// Events, threads and the no-kill stop, on real threads. Waits in these tests
// are upper bounds only; every expectation follows from the order of events.
#include "platform/core/event.h"
#include "platform/core/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "tests/support/wait_until.h"

TEST(Event, ManualAndAutoResetWithoutWaiting) {
    struct Case {
        bool manualReset;
        bool initiallySet;
        bool firstWait;
        bool secondWait;
    };
    const Case cases[] = {
        {true, false, false, false},
        {true, true, true, true},     // stays set
        {false, false, false, false},
        {false, true, true, false},   // consumed by the first wait
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "manual " << c.manualReset << " set " << c.initiallySet);
        core::Event event(c.manualReset, c.initiallySet);
        // For an auto-reset event that starts set, IsSet must leave the signal in place, or the
        // first Wait below would already fail.
        EXPECT_EQ(event.IsSet(), c.initiallySet);
        // A time-out of 0 makes Wait a plain poll. An auto-reset event that starts set gives true
        // and then false, while a manual-reset one gives true twice.
        EXPECT_EQ(event.Wait(0), c.firstWait);
        EXPECT_EQ(event.Wait(0), c.secondWait);
        event.Set();
        EXPECT_TRUE(event.IsSet());
        event.Reset();
        EXPECT_FALSE(event.IsSet());
        EXPECT_FALSE(event.Wait(5));
    }
}

TEST(Event, ManualResetReleasesEveryWaiter) {
    core::Event event(true, false);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i) {
        waiters.emplace_back([&] {
            if (event.Wait(INFINITE)) ++released;
        });
    }
    // Some threads may not have reached Wait yet. The event stays set, so late ones pass too and
    // the joins below cannot hang.
    event.Set();
    for (std::thread& waiter : waiters) waiter.join();
    EXPECT_EQ(released.load(), 4);
    EXPECT_TRUE(event.IsSet());
}

TEST(Event, AutoResetReleasesOneWaiterPerSet) {
    core::Event event(false, false);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i) {
        waiters.emplace_back([&] {
            if (event.Wait(INFINITE)) ++released;
        });
    }
    for (int n = 1; n <= 4; ++n) {
        event.Set();
        // Each Set must be consumed before the next one. Two Sets on an event that is already set
        // would count as one, leaving a waiter blocked for good at the join.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return released.load() >= n; }));
        // The released waiter consumed the event, so no second one can pass.
        EXPECT_EQ(released.load(), n);
        EXPECT_FALSE(event.IsSet());
    }
    for (std::thread& waiter : waiters) waiter.join();
}

TEST(Thread, KeepsItsIdAndExitCode) {
    // Holds the first body until the checks on a running thread are done, so none of them depends
    // on timing.
    core::Event release(true, false);
    std::atomic<uint32_t> idSeenInside{0};
    core::Thread thread;
    EXPECT_FALSE(thread.Joinable());
    EXPECT_EQ(thread.Id(), 0u);
    ASSERT_TRUE(thread.Start([&] {
        idSeenInside = core::CurrentThreadId();
        release.Wait(INFINITE);
        // The largest uint32_t must come back unchanged, so it cannot double as a "still running"
        // or "failed" mark.
        return uint32_t{0xFFFFFFFF};
    }));
    EXPECT_TRUE(thread.Joinable());
    EXPECT_NE(thread.Id(), 0u);
    EXPECT_NE(thread.Id(), core::CurrentThreadId());
    EXPECT_FALSE(thread.WaitFor(0));
    // A second Start is refused while a thread is held, both here during the run and below after
    // the body has ended but before Join.
    EXPECT_FALSE(thread.Start([] { return uint32_t{1}; }));

    release.Set();
    ASSERT_TRUE(thread.WaitFor(INFINITE));
    EXPECT_EQ(thread.ExitCode(), 0xFFFFFFFFu);
    EXPECT_EQ(thread.Id(), idSeenInside.load());
    // Finished but still held until joined.
    EXPECT_TRUE(thread.Joinable());
    EXPECT_FALSE(thread.Start([] { return uint32_t{1}; }));
    EXPECT_TRUE(thread.Join());
    EXPECT_FALSE(thread.Joinable());
    // Join gives up the thread and its id but keeps the exit code, which stays readable until a
    // later run replaces it, as the 7 below does.
    EXPECT_EQ(thread.Id(), 0u);
    EXPECT_FALSE(thread.Join());
    EXPECT_EQ(thread.ExitCode(), 0xFFFFFFFFu);

    ASSERT_TRUE(thread.Start([] { return uint32_t{7}; }));
    EXPECT_TRUE(thread.Join());
    EXPECT_EQ(thread.ExitCode(), 7u);
}

TEST(Thread, DestructorWaitsForTheBody) {
    std::atomic<bool> finished{false};
    core::Event started(true, false);
    {
        core::Thread thread;
        ASSERT_TRUE(thread.Start([&] {
            started.Set();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            finished = true;
            return uint32_t{0};
        }));
        // Without this wait the block could end before the body had begun. The sleep in the body
        // then gives a destructor that does not wait time to be caught with the flag still false.
        started.Wait(INFINITE);
    }
    EXPECT_TRUE(finished.load());
}

// The hook is a lambda without captures, so what it writes to must have static storage.
std::atomic<uint32_t> hookThreadId{0};

TEST(Thread, StartHookRunsOnTheNewThreadBeforeTheBody) {
    core::SetThreadStartHook([] { hookThreadId = core::CurrentThreadId(); });
    std::atomic<uint32_t> hookIdSeenByBody{0};
    core::Thread thread;
    ASSERT_TRUE(thread.Start([&] {
        hookIdSeenByBody = hookThreadId.load();
        return uint32_t{0};
    }));
    // Read before Join, which sets the id back to 0.
    const uint32_t workerId = thread.Id();
    thread.Join();
    // The hook is not tied to one Thread object, so it would also run for threads of later tests.
    // The second run below proves that it is gone, since the zeroed id stays 0.
    core::SetThreadStartHook(nullptr);
    EXPECT_EQ(hookIdSeenByBody.load(), workerId);

    hookThreadId = 0;
    ASSERT_TRUE(thread.Start([] { return uint32_t{0}; }));
    thread.Join();
    EXPECT_EQ(hookThreadId.load(), 0u);
}

// One thread object and one stop event go through all the cases in turn. Each case must leave the
// thread joined for the next Start, and the event is reset by hand because it is manual-reset. The
// overrun count runs on across the cases.
TEST(StopThread, Outcomes) {
    core::Event stop(true, false);
    core::Thread thread;
    int overruns = 0;
    const auto countOverrun = [&] { ++overruns; };

    // Nothing held: the signal is left alone.
    EXPECT_EQ(core::StopThread(thread, stop, 0, countOverrun), core::StopOutcome::NoThread);
    EXPECT_FALSE(stop.IsSet());

    // A worker that polls the signal ends within the time-out.
    ASSERT_TRUE(thread.Start([&] { return stop.Wait(INFINITE) ? uint32_t{1} : uint32_t{2}; }));
    // StopThread sets the signal itself, which is what lets this worker return 1. With an infinite
    // time-out no overrun can be reported.
    EXPECT_EQ(core::StopThread(thread, stop, INFINITE, countOverrun), core::StopOutcome::Joined);
    EXPECT_EQ(thread.ExitCode(), 1u);
    EXPECT_FALSE(thread.Joinable());
    EXPECT_EQ(overruns, 0);

    // A worker that cannot end before the overrun is reported: it is waited
    // for, not killed, and the report comes exactly once, before the join.
    stop.Reset();
    // The worker can end only after the overrun callback has set this event, so the late outcome
    // is certain on any machine. A StopThread that joined before reporting would hang here.
    core::Event overrunReported(true, false);
    ASSERT_TRUE(thread.Start([&] {
        stop.Wait(INFINITE);
        overrunReported.Wait(INFINITE);
        return uint32_t{3};
    }));
    EXPECT_EQ(core::StopThread(thread, stop, 10,
                               [&] {
                                   ++overruns;
                                   overrunReported.Set();
                               }),
              core::StopOutcome::JoinedLate);
    EXPECT_EQ(overruns, 1);
    EXPECT_EQ(thread.ExitCode(), 3u);
    EXPECT_FALSE(thread.Joinable());

    // From the worker itself: refused, and the signal is not touched.
    stop.Reset();
    // Both start values are ones the checks below reject, so a body that never made the call could
    // not pass.
    std::atomic<int> fromInside{-1};
    std::atomic<bool> signalSetInside{true};
    ASSERT_TRUE(thread.Start([&] {
        // The thread cannot wait for its own end, so the call has to return at once instead of
        // joining.
        fromInside = static_cast<int>(core::StopThread(thread, stop, 0, countOverrun));
        signalSetInside = stop.IsSet();
        return uint32_t{0};
    }));
    ASSERT_TRUE(thread.WaitFor(INFINITE));
    EXPECT_EQ(fromInside.load(), static_cast<int>(core::StopOutcome::FromOwnThread));
    EXPECT_FALSE(signalSetInside.load());
    // The refused call left the thread held, so it still has to be joined from outside. The body
    // has already ended, so the overrun count stays at the 1 from the late case.
    EXPECT_EQ(core::StopThread(thread, stop, INFINITE, countOverrun), core::StopOutcome::Joined);
    EXPECT_EQ(overruns, 1);
}
