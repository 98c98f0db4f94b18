// The worker thread on real threads, its heartbeat under the test clock, and
// the mends: one thread per object, a destructor that waits, a done event
// every waiter sees, self-deletion through the reaper, and a stop that is
// never a kill.
#include "foundation/xlib/x_thread.h"

#include <atomic>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "foundation/xlib/x_file_log.h"
#include "platform/core/clock.h"
#include "platform/core/event.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"
#include "tests/support/wait_until.h"

namespace {

// What a worker does, told through the user pointer.
struct Script {
    // Counted on the worker and read by the test, hence atomic. The tests declare the script
    // before the thread object, so it is destroyed after it and outlives the worker.
    std::atomic<int> runs{0};
    // Set by the test to let a worker that ignores the stop go.
    core::Event release{true, false};
    // Set by the worker once it runs.
    core::Event running{true, false};
};

uint32_t ReturnAtOnce(xThread*, void* user) {
    ++static_cast<Script*>(user)->runs;
    return 0;
}

// Signals only after counting, so a test that has waited for `running` finds the run already in
// `runs`. It ends soon after a stop request because it asks again after each sleep of one
// millisecond.
uint32_t PollUntilStopped(xThread* thread, void* user) {
    auto* script = static_cast<Script*>(user);
    ++script->runs;
    script->running.Set();
    while (!thread->IsStopRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 0;
}

// Never looks at the stop flag, so only `release` ends it. A test that forgets to set that event
// would hang in whatever waits for the worker.
uint32_t IgnoreTheStop(xThread*, void* user) {
    auto* script = static_cast<Script*>(user);
    ++script->runs;
    script->running.Set();
    script->release.Wait(INFINITE);
    return 0;
}

// Reports its destruction through a counter outside the object, since the object itself cannot be
// asked once it is gone.
class CountedThread : public xThread {
public:
    explicit CountedThread(std::atomic<int>& destroyed) : destroyed_(destroyed) {}
    ~CountedThread() override { ++destroyed_; }

private:
    std::atomic<int>& destroyed_;
};

class TerminatedThread : public xThread {
public:
    // The wait has to happen here: by the time the base destructor runs, `terminated` and the
    // OnTerminate override no longer exist for a worker or a stop to use.
    ~TerminatedThread() override { StopAndWait(); }
    std::atomic<int> terminated{0};

protected:
    void OnTerminate() override { ++terminated; }
};

class xThreadTest : public testing::Test {
protected:
    // The test clock is shared by the process, so an uptime set in one test would otherwise carry
    // over to the next.
    void TearDown() override { core::TestClock::Reset(); }
};

TEST_F(xThreadTest, ANeverStartedThreadReadsStoppedAndHasNothingToWaitFor) {
    xThread thread;
    EXPECT_TRUE(thread.WaitForStop(0));
    EXPECT_EQ(thread.GetThreadId(), 0u);
    // With no thread behind the object this must return at once; if it waited for an exit, the
    // test would hang.
    thread.WaitForExit(INFINITE);
    thread.Terminate(0);
    EXPECT_FALSE(thread.SetPriority(0));
}

TEST_F(xThreadTest, TheHeartbeatStallsOnlyWhenTheClockPassesTheLimit) {
    core::TestClock::SetUptime(1'000'000);
    xThread thread;
    // The call also stamps the heartbeat at 1,000,000. An age of exactly 1000 is still within the
    // limit, and the one further tick below makes 1001 and counts as stalled.
    EXPECT_TRUE(thread.IsStopRequested());
    EXPECT_FALSE(thread.IsStalled(1000));
    core::TestClock::AdvanceUptime(1000);
    EXPECT_FALSE(thread.IsStalled(1000));
    core::TestClock::AdvanceUptime(1);
    EXPECT_TRUE(thread.IsStalled(1000));
    // Called for its side effect alone: asking for the stop renews the heartbeat.
    thread.IsStopRequested();
    EXPECT_FALSE(thread.IsStalled(1000));
}

TEST_F(xThreadTest, ACallbackReturningAtOnceLeavesTheStopSetAndEveryWaiterReturns) {
    Script script;
    xThread thread;
    thread.SetCallback(ReturnAtOnce, &script);
    ASSERT_TRUE(thread.Start());
    EXPECT_NE(thread.GetThreadId(), 0u);
    thread.WaitForExit(INFINITE);
    // The second wait shows that the first did not use up the done signal.
    thread.WaitForExit(INFINITE);
    EXPECT_TRUE(thread.IsStopRequested());
    EXPECT_TRUE(thread.WaitForStop(0));
    EXPECT_EQ(script.runs, 1);

    // An ended thread may be started again.
    ASSERT_TRUE(thread.Start());
    // The stop may arrive before the new worker has begun, yet the count of 2 below requires the
    // callback to have run anyway.
    thread.StopAndWait();
    EXPECT_EQ(script.runs, 2);
}

TEST_F(xThreadTest, StartWhileRunningIsRefusedAndTheDestructorStopsAndWaits) {
    Script script;
    {
        xThread thread;
        thread.SetCallback(PollUntilStopped, &script);
        ASSERT_TRUE(thread.Start());
        // Without this wait the checks below could run before the worker has entered its callback.
        script.running.Wait(INFINITE);
        EXPECT_FALSE(thread.IsStopRequested());
        EXPECT_FALSE(thread.Start());
        // One accepted change is enough; raising the priority is tried only if lowering it was
        // refused.
        EXPECT_TRUE(thread.SetPriority(-1) || thread.SetPriority(1));
    }
    // Reading the count after the scope is sound because the destructor has waited for the worker.
    // The value 1 also shows that the refused second start did not run the callback.
    EXPECT_EQ(script.runs, 1);
}

TEST_F(xThreadTest, AnAutoDeleteThreadIsGoneAfterItsCallback) {
    Script script;
    std::atomic<int> destroyed{0};
    auto* thread = new CountedThread(destroyed);
    thread->SetAutoDelete(true);
    EXPECT_TRUE(thread->GetAutoDelete());
    thread->SetCallback(ReturnAtOnce, &script);
    // After this call the pointer must not be used again, as the object may already have deleted
    // itself; the test goes on with the counters only.
    ASSERT_TRUE(thread->Start());
    EXPECT_TRUE(testsupport::WaitUntil([&] { return destroyed == 1; }));
    EXPECT_EQ(script.runs, 1);
}

TEST_F(xThreadTest, TerminateOfAWorkerIgnoringTheStopLogsOnceAndWaitsForIt) {
    const std::string folder = testsupport::HomeRoot() + "/thread_log/";
    xFileLog& log = xFileLog::GetInstance();
    // Widening character by character is correct only while the path is plain ASCII.
    log.Init(std::wstring(folder.begin(), folder.end()), L"thread.log");
    const std::wstring wide = log.GetFilePath();
    const std::string path(wide.begin(), wide.end());
    ASSERT_FALSE(path.empty());
    // Reads the log afresh at each call and counts the message, so the same helper serves for
    // polling and for the final totals.
    const auto overruns = [&path] {
        const std::string text = testsupport::ReadFile(path);
        int count = 0;
        for (size_t at = 0; (at = text.find("still runs", at)) != std::string::npos; ++at) ++count;
        return count;
    };

    Script script;
    TerminatedThread thread;
    thread.SetTerminateGraceForTesting(20);
    thread.SetCallback(IgnoreTheStop, &script);
    ASSERT_TRUE(thread.Start());
    script.running.Wait(INFINITE);

    std::atomic<bool> returned{false};
    // Terminate blocks until the worker ends, and the worker ends only when this test sets
    // `release`, so the call needs a thread of its own.
    std::thread terminator([&] {
        thread.Terminate(5);
        returned = true;
    });
    EXPECT_TRUE(testsupport::WaitUntil([&] { return overruns() == 1; }));
    // The overrun is already logged while Terminate is still waiting, which shows that the grace
    // period ends in a message and not in a return.
    EXPECT_FALSE(returned);
    script.release.Set();
    terminator.join();
    EXPECT_EQ(overruns(), 1);
    EXPECT_EQ(thread.terminated, 1);
    thread.WaitForExit(INFINITE);

    // Restart is that stop, then a new thread.
    script.running.Reset();
    thread.SetCallback(PollUntilStopped, &script);
    ASSERT_TRUE(thread.Start());
    script.running.Wait(INFINITE);
    // The event is cleared before the restart, otherwise the next wait would pass on the signal of
    // the previous worker.
    script.running.Reset();
    ASSERT_TRUE(thread.Restart(0));
    script.running.Wait(INFINITE);
    EXPECT_EQ(thread.terminated, 2);
    thread.StopAndWait();
    // One run of the stubborn callback and two of the polling one. The polling worker obeys the
    // stop, so the restart adds no further overrun line.
    EXPECT_EQ(script.runs, 3);
    EXPECT_EQ(overruns(), 1);
}

}  // namespace
