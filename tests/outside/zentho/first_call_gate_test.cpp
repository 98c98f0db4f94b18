// The first call through the gate runs alone; later calls run together.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <latch>
#include <thread>

#include "outside/zentho/base/first_call_gate.h"
#include "tests/outside/zentho/engine_test_support.h"
#include "tests/support/wait_until.h"

namespace {

using testsupport::WaitUntil;

TEST(FirstCallGateTest, ASecondCallWaitsUntilTheFirstHasReturned) {
    zentho::FirstCallGate gate;
    std::latch release(1);
    std::atomic<bool> firstInside{false};
    std::thread first([&] {
        gate.Pass([&] {
            firstInside = true;
            // Keeps the first call inside the gate until the main thread counts the latch down.
            release.wait();
            return 0;
        });
    });
    // The second thread may start only now, or it could enter the gate first itself.
    ASSERT_TRUE(WaitUntil([&] { return firstInside.load(); }));

    // 0 means the thread has not stored its id yet, as no thread has that id.
    std::atomic<int> secondTid{0};
    std::atomic<bool> secondInside{false};
    std::thread second([&] {
        secondTid = static_cast<int>(syscall(SYS_gettid));
        gate.Pass([&] {
            secondInside = true;
            return 0;
        });
    });
    // Ends on either outcome, the second call getting in or its thread going to sleep, so a gate
    // that fails to block is noticed at once.
    ASSERT_TRUE(WaitUntil([&] { return secondInside || (secondTid != 0 && enginetest::ThreadSleeps(secondTid)); }));
    EXPECT_FALSE(secondInside);
    release.count_down();
    first.join();
    second.join();
    EXPECT_TRUE(secondInside);
}

// The inner call gives 3 and the outer adds 1. A gate that made the inner call wait for the outer
// one would hang here.
TEST(FirstCallGateTest, ACallFromInsideTheFirstRunsAtOnce) {
    zentho::FirstCallGate gate;
    const int result = gate.Pass([&] { return gate.Pass([] { return 3; }) + 1; });
    EXPECT_EQ(result, 4);
}

TEST(FirstCallGateTest, CallsAfterTheFirstRunTogether) {
    zentho::FirstCallGate gate;
    // Uses up the call that runs alone.
    EXPECT_EQ(gate.Pass([] { return 5; }), 5);
    // Each call waits inside the gate until the other is inside too, which
    // only concurrent calls see.
    std::atomic<int> inside{0};
    std::atomic<int> sawBoth{0};
    auto call = [&] {
        gate.Pass([&] {
            ++inside;
            // inside never goes down, so if the calls ran one after the other, the later one would
            // still see 2 but the earlier one would not. That is why sawBoth has to reach 2.
            if (WaitUntil([&] { return inside == 2; })) ++sawBoth;
            return 0;
        });
    };
    std::thread a(call);
    std::thread b(call);
    a.join();
    b.join();
    EXPECT_EQ(sawBoth, 2);
}

}  // namespace
