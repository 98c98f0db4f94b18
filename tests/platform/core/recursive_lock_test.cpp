// The recursive lock and its holder, with another thread's TryLock as the
// witness of whether the lock is free.
#include "platform/core/recursive_lock.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

bool FreeForAnotherThread(core::RecursiveLock& lock) {
    bool taken = false;
    std::thread([&] {
        taken = lock.TryLock();
        if (taken) lock.Unlock();
    }).join();
    return taken;
}

}  // namespace

TEST(RecursiveLock, TheHolderMayEnterAgainAndLeavesOncePerEntry) {
    core::RecursiveLock lock;
    lock.Lock();
    ASSERT_TRUE(lock.TryLock());
    lock.Unlock();
    EXPECT_FALSE(FreeForAnotherThread(lock));
    lock.Unlock();
    EXPECT_TRUE(FreeForAnotherThread(lock));
}

TEST(LockHolder, HoldsUntilReleasedOnceAndAcceptsNoLock) {
    core::RecursiveLock lock;
    lock.Lock();  // the test's own entry outlives the holder
    {
        core::LockHolder holder(&lock);
        holder.Release();
        holder.Release();
    }  // nor does the destructor leave it again
    EXPECT_FALSE(FreeForAnotherThread(lock));
    lock.Unlock();
    {
        core::LockHolder holder(&lock);
        EXPECT_FALSE(FreeForAnotherThread(lock));
    }
    EXPECT_TRUE(FreeForAnotherThread(lock));
    core::LockHolder none(nullptr);
    none.Release();
}
