// The system's lock (recursive, like a critical section) and a scoped holder
// that can let go before the end of its scope.
#pragma once

#include "platform/core/recursive_lock.h"

// A thread that holds the lock may lock it again and unlocks once per lock;
// TryLock takes it only when that needs no wait.
class CMutexLock : public core::RecursiveLock {
public:
    CMutexLock() = default;
    virtual ~CMutexLock() = default;
};

class CAutoLock {
public:
    CAutoLock() = default;
    // A null lock makes the holder a no-op.
    explicit CAutoLock(CMutexLock* lock) : holder_(lock) {}
    virtual ~CAutoLock() = default;
    CAutoLock(const CAutoLock&) = delete;
    CAutoLock& operator=(const CAutoLock&) = delete;

    // Releases the lock early; later calls and the destructor do nothing.
    void Unlock() { holder_.Release(); }

private:
    core::LockHolder holder_;
};
