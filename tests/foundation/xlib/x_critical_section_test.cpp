// The recursive lock and its scoped holder, with a real second thread as the
// witness of whether the lock is free.
#include "foundation/xlib/x_critical_section.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

namespace {

// A thread that enters and leaves the lock once. While the test holds the
// lock it cannot have entered; Finish returns only after it got in, so the
// lock must have been released completely by then.
class Contender {
public:
    explicit Contender(xCriticalSection& lock)
        : thread_([this, &lock] {
              lock.Lock();
              entered_ = true;
              lock.Unlock();
          }) {}
    ~Contender() {
        if (thread_.joinable()) thread_.join();
    }
    bool Entered() const { return entered_; }
    void Finish() {
        thread_.join();
        EXPECT_TRUE(entered_);
    }

private:
    std::atomic<bool> entered_{false};
    std::thread thread_;
};

}  // namespace

TEST(xCriticalSection, OwnerMayEnterAgainAndLeavesOncePerEntry) {
    xCriticalSection lock;
    lock.Lock();
    lock.Lock();
    Contender other(lock);
    lock.Unlock();
    EXPECT_FALSE(other.Entered());
    lock.Unlock();
    other.Finish();
}

TEST(xAutoLock, HoldsForItsScope) {
    xCriticalSection lock;
    std::optional<Contender> other;
    {
        xAutoLock holder(&lock);
        other.emplace(lock);
        EXPECT_FALSE(other->Entered());
    }
    other->Finish();
}

TEST(xAutoLock, NullLockEntersNothing) {
    xAutoLock empty;
    empty.Lock();
    empty.Unlock();
    xAutoLock null(nullptr);
    null.Lock();
    null.Reset(nullptr);
    null.Unlock();
    // Nothing was entered, so nothing is left to leave: reaching here
    // without an unlock of an unowned lock is the check (asan/ubsan).
}

TEST(xAutoLock, SecondUnlockLeavesNothing) {
    xCriticalSection lock;
    lock.Lock();  // the test's own entry outlives the holder
    {
        xAutoLock holder(&lock);
        holder.Unlock();
        holder.Unlock();
    }  // nor does the destructor
    Contender other(lock);
    EXPECT_FALSE(other.Entered());
    lock.Unlock();
    other.Finish();
}

TEST(xAutoLock, ResetMovesToAnotherLock) {
    xCriticalSection first;
    xCriticalSection second;
    xAutoLock holder(&first);
    holder.Reset(&second);
    Contender onFirst(first);
    onFirst.Finish();
    Contender onSecond(second);
    EXPECT_FALSE(onSecond.Entered());
    holder.Unlock();
    onSecond.Finish();
}
