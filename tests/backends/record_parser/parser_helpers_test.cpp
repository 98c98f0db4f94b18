// The parser's helpers that its calls do not use yet: the monitor, the
// system wrappers, the exclusive-or functions and the digest helpers.
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "backends/record_parser/exclusive_or.h"
#include "backends/record_parser/md5_digest.h"
#include "backends/record_parser/synchronized.h"
#include "backends/record_parser/system_wrappers.h"

namespace {

TEST(ParserHelpersTest, MonitorWaitsForASignalOrItsLimit) {
    CSynchronized monitor;
    // Until Create has succeeded, the monitor refuses both waiting and locking.
    EXPECT_EQ(monitor.Wait(0), CSynchronized::kError);
    EXPECT_EQ(monitor.Lock(), CSynchronized::kError);
    ASSERT_EQ(monitor.Create(), CSynchronized::kOk);

    ASSERT_EQ(monitor.Lock(), 0);
    EXPECT_EQ(monitor.Signal(), 0);  // nobody waits: lost
    // The signal above is not remembered, so this wait runs its full 20 ms. The Unlock after it
    // succeeds because a wait that timed out returns with the lock held again.
    EXPECT_EQ(monitor.Wait(20), CSynchronized::kTimedOut);
    EXPECT_EQ(monitor.Unlock(), 0);

    // A signal given before a waiter sleeps is lost, so each is repeated
    // until the waiters it is meant for woke.
    std::atomic<int> woken{0};
    // Wait is called with the lock held, and only a wake by signal is counted, not a timeout or an
    // error.
    const auto waiter = [&] {
        monitor.Lock();
        if (monitor.Wait() == CSynchronized::kOk) ++woken;
        monitor.Unlock();
    };
    // The member pointer lets Signal and SignalAll share this loop. The lock is released before
    // the sleep so that waiters can get in to wait or to return. Extra signals do no harm, as each
    // waiter adds at most one to woken.
    const auto signalUntil = [&](int count, int (CSynchronized::*signal)()) {
        while (woken < count) {
            monitor.Lock();
            EXPECT_EQ((monitor.*signal)(), CSynchronized::kOk);
            monitor.Unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    std::thread one(waiter);
    signalUntil(1, &CSynchronized::Signal);
    one.join();
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i) waiters.emplace_back(waiter);
    // The count is cumulative: one waiter from the first part plus these three makes 4.
    signalUntil(4, &CSynchronized::SignalAll);
    for (std::thread& each : waiters) each.join();
    EXPECT_EQ(woken, 4);
}

TEST(ParserHelpersTest, SystemWrappersWaitSignalAndCount) {
    // The event starts unsignalled, so the first wait with limit 0 times out at once.
    auto event = recolt::CreateEventObject(false, false);
    EXPECT_EQ(recolt::WaitForEvent(*event, 0), recolt::kWaitTimedOut);
    event->Set();
    EXPECT_EQ(recolt::WaitForEvent(*event, 0), recolt::kWaitSignalled);
    EXPECT_EQ(recolt::WaitForEvent(*event, 0), recolt::kWaitTimedOut);  // auto-reset

    // A starting count above the maximum, 2 over 1, yields no object.
    EXPECT_EQ(recolt::CreateSemaphoreObject(2, 1), nullptr);
    // Starting at 1 of at most 2, the first wait takes the count to 0 and the second times out.
    // Release(2) brings it to the maximum of 2, so one more is refused.
    auto semaphore = recolt::CreateSemaphoreObject(1, 2);
    EXPECT_EQ(recolt::WaitForSemaphore(*semaphore, 0), recolt::kWaitSignalled);
    EXPECT_EQ(recolt::WaitForSemaphore(*semaphore, 10), recolt::kWaitTimedOut);
    EXPECT_TRUE(semaphore->Release(2));
    EXPECT_FALSE(semaphore->Release(1));

    auto thread = recolt::StartThread([] { return 7u; });
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(thread->WaitFor(INFINITE));
    EXPECT_EQ(thread->ExitCode(), 7u);
    EXPECT_TRUE(thread->Join());

    const DWORD before = recolt::MillisecondClock();
    recolt::SleepMs(15);
    // The unsigned difference stays right even if the clock wraps between the two readings. Only a
    // lower bound is checked, since a sleep may last longer.
    EXPECT_GE(recolt::MillisecondClock() - before, 15u);
}

TEST(ParserHelpersTest, ExclusiveOrOfBothWidths) {
    // Byte by byte, F0 ^ 0F is FF and F0 ^ F0 is 00, which gives FF00FF00.
    EXPECT_EQ(recolt::ExclusiveOr(0xF0F0F0F0u, 0x0FF00FF0u), 0xFF00FF00u);
    EXPECT_EQ(recolt::ExclusiveOr(0x12345678u, 0x12345678u), 0u);
    EXPECT_EQ(recolt::ExclusiveOrByte(0xA5, 0xFF), 0x5A);
}

TEST(ParserHelpersTest, DigestsCarryTheSuffixAndPrintInUpperCaseHex) {
    struct Case {
        const char* text;
        const char* printed;
    };
    // These are not the plain MD5 values; that of "abc" starts with 90015098. They differ because
    // the suffix is hashed along with the text.
    const Case cases[] = {
        {"abc", "MD5 digest: BB915FBFCB3DDFC5EA78E56FB1A3E2A1"},
        {"", "MD5 digest: 50586A89C00DABDA5BAA1F8124483FD8"},
    };
    for (const Case& test : cases) {
        const recolt::Md5Digest digest = recolt::SuffixedMd5(test.text);
        EXPECT_EQ(recolt::Md5DigestText(digest), test.printed);
        EXPECT_TRUE(recolt::SuffixedMd5Matches(test.text, digest.data()));
        recolt::Md5Digest other = digest;
        // Changing one bit of the last of the 16 bytes shows that the comparison runs to the end
        // of the digest.
        other[15] ^= 1;
        EXPECT_FALSE(recolt::SuffixedMd5Matches(test.text, other.data()));
    }
    EXPECT_FALSE(recolt::SuffixedMd5Matches("abc", nullptr));
}

}  // namespace
