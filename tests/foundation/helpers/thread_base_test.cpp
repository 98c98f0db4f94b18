// The lock, the scoped holder and the worker thread base, on real threads;
// overrun and misuse reports are read back from the real log files.
#include "foundation/helpers/mutex_lock.h"
#include "foundation/helpers/thread_base.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/core/folders.h"
#include "platform/core/thread.h"
#include "tests/support/wait_until.h"

namespace {

using testsupport::WaitUntil;

// True when `lock` can be taken from a thread that does not hold it.
bool FreeForOtherThreads(CMutexLock& lock) {
    bool taken = false;
    // The probe needs a thread of its own because the lock is recursive: TryLock on the holding
    // thread would succeed. The join makes the plain bool readable afterwards.
    std::thread probe([&] {
        taken = lock.TryLock();
        // Released on the probe thread, which is the one that took it.
        if (taken) lock.Unlock();
    });
    probe.join();
    return taken;
}

// Thread body that lasts until Stop signals the event. The argument must be the worker itself, not
// a Probe.
DWORD WaitForStop(void* argument) {
    auto* worker = static_cast<CThreadBase*>(argument);
    worker->GetStopEvent()->Wait(INFINITE);
    return 0;
}

// Shared by the test thread and the thread body, hence the atomics. The worker pointer is plain,
// so it must be set before Start. eventSetAtStart begins as true, so a later false proves that the
// body looked and found the event clear.
struct Probe {
    CThreadBase* worker = nullptr;
    std::atomic<int> runs{0};
    std::atomic<bool> eventSetAtStart{true};
    std::atomic<bool> started{false};
};

DWORD CountRunUntilStop(void* argument) {
    auto* probe = static_cast<Probe*>(argument);
    // Stored before started is raised, so a test that has seen started reads a settled value.
    probe->eventSetAtStart = probe->worker->GetStopEvent()->IsSet();
    probe->started = true;
    probe->worker->GetStopEvent()->Wait(INFINITE);
    // Counted after the wait, so a count of 1 means the body was signalled and got past its wait.
    ++probe->runs;
    return 0;
}

// Makes the thread entry point callable from a test.
class ExposedThreadBase : public CThreadBase {
public:
    using CThreadBase::ThreadProc;
};

class CountingRun : public CThreadBase {
public:
    // The stop has to happen in this class: once the base destructor runs, runs and the Run
    // override are already gone, and a thread still using them would touch a destroyed object.
    ~CountingRun() override { Stop(INFINITE); }
    std::atomic<int> runs{0};

protected:
    DWORD Run() override {
        ++runs;
        // Differs from the 1 that Stop is expected to return, so the two values cannot be
        // confused.
        return 7;
    }
};

// The lambdas in the table capture nothing, which is what lets them convert to this plain function
// pointer.
struct LifecycleCase {
    const char* name;
    void (*check)();
};

const LifecycleCase kLifecycle[] = {
    {"NullAutoLockIsANoOp",
     [] {
         CAutoLock none(nullptr);
         none.Unlock();
         CAutoLock empty;
         empty.Unlock();
     }},
    {"AutoLockUnlockThenDestructionReleasesOnce",
     [] {
         CMutexLock lock;
         lock.Lock();  // an outer hold that a second release would take away
         {
             CAutoLock hold(&lock);
             hold.Unlock();
             hold.Unlock();
             EXPECT_FALSE(FreeForOtherThreads(lock));
         }
         // One Lock is still outstanding. Had the second Unlock or the destructor released again,
         // the probe thread would have got in.
         EXPECT_FALSE(FreeForOtherThreads(lock));
         lock.Unlock();
         EXPECT_TRUE(FreeForOtherThreads(lock));
     }},
    {"AutoLockHoldsUntilDestruction",
     [] {
         CMutexLock lock;
         {
             CAutoLock hold(&lock);
             CAutoLock again(&lock);  // recursive on the same thread
             EXPECT_FALSE(FreeForOtherThreads(lock));
         }
         EXPECT_TRUE(FreeForOtherThreads(lock));
     }},
    {"SecondStartFailsAndTheFirstKeepsItsArgument",
     [] {
         CThreadBase worker;
         Probe first, second;
         first.worker = second.worker = &worker;
         ASSERT_EQ(worker.Start(CountRunUntilStop, &first), 1);
         EXPECT_EQ(worker.Start(CountRunUntilStop, &second), 0);
         EXPECT_EQ(worker.Stop(INFINITE), 1);
         // The refused Start must neither swap the argument nor run a second body, so the first
         // probe alone is counted.
         EXPECT_EQ(first.runs.load(), 1);
         EXPECT_EQ(second.runs.load(), 0);
     }},
    {"StopWhenIdleReturnsZeroWithoutSignalling",
     [] {
         CThreadBase worker;
         EXPECT_EQ(worker.Stop(0), 0);
         EXPECT_FALSE(worker.GetStopEvent()->IsSet());
         ASSERT_EQ(worker.Start(WaitForStop, &worker), 1);
         EXPECT_EQ(worker.Stop(INFINITE), 1);
         // The event stays set until the next Start.
         EXPECT_EQ(worker.Stop(0), 0);
         EXPECT_TRUE(worker.GetStopEvent()->IsSet());
     }},
    {"DefaultRunExitsWithZero",
     [] {
         ExposedThreadBase worker;
         // Calls the entry point directly on the test thread, where the default body's exit code
         // can be read; no thread is started.
         EXPECT_EQ(ExposedThreadBase::ThreadProc(&worker), 0u);
         ASSERT_EQ(worker.Start(), 1);
         EXPECT_EQ(worker.Stop(INFINITE), 1);
     }},
    {"OverriddenRunIsTheBodyWithoutCallback",
     [] {
         CountingRun worker;
         ASSERT_EQ(worker.Start(), 1);
         EXPECT_EQ(worker.Stop(INFINITE), 1);
         EXPECT_EQ(worker.runs.load(), 1);
     }},
    {"ThreadThatEndedByItselfBlocksStartUntilStop",
     [] {
         CThreadBase worker;
         // Static so that lambdas without captures can reach it, and cleared below because it
         // keeps its value if the case runs again in the same process.
         static std::atomic<bool> ended;
         ended = false;
         ASSERT_EQ(worker.Start(
                       [](void*) -> DWORD {
                           ended = true;
                           return 0;
                       },
                       nullptr),
                   1);
         ASSERT_TRUE(WaitUntil([] { return ended.load(); }));
         // The body is over, but the worker still counts as started until Stop has collected the
         // thread. That Stop returns 1 as for a running thread, and Start works again after it.
         EXPECT_EQ(worker.Start(WaitForStop, &worker), 0);
         EXPECT_EQ(worker.Stop(INFINITE), 1);
         EXPECT_EQ(worker.Start(WaitForStop, &worker), 1);
         EXPECT_EQ(worker.Stop(INFINITE), 1);
     }},
    {"StartAfterStopResetsTheEvent",
     [] {
         CThreadBase worker;
         Probe probe;
         probe.worker = &worker;
         ASSERT_EQ(worker.Start(WaitForStop, &worker), 1);
         EXPECT_EQ(worker.Stop(INFINITE), 1);
         ASSERT_TRUE(worker.GetStopEvent()->IsSet());
         ASSERT_EQ(worker.Start(CountRunUntilStop, &probe), 1);
         // Without this wait, Stop could set the event before the body had recorded its state.
         ASSERT_TRUE(WaitUntil([&] { return probe.started.load(); }));
         EXPECT_FALSE(probe.eventSetAtStart.load());
         EXPECT_EQ(worker.Stop(INFINITE), 1);
     }},
    {"DestructorStopsAWorkerStillHeld",
     [] {
         Probe probe;
         {
             // Declared inside the inner scope so that its destructor runs while probe is still
             // alive. The body counts after its wait, so the 1 checked below needs the destructor
             // both to signal and to join.
             CThreadBase worker;
             probe.worker = &worker;
             ASSERT_EQ(worker.Start(CountRunUntilStop, &probe), 1);
         }
         EXPECT_EQ(probe.runs.load(), 1);
     }},
};

// Found by GoogleTest through the argument's namespace, so a failing case prints its name rather
// than raw bytes.
void PrintTo(const LifecycleCase& c, std::ostream* out) { *out << c.name; }

class ThreadBaseLifecycle : public testing::TestWithParam<LifecycleCase> {};

TEST_P(ThreadBaseLifecycle, Case) { GetParam().check(); }

INSTANTIATE_TEST_SUITE_P(Cases, ThreadBaseLifecycle, testing::ValuesIn(kLifecycle),
                         [](const testing::TestParamInfo<LifecycleCase>& info) {
                             // Becomes part of the test's name, so the names in the table must be
                             // unique and free of spaces and punctuation.
                             return std::string(info.param.name);
                         });

// Every line of every log file in the per-user Log/ folder that holds `text`.
int CountLogLinesWith(const std::string& text) {
    const std::string folder = core::StateDir() + "Log/";
    int count = 0;
    DIR* dir = opendir(folder.c_str());
    // No folder counts as no matching lines, so a caller can poll before anything has been logged.
    if (dir == nullptr) return 0;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // The size test comes first: for a shorter name, size() - 4 would wrap round to a huge
        // position.
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".log") != 0) continue;
        std::ifstream file(folder + name, std::ios::binary);
        std::string line;
        while (std::getline(file, line)) {
            if (line.find(text) != std::string::npos) ++count;
        }
    }
    closedir(dir);
    return count;
}

// The 10 ms in the text has to match the limit passed to Stop in the overrun test.
std::string OverrunLine(uint32_t workerId) {
    std::ostringstream line;
    line << "worker " << workerId << " still running after 10 ms";
    return line.str();
}

std::string SelfStopLine(uint32_t workerId) {
    std::ostringstream line;
    line << "worker " << workerId << " on its own thread";
    return line.str();
}

// Ignores the stop for a while after it is signalled, like a worker caught in
// a long step. It keeps going until its overrun has been logged, so the test
// does not hang on how fast the machine is.
struct SlowToStop {
    CThreadBase worker;
    std::atomic<uint32_t> id{0};
    std::atomic<bool> returned{false};
};

DWORD EndWellAfterStop(void* argument) {
    auto* slow = static_cast<SlowToStop*>(argument);
    // Set before the wait, so the id is known by the time Stop has joined the thread and the test
    // searches the log.
    slow->id = core::CurrentThreadId();
    slow->worker.GetStopEvent()->Wait(INFINITE);
    const std::string overrun = OverrunLine(slow->id);
    WaitUntil([&] { return CountLogLinesWith(overrun) > 0; });
    // Keeps the thread alive past the log entry: a Stop that returned right after logging, without
    // joining, would find returned still false.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    slow->returned = true;
    return 0;
}

TEST(ThreadBaseStop, OverrunIsLoggedOnceAndTheWorkerIsJoined) {
    SlowToStop slow;
    ASSERT_EQ(slow.worker.Start(EndWellAfterStop, &slow), 1);
    // The limit decides when the overrun is logged, not when Stop gives up: it still returns 1
    // after the join.
    EXPECT_EQ(slow.worker.Stop(10), 1);
    EXPECT_TRUE(slow.returned.load());
    EXPECT_EQ(CountLogLinesWith(OverrunLine(slow.id)), 1);
    EXPECT_EQ(slow.worker.Start(WaitForStop, &slow.worker), 1);
    EXPECT_EQ(slow.worker.Stop(INFINITE), 1);
}

// result and eventSetAfter begin with values the test does not expect, so the checks fail unless
// the body has stored its own.
struct SelfStopper {
    CThreadBase worker;
    std::atomic<int> result{-1};
    std::atomic<bool> eventSetAfter{true};
    std::atomic<uint32_t> id{0};
    std::atomic<bool> done{false};
};

DWORD StopFromInside(void* argument) {
    auto* self = static_cast<SelfStopper*>(argument);
    self->id = core::CurrentThreadId();
    // A thread cannot join itself, so this Stop is expected to refuse with 0 and leave the event
    // clear.
    self->result = self->worker.Stop(0);
    self->eventSetAfter = self->worker.GetStopEvent()->IsSet();
    // Raised last, so the test reads the other fields after they are final.
    self->done = true;
    return 0;
}

TEST(ThreadBaseStop, StopFromTheWorkerReturnsZeroAndIsLogged) {
    SelfStopper self;
    ASSERT_EQ(self.worker.Start(StopFromInside, &self), 1);
    // The owner's own Stop would set the event, so it waits for the worker first.
    ASSERT_TRUE(WaitUntil([&] { return self.done.load(); }));
    EXPECT_EQ(self.worker.Stop(INFINITE), 1);
    EXPECT_EQ(self.result.load(), 0);
    EXPECT_FALSE(self.eventSetAfter.load());
    EXPECT_EQ(CountLogLinesWith(SelfStopLine(self.id)), 1);
}

}  // namespace
